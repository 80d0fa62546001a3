// The look of the library and the custom controls: a frame with a toolbar and a status
// line, and a dialog holding every custom control, against a reference screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/host/session.h"
#include "uikit/button.h"
#include "uikit/dorvex_controls.h"
#include "uikit/dorvex_dialog.h"
#include "uikit/status_line.h"

namespace {

const std::string here = std::string(TAVIK_SOURCE_DIR) + "/tests/uikit/";

// A 24 x 22 toolbar face: grey with a bevel and a coloured glyph; pressed faces are sunken.
HBITMAP face(COLORREF glyph, bool pressed)
{
    const HDC screen = GetDC(0);
    // The bitmap is made compatible with the screen, not with the memory DC: a new memory DC holds
    // a monochrome bitmap, and a bitmap made to match it would lose the colours.
    const HBITMAP b = CreateCompatibleBitmap(screen, 24, 22);
    const HDC m = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(m, b);
    RECT r{0, 0, 24, 22};
    FillRect(m, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    FrameRect(m, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    const HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    // The two pens change places for a pressed face. Light on the top and left edges looks raised,
    // grey there looks sunken.
    SelectObject(m, pressed ? grey : white);
    MoveTo(m, 1, 20);
    LineTo(m, 1, 1);
    // LineTo leaves out its end point, so going to x = 23 paints up to column 22 and keeps the
    // black border in column 23. The last line, to x = 0, stops at column 1 for the same reason.
    LineTo(m, 23, 1);
    SelectObject(m, pressed ? white : grey);
    MoveTo(m, 22, 1);
    LineTo(m, 22, 20);
    LineTo(m, 0, 20);
    const HBRUSH brush = CreateSolidBrush(glyph);
    const int d = pressed ? 1 : 0;
    // The glyph is 10 by 10 pixels, from (7, 6) to (17, 16). Pressed, it moves one pixel right and
    // down, to (8, 7) and (18, 17).
    RECT g{static_cast<int16_t>(7 + d), static_cast<int16_t>(6 + d), static_cast<int16_t>(17 + d), static_cast<int16_t>(16 + d)};
    FillRect(m, &g, brush);
    // A bitmap can be selected into one DC at a time, so it has to leave this one before the
    // caller can draw with it. The handle then belongs to the caller.
    SelectObject(m, old);
    DeleteObject(brush);
    DeleteObject(white);
    DeleteObject(grey);
    DeleteDC(m);
    ReleaseDC(0, screen);
    return b;
}

zSizer* at(int x, int y, int w, int h) { return new zSizer(x, y, w, h); }

TEST(Screen, FrameWithToolbarAndStatusLineAndDialogOfEveryCustomControl)
{
    host::Session session;
    zApp app;
    VTREGISTERDEFAULTS();
    zAppFrame frame(nullptr, at(10, 10, 420, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "TavikSCSI Tools");
    const HMENU bar = CreateMenu();
    const HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&Open log...");
    // With MF_POPUP the popup's handle stands in the place of the item id. The popup is then part
    // of the bar and is destroyed with it.
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_STRING, 101, "&Help");
    zMenu menu(&frame, bar);
    frame.menu(&menu);
    auto* status = new StatusLine(&frame, new zGravSizer(zGravBottom, frame.sizer()));
    auto* toolbar = new Toolbar(&frame, new zGravSizer(zGravTop, frame.sizer(), 0, 32));
    const COLORREF glyphs[] = {RGB(0, 0, 128), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0)};
    // No window is attached to this sizer; it takes 6 pixels at the left, ahead of the buttons
    // that are added after it.
    new zGravSizer(zGravLeft, toolbar->sizer(), 6, 0);
    // The buttons get the ids 300 to 303, each with a raised and a pressed face in its own colour.
    for (int i = 0; i < 4; ++i)
        toolbar->add(new VisBmpButton(toolbar, new zGravSizer(zGravLeft, toolbar->sizer()), static_cast<uint16_t>(300 + i),
                                      new zBitmap(face(glyphs[i], false), true), new zBitmap(face(glyphs[i], true), true),
                                      nullptr));
    // The layout is worked out again once the gap and all four buttons hang below the toolbar's
    // sizer.
    toolbar->sizer()->relayout();
    status->item()->setBackgroundMessage("Ready");

    zDorvexDialog dialog(&frame, at(120, 110, 300, 250), WS_POPUP | WS_CAPTION | WS_SYSMENU, "Custom Controls");
    // Declared after the dialog so that they go before it.
    std::vector<std::unique_ptr<zWindow>> controls;
    // Stores the control as a zWindow that the vector owns, but returns the pointer with its own
    // type, so that check() or setProgress() can still be called on it.
    auto keep = [&](auto* control) {
        controls.emplace_back(control);
        return control;
    };
    keep(new zDorvexButton(&dialog, at(200, 10, 80, 26), WS_VISIBLE | WS_TABSTOP | VTBS_DEFAULT, "OK", IDOK));
    keep(new zDorvexButton(&dialog, at(200, 42, 80, 26), WS_VISIBLE | WS_TABSTOP, "Cancel", IDCANCEL));
    auto* verify = keep(new zDorvexCheckBox(&dialog, at(10, 10, 170, 20), WS_VISIBLE | WS_TABSTOP, "&Verify after backup", 201));
    // Only one of the two check boxes is ticked, so the picture holds both states.
    verify->check(1);
    keep(new zDorvexCheckBox(&dialog, at(10, 32, 170, 20), WS_VISIBLE | WS_TABSTOP, "Clear archive flag", 202));
    // WS_GROUP opens a group here. The next radio button has no such style and so belongs to the
    // same group.
    auto* tape = keep(new zDorvexRadioButton(&dialog, at(10, 58, 120, 20), WS_VISIBLE | WS_GROUP | WS_TABSTOP, "Tape drive", 203));
    keep(new zDorvexRadioButton(&dialog, at(10, 80, 120, 20), WS_VISIBLE, "Disk set files", 204));
    tape->check(1);
    keep(new zDorvexStaticText(&dialog, at(10, 108, 80, 18), WS_VISIBLE | VTS_LEFT, "Copies:", 210, RGB(0, 0, 128), 0, 0));
    keep(new zDorvexStaticText(&dialog, at(90, 108, 60, 18), WS_VISIBLE | VTS_SUNKEN | VTS_RIGHT, "3", 211, 0,
                          CreateSolidBrush(RGB(255, 255, 255)), 0));
    keep(new zDorvexSpinButton(&dialog, at(152, 106, 14, 22), WS_VISIBLE, 205, 100));
    keep(new zDorvexCanvas(&dialog, at(200, 80, 80, 48), WS_VISIBLE | VTS_SUNKEN, "", 206, CreateSolidBrush(RGB(0, 128, 128))));
    auto* meter = keep(new zDorvexMeter(&dialog, at(10, 140, 270, 20), WS_VISIBLE, "", 207, 200));
    meter->setProgress(80);
    keep(new zDorvexBitmap(&dialog, at(10, 170, 32, 32), WS_VISIBLE | VTS_BITMAP | VTS_CENTER, "", 208,
                      face(RGB(128, 0, 128), false)));
    keep(new zDorvexStaticText(&dialog, at(50, 178, 240, 18), WS_VISIBLE, "Each control asks the dialog how to look.", 209));
    // A modeless dialog returns control at once, so the test can go on to paint and compare while
    // it is on screen.
    dialog.modeless();
    session.pump();

    const std::string reference = here + "custom_controls.png";
    // The variable only has to exist; its value isn't read. The picture is then written just
    // before the comparison, so such a run compares the screen with itself and can't report a
    // changed look.
    if (std::getenv("TAVIK_UPDATE_REFERENCES")) session.screenshot(reference);
    // An empty string means a match; otherwise the returned text appears in the failure message.
    EXPECT_EQ("", session.compare(reference));
    VTRELEASEDEFAULTS();
}

}  // namespace
