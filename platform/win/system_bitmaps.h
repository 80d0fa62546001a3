#pragma once
// The system bitmaps (OBM_*): caption buttons, scroll arrows, check marks, drawn once
// at start in the 3-D grey style.
#include "platform/win/types.h"

namespace win {

void makeSystemBitmaps();
// The shared bitmap of an OBM_ id (0 when there is none); LoadBitmap hands out copies.
HBITMAP systemBitmap(uint16_t id);

}  // namespace win
