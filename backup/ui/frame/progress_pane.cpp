/*
 * Shows the progress of an operation in a sunken grey pane. The setters store a value and repaint
 * at once, the narrower ones only their own rectangle, and draw() rebuilds the picture from the
 * stored values. The layout is computed once from the client size at construction, and drawing and
 * invalidation share those rectangles. An empty text or a null drive leaves its part out, and the
 * gauge appears only together with a drive.
 */
#include "backup/ui/frame/progress_pane.h"

#include <cstdio>
#include <cstring>

#include "backup/engine/drive_list.h"
#include "backup/ui/drive_list_box.h"
#include "backup/ui/item_drawing.h"
#include "backup/ui/texts.h"
#include "uikit/owner_lists.h"

namespace {

const COLORREF kGrey = RGB(192, 192, 192);
const COLORREF kDarkGrey = RGB(128, 128, 128);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kDarkBlue = RGB(0, 0, 128);
constexpr int kImage = 16;

// Changes only the letters A to Z; other bytes, such as accented characters, pass through
// unchanged.
std::string lowered(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A bitmap that cannot be loaded gives null. drawImage() accepts that, so the pane then shows its
// text without the picture.
std::unique_ptr<zBitmap> strip(const char* name)
{
    auto bitmap = std::make_unique<zBitmap>(zResId(name));
    if (!bitmap->isValid())
        return nullptr;
    fillBitmap(static_cast<HBITMAP>(bitmap->handle()), zColor(kGrey), zColor(RGB(0, 0, 255)));
    return bitmap;
}

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
}

}  // namespace

ProgressPane::ProgressPane(zWindow* parent, zSizer* sizer)
    : zPane(parent, sizer),
      font_(std::make_unique<zFont>(createPaneFont(10, true), true)),
      drives_(strip("BMP_NEW_DRIVES")),
      folders_(strip("BMP_NEW_FOLDERS")),
      files_(strip("BMP_NEW_FILES"))
{
    const zRect client = clientRect();
    // With a width of 300 the drive line spans 10 to 120 and the gauge 130 to 290, always 10
    // apart. The status line is measured from the bottom edge, the other lines from the top.
    const int w = client.width();
    const int h = client.height();
    driveRect_ = zRect(10, 10, w / 3 + 20, 26);
    gaugeRect_ = zRect(w / 3 + 30, 4, w - 10, 22);
    directoryRect_ = zRect(10, 26, w - 10, 42);
    fileRect_ = zRect(26, 42, w - 10, 58);
    fileTailRect_ = zRect(60, 58, w / 4 + 60, 73);
    statusRect_ = zRect(10, h - 20, w - 20, h - 1);
}

ProgressPane::~ProgressPane() = default;

// UpdateWindow paints immediately instead of waiting for the message queue to run empty, so the
// change is visible before the next engine step begins.
void ProgressPane::repaint(const zRect& rect, bool erase)
{
    const RECT r = rect.toRECT();
    InvalidateRect(hwnd(), &r, erase ? TRUE : FALSE);
    UpdateWindow(hwnd());
}

// Only the pointer is kept and draw() reads through it, so the drive must stay alive until another
// one or null is set. The whole pane is repainted because the gauge depends on the drive too.
void ProgressPane::setDrive(DriveEntry* drive)
{
    drive_ = drive;
    invalidate(true);
    update();
}

void ProgressPane::setDirectory(const char* text)
{
    directory_ = text != nullptr ? text : "";
    repaint(directoryRect_, false);
}

// The background is erased only when the text goes away. Otherwise draw() covers the old text with
// its own grey fill, which avoids a flash between two names.
void ProgressPane::setFile(const char* text)
{
    file_ = text != nullptr ? text : "";
    repaint(fileRect_, file_.empty());
}

void ProgressPane::setStatusText(const char* text)
{
    status_ = text != nullptr ? text : "";
    repaint(statusRect_, status_.empty());
}

void ProgressPane::setPercent(int percent)
{
    // The remainder also keeps the value short enough for the gauge's text buffer. An unchanged
    // value returns before any painting, so steps within the same percent do not flicker.
    const int shown = percent % 100;
    if (shown == percent_)
        return;
    percent_ = shown;
    repaint(gaugeRect_, false);
}

// The strip holds 16-pixel images side by side, so index 3 copies from x = 48. The old bitmap is
// selected back before the memory DC is deleted, which leaves the strip free for the next use.
void ProgressPane::drawImage(HDC dc, zBitmap* bitmap, int index, int x, int y)
{
    if (bitmap == nullptr)
        return;
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, bitmap->handle());
    BitBlt(dc, x, y, kImage, kImage, memory, index * kImage, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

// Draws the elbow of a tree branch. For the folder line at (10, 26) it runs from (26, 34) left to
// (18, 34) and up to (18, 26), ending level with the left edge of the image.
void ProgressPane::drawCornerLine(HDC dc, const zRect& rect)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, rect.left() + 16, rect.top() + 8);
    LineTo(dc, rect.left() + 8, rect.top() + 8);
    LineTo(dc, rect.left() + 8, rect.top());
    SelectObject(dc, old);
    DeleteObject(pen);
}

