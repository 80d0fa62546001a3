/*
 * Runs a modal reader over a loaded help file. showTopic() draws a topic, waits for an event,
 * adjusts top_ and link_, and draws again until something ends the loop; F1 nests runIndex(), a
 * similar loop over the index in the same window. A pick in either loop puts the topic number in
 * chosen_ and returns ccSelect, without showing that topic: the caller reads chosenTopic() and
 * calls showTopic() again. A file has to be loaded with open() before a topic can be found.
 */
#include "platform/textui/help_window.h"

#include <algorithm>

#include "platform/textui/keys.h"
#include "platform/textui/kit.h"

namespace textui {

HelpWindow::HelpWindow(Rect interior, const ColorSet& colors) : window_(interior, colors), colors_(colors) {}

bool HelpWindow::open(const std::string& path) { return file_.load(path); }

void HelpWindow::setHeader(std::string text) { window_.addHeader(std::move(text), FrameHeader::eTopCenter); }

void HelpWindow::setTopicHeader(int maxWidth) {
    topicHeaderWidth_ = maxWidth;
    // SIZE_MAX means that no topic header exists yet. A further call changes the width and reuses
    // the same header.
    if (topicHeader_ == SIZE_MAX) topicHeader_ = window_.addHeader("", FrameHeader::eBottomCenter);
}

// Reading resets the error to keNone, so a second call does not see it again.
uint16_t HelpWindow::getLastError() {
    uint16_t e = lastError_;
    lastError_ = keNone;
    return e;
}

void HelpWindow::drawText(const HelpTopic& t) {
    // The name goes into the header before drawFrame() below, so that the frame is drawn with the
    // current topic.
    if (topicHeader_ != SIZE_MAX) {
        std::string h = " " + t.name + " ";
        if (static_cast<int>(h.size()) > topicHeaderWidth_) h.resize(static_cast<size_t>(std::max(topicHeaderWidth_, 0)));
        window_.setHeader(topicHeader_, h);
    }
    window_.clear(colors_.text);
    window_.drawFrame(false);
    Canvas c = window_.canvas();
    Rect in = window_.interior();
    int rows = in.height();
    for (int i = 0; i < rows; ++i) {
        int line = top_ + i;
        if (line >= static_cast<int>(t.lines.size())) break;
        // Canvas rows and columns count from 1; starting at column 2 leaves a blank column at the
        // left edge.
        c.text(i + 1, 2, t.lines[static_cast<size_t>(line)], colors_.text);
    }
    // Links are recoloured after the text is written, since setAttr() is given an attribute and no
    // character. The 2 added to the column matches the start of the text above.
    for (size_t k = 0; k < t.links.size(); ++k) {
        const HelpLink& l = t.links[k];
        int row = l.line - top_ + 1;
        if (row < 1 || row > rows) continue;
        uint8_t attr = static_cast<int>(k) == link_ ? colors_.xrefFocused : colors_.xref;
        for (int j = 0; j < l.length; ++j) c.setAttr(row, l.col + 2 + j, attr);
    }
    if (textBar_) {
        ScrollBar bar;
        // The range ends at the highest top_ that scrolling allows in showTopic(), and is 0 to 0
        // when the whole topic fits.
        bar.setRange(0, std::max(0, static_cast<int>(t.lines.size()) - rows));
        // The bar stands in the column right of the interior, so it needs a canvas over the outer
        // rectangle, and it is placed by screen coordinates.
        Canvas frame(kit().screen(), window_.outer(), 1, 1);
        bar.draw(frame, in.y1, in.x2 + 1, rows, top_, colors_.scrollBar);
    }
}

void HelpWindow::drawIndex() {
    const auto& index = file_.index();
    window_.clear(colors_.text);
    window_.drawFrame(true);
    Canvas c = window_.canvas();
    int rows = window_.interior().height();
    for (int i = 0; i < rows; ++i) {
        int item = indexTop_ + i;
        if (item >= static_cast<int>(index.size())) break;
        uint8_t attr = item == indexCur_ ? colors_.listCursor : colors_.list;
        c.fill(i + 1, 1, window_.interior().width(), 1, ' ', attr);
        c.text(i + 1, 2, index[static_cast<size_t>(item)].text, attr);
    }
    if (listBar_) {
        int span = topicBar_.high() - topicBar_.low();
        int n = static_cast<int>(index.size());
        // Scales the cursor onto the bar's range, first entry at low and last at high: with 0 to
        // 100, 5 entries and indexCur_ 3, it is 3 * 100 / 4 = 75. A single entry would divide by
        // zero, so it stays at low.
        int value = topicBar_.low() + (n > 1 ? indexCur_ * span / (n - 1) : 0);
        Canvas frame(kit().screen(), window_.outer(), 1, 1);
        topicBar_.draw(frame, window_.interior().y1, window_.interior().x2 + 1, rows, value, colors_.scrollBar);
    }
}

void HelpWindow::scrollToLink(const HelpTopic& t) {
    if (link_ < 0) return;
    int rows = window_.interior().height();
    int line = t.links[static_cast<size_t>(link_)].line;
    if (line < top_) top_ = line;
    if (line >= top_ + rows) top_ = line - rows + 1;
}

// Returns ccSelect with chosen_ set, ccError when input has ended, or ccNone on Esc. The cursor
// and scroll position are members, so the list reopens where it was left.
uint16_t HelpWindow::runIndex() {
    const auto& index = file_.index();
    int rows = window_.interior().height();
    int n = static_cast<int>(index.size());
    for (;;) {
        drawIndex();
        Event e = kit().nextEvent();
        if (e.kind == Event::eEnd) {
            lastError_ = keInputClosed;
            return ccError;
        }
        if (e.kind == Event::eMouse) {
            Rect in = window_.interior();
            // A press picks at once, without moving the cursor first. With indexTop_ 20 and the
            // interior starting at screen row 5, a press on row 7 is item 22.
            int item = indexTop_ + e.row - in.y1;
            if (in.contains(e.row, e.col) && item < n) {
                chosen_ = index[static_cast<size_t>(item)].topic;
                return ccSelect;
            }
            continue;
        }
        // An empty index leaves nothing to move to or pick.
        if (n == 0 && e.key != kEsc)
            continue;
        switch (e.key) {
        case kUp: indexCur_ = std::max(0, indexCur_ - 1); break;
        case kDown: indexCur_ = std::min(n - 1, indexCur_ + 1); break;
        case kPgUp: indexCur_ = std::max(0, indexCur_ - rows); break;
        case kPgDn: indexCur_ = std::min(n - 1, indexCur_ + rows); break;
        case kHome: indexCur_ = 0; break;
        case kEnd: indexCur_ = n - 1; break;
        case kEnter:
            chosen_ = index[static_cast<size_t>(indexCur_)].topic;
            return ccSelect;
        case kEsc: return ccNone;
        default: break;
        }
        // Moves the visible part after the cursor, so that indexCur_ stays within the rows drawn.
        if (indexCur_ < indexTop_) indexTop_ = indexCur_;
        if (indexCur_ >= indexTop_ + rows) indexTop_ = indexCur_ - rows + 1;
    }
}

uint16_t HelpWindow::showTopic(uint16_t number) {
    const HelpTopic* t = file_.topic(number);
    // An open window is kept, so following a reference redraws in place. ccError comes with keNone
    // when the topic does not exist and with keNoRoom when the window cannot open.
    if (!t || (!window_.isOpen() && !window_.open())) {
        lastError_ = t ? keNoRoom : keNone;
        return ccError;
    }
    // A new topic starts at its top with its first reference marked.
    top_ = 0;
    link_ = t->links.empty() ? -1 : 0;
    int rows = window_.interior().height();
    int lines = static_cast<int>(t->lines.size());
    int links = static_cast<int>(t->links.size());
    for (;;) {
        drawText(*t);
        Event e = kit().nextEvent();
        if (e.kind == Event::eEnd) {
            lastError_ = keInputClosed;
            return ccError;
        }
        if (e.kind == Event::eMouse) {
            Rect in = window_.interior();
            for (const HelpLink& l : t->links) {
                // Converts to screen coordinates: the text starts at canvas column 2, which is
                // in.x1 + 1. With in.x1 10 and l.col 4 the link begins at column 15.
                int row = in.y1 + l.line - top_, col = in.x1 + 1 + l.col;
                if (e.row == row && e.col >= col && e.col < col + l.length) {
                    chosen_ = l.topic;
                    return ccSelect;
                }
            }
            continue;
        }
        int maxTop = std::max(0, lines - rows);
        switch (e.key) {
        case kUp: top_ = std::max(0, top_ - 1); break;
        case kDown: top_ = std::min(maxTop, top_ + 1); break;
        case kPgUp: top_ = std::max(0, top_ - rows); break;
        case kPgDn: top_ = std::min(maxTop, top_ + rows); break;
        case kHome: top_ = 0; break;
        case kEnd: top_ = maxTop; break;
        case kTab:
            if (links) link_ = (link_ + 1) % links;
            scrollToLink(*t);
            break;
        case kShiftTab:
            // Adding links before the modulo keeps the value from going negative: with 3 links,
            // stepping back from 0 gives 2.
            if (links) link_ = (link_ + links - 1) % links;
            scrollToLink(*t);
            break;
        case kEnter:
            if (link_ >= 0) {
                chosen_ = t->links[static_cast<size_t>(link_)].topic;
                return ccSelect;
            }
            break;
        case kF1:
            // Esc in the list gives ccNone, which counts as false here, and the topic is drawn
            // again with its scroll position and mark unchanged.
            if (uint16_t cmd = runIndex()) return cmd;
            break;
        case kEsc: return ccQuit;
        default: break;
        }
    }
}

}  // namespace textui
