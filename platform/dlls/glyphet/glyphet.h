#pragma once
// Glyphet: draws one toolbar button face from an image of a strip, and holds cursor 507
// (the split bar's) in its module "GLYPHET.DLL".
#include "platform/win/windows.h"

// Button states: the bit GLYPHET_DISABLED may be added to any of them.
constexpr int GLYPHET_UP = 2, GLYPHET_PRESSED = 3, GLYPHET_DOWN = 11, GLYPHET_DISABLED = 4;

// Ordinal 2: the face of a button in the rectangle x, y, width, height, with image
// `index` (imageWidth x imageHeight, side by side in `strip`) centred on it.
BOOL GLYPHETDRAWBUTTON(HDC dc, int x, int y, int width, int height, HBITMAP strip, int imageWidth,
                       int imageHeight, int index, int state);
