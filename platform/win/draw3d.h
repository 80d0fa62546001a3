#pragma once
// The 3-D grey look shared by the frame, the menus and the controls.
#include "platform/win/dc.h"

namespace win {

uint32_t sysPixel(int colorIndex);
void fillSys(Dc& dc, const Box& box, int colorIndex);
// A one-pixel frame: top and left in one colour, bottom and right in another.
void edge(Dc& dc, const Box& box, int topLeft, int bottomRight);
// A push-button face: black frame with clipped corners, then a raised or pressed bevel.
void buttonFace(Dc& dc, const Box& box, bool pressed, bool isDefault);
// The sunken two-pixel field around edits, list boxes and bordered child windows.
void sunkenField(Dc& dc, const Box& box);
enum class Arrow { Up, Down, Left, Right };
void arrowGlyph(Dc& dc, const Box& box, Arrow direction, uint32_t pixel);
// Box in device coordinates of a DC's logical rectangle.
Box deviceBox(const Dc& dc, const RECT& r);

}  // namespace win