void ProgressPane::drawGauge(HDC dc)
{
    RECT frame = gaugeRect_.toRECT();
    const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &frame, black);
    DeleteObject(black);
    const int inner = gaugeRect_.width() - 2;
    // The frame takes one pixel on each side. A gauge 102 wide has 100 inside, so 25 percent puts
    // the split 26 pixels from the left edge.
    const int split = gaugeRect_.left() + 1 + percent_ * inner / 100;
    char text[8];
    std::snprintf(text, sizeof text, "%d%%", percent_);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    RECT done{static_cast<int16_t>(gaugeRect_.left() + 1), static_cast<int16_t>(gaugeRect_.top() + 1),
              static_cast<int16_t>(split), static_cast<int16_t>(gaugeRect_.bottom() - 1)};
    RECT rest{static_cast<int16_t>(split), done.top, static_cast<int16_t>(gaugeRect_.right() - 1), done.bottom};
    SIZE extent{};
    GetTextExtentPoint(dc, text, static_cast<int>(std::strlen(text)), &extent);
    // The text is centred on the whole gauge and drawn twice at the same spot, each time clipped
    // to one part with the colours swapped. A digit lying across the split thus changes colour in
    // the middle. The measurement depends on the font that draw() has selected.
    const int x = gaugeRect_.left() + (gaugeRect_.width() - extent.cx) / 2;
    const int y = gaugeRect_.top() + (gaugeRect_.height() - extent.cy) / 2;
    SetTextColor(dc, face);
    SetBkColor(dc, kDarkBlue);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &done, text, static_cast<UINT>(std::strlen(text)), nullptr);
    SetTextColor(dc, kDarkBlue);
    SetBkColor(dc, face);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &rest, text, static_cast<UINT>(std::strlen(text)), nullptr);
}

int ProgressPane::draw(zDrawEvt*)
{
    const HDC dc = canvas()->hdc();
    const zRect client = clientRect();
    RECT all = client.toRECT();
    const HBRUSH grey = CreateSolidBrush(kGrey);
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    const HPEN dark = CreatePen(PS_SOLID, 1, kDarkGrey);
    const HPEN light = CreatePen(PS_SOLID, 1, kWhite);
    HGDIOBJ old = SelectObject(dc, dark);
    // Dark on the left and top, white on the right and bottom makes the pane look sunken. Each
    // LineTo continues from where the line before it ended.
    line(dc, 0, client.height() - 1, 0, 0);
    LineTo(dc, client.width() - 1, 0);
    SelectObject(dc, light);
    line(dc, client.width() - 1, 0, client.width() - 1, client.height() - 1);
    LineTo(dc, 0, client.height() - 1);
    // The pens have to be out of the DC before they are deleted, because GDI objects must not be
    // deleted while selected.
    SelectObject(dc, old);
    DeleteObject(dark);
    DeleteObject(light);

    old = SelectObject(dc, font_->handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    if (drive_ != nullptr) {
        drawImage(dc, drives_.get(), 1, driveRect_.left(), driveRect_.top());
        const std::string label = lowered(DriveListBox::driveText(drive_));
        TextOut(dc, driveRect_.left() + 18, driveRect_.top(), label.c_str(), static_cast<int>(label.size()));
    }
    if (!directory_.empty()) {
        drawImage(dc, folders_.get(), 3, directoryRect_.left() + 16, directoryRect_.top());
        drawCornerLine(dc, directoryRect_);
        char shortened[260];
        // Shortening measures with the font selected above. The 34 pixels are the 16 of indent,
        // the 16 of the image and a gap of 2, the same offset at which the text starts.
        shortenPath(directory_.c_str(), dc, directoryRect_.width() - 34, shortened, sizeof shortened);
        TextOut(dc, directoryRect_.left() + 34, directoryRect_.top(), shortened, static_cast<int>(std::strlen(shortened)));
    }
    if (!file_.empty()) {
        drawImage(dc, files_.get(), 0, fileRect_.left() + 16, fileRect_.top());
        drawCornerLine(dc, fileRect_);
        TextOut(dc, fileRect_.left() + 34, fileRect_.top(), file_.c_str(), static_cast<int>(file_.size()));
    }
    if (!status_.empty())
        TextOut(dc, statusRect_.left(), statusRect_.top(), status_.c_str(), static_cast<int>(status_.size()));
    SetBkMode(dc, OPAQUE);
    // Drawn last because it changes the text and background colours and does not put them back.
    if (drive_ != nullptr)
        drawGauge(dc);
    SelectObject(dc, old);
    return 1;
}
