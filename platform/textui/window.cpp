/*
 * Shows a window on the kit's screen and later puts back the cells it covered. open saves those
 * cells before drawing anything, then runs the explosion, clears the interior and draws the frame;
 * erase restores them, also from the destructor. The saved cells are a snapshot, so overlapping
 * windows must be erased in the reverse order of opening, and the kit must outlive an open window.
 */
#include "platform/textui/window.h"

#include <algorithm>

#include "platform/textui/kit.h"

namespace textui {

namespace {
// The explosion grows the frame in at most this many steps.
constexpr int kExplodeSteps = 8;
}  // namespace

RawWindow::RawWindow(Rect interior, const ColorSet& colors, bool framed)
    : interior_(interior), colors_(colors), framed_(framed) {}

RawWindow::~RawWindow() { erase(); }

bool RawWindow::fits() const {
    Rect o = outer();
    // Clipping to the screen shrinks a rectangle that sticks out, so unchanged width and height
    // mean that all of it is visible.
    return !interior_.empty() && o.intersect(kit().screen().bounds()).width() == o.width() &&
           o.intersect(kit().screen().bounds()).height() == o.height();
}

size_t RawWindow::addHeader(std::string text, FrameHeader::Where where) {
    headers_.push_back({std::move(text), where});
    return headers_.size() - 1;
}

void RawWindow::setHeader(size_t index, std::string text) {
    if (index < headers_.size()) headers_[index].text = std::move(text);
}

bool RawWindow::open() {
    if (open_) return true;
    if (!fits()) return false;
    under_ = kit().screen().save(outer());
    open_ = true;
    if (explode_ != 0) explode();
    clear(colors_.text);
    drawFrame(false);
    return true;
}

void RawWindow::erase() {
    // Makes a second call harmless, such as the destructor's after an explicit erase.
    if (!open_) return;
    kit().screen().restore(outer(), under_);
    open_ = false;
}

void RawWindow::explode() {
    Screen& screen = kit().screen();
    Rect o = outer();
    int midRow = (o.y1 + o.y2) / 2, midCol = (o.x1 + o.x2) / 2;
    // Small windows take fewer steps: an outer size of 6 by 4 gives 3. The loop stops one short,
    // because open draws the full size itself.
    int steps = std::min(kExplodeSteps, std::max((o.width() + 1) / 2, (o.height() + 1) / 2));
    for (int step = 1; step < steps; ++step) {
        int halfW = (o.width() / 2) * step / steps, halfH = (o.height() / 2) * step / steps;
        Rect r{midCol - halfW, midRow - halfH, midCol + halfW, midRow + halfH};
        screen.fill(r, Cell{' ', colors_.text});
        if (framed_ && r.width() > 1 && r.height() > 1) textui::drawFrame(screen, r, kSingleFrame, colors_.frame, o);
        kit().present();
        kit().host().pause(explode_);
    }
}

void RawWindow::clear(uint8_t attr) { kit().screen().fill(interior_, Cell{' ', attr}); }

void RawWindow::drawFrame(bool doubleLines) {
    if (!framed_) return;
    Screen& screen = kit().screen();
    Rect o = outer();
    textui::drawFrame(screen, o, doubleLines ? kDoubleFrame : kSingleFrame, colors_.frame, o);
    Canvas c(screen, o, 1, 1);
    for (const FrameHeader& h : headers_) {
        // Header text is cut to leave both corners of the frame intact.
        int len = std::min(static_cast<int>(h.text.size()), o.width() - 2);
        if (len <= 0) continue;
        std::string_view t(h.text.data(), static_cast<size_t>(len));
        int row = h.where == FrameHeader::eBottomCenter ? o.y2 : o.y1;
        int col = o.x1 + 1;
        if (h.where == FrameHeader::eTopCenter || h.where == FrameHeader::eBottomCenter)
            col = o.x1 + (o.width() - len) / 2;
        else if (h.where == FrameHeader::eTopRight)
            col = o.x2 - len;
        c.text(row, col, t, colors_.header);
    }
}

Canvas RawWindow::canvas() { return Canvas(kit().screen(), interior_, interior_.y1, interior_.x1); }

}  // namespace textui
