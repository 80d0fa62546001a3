/*
 * Runs a modal dialog: process() opens the window on first use, then redraws, waits for an event
 * and routes it until something yields a command. A key goes to the focused control, then to the
 * button hot keys, and last to the kit's key table. Fixed text lives in background_, which draw()
 * lays down before the controls. focus_ indexes controls_, so the order in which controls are
 * added is also the order in which focus moves.
 */
#include "platform/textui/dialog.h"

#include <cctype>

#include "platform/textui/keys.h"
#include "platform/textui/kit.h"

namespace textui {

// Negative sizes are clamped to 0, since the buffer would turn them into a huge unsigned cell
// count.
Dialog::Dialog(Rect interior, const ColorSet& colors)
    : window_(interior, colors), colors_(colors),
      background_(interior.height() > 0 ? interior.height() : 0, interior.width() > 0 ? interior.width() : 0) {
    background_.fill(background_.bounds(), Cell{' ', colors.text});
}

Dialog::~Dialog() { erase(); }

// The background copy is what later redraws show; the live write makes the text appear in an open
// window without waiting for one.
void Dialog::writeText(int row, int col, std::string_view text, uint8_t attr) {
    Canvas c(background_, background_.bounds(), 1, 1);
    c.text(row, col, text, attr);
    if (window_.isOpen()) {
        Canvas live = window_.canvas();
        live.text(row, col, text, attr);
    }
}

void Dialog::writeCentered(int row, std::string_view text, uint8_t attr) {
    // In a width of 40, 10 characters start at column 1 + 30 / 2 = 16. Text wider than the dialog
    // starts at column 1 and loses its end.
    int col = 1 + (width() - static_cast<int>(text.size())) / 2;
    writeText(row, col < 1 ? 1 : col, text, attr);
}

template <typename T>
T& Dialog::addControl(std::unique_ptr<T> control) {
    // The control lives on the heap, so this reference stays valid when controls_ grows and moves
    // its pointers.
    T& ref = *control;
    controls_.push_back(std::move(control));
    return ref;
}

PushButton& Dialog::addButton(std::string text, int row, int col, int width, uint16_t command, bool isDefault) {
    return addControl(std::make_unique<PushButton>(std::move(text), row, col, width, command, isDefault));
}

CheckCluster& Dialog::addCluster(int row, int col, int width) {
    return addControl(std::make_unique<CheckCluster>(row, col, width));
}

EntryField& Dialog::addEntry(int row, int col, int width, std::string picture, std::string text) {
    return addControl(std::make_unique<EntryField>(row, col, width, std::move(picture), std::move(text)));
}

PickList& Dialog::addPickList(int row, int col, int width, int rows, int count, PickList::ItemText itemText) {
    return addControl(std::make_unique<PickList>(row, col, width, rows, count, std::move(itemText)));
}

Control* Dialog::focused() const { return focus_ < controls_.size() ? controls_[focus_].get() : nullptr; }

void Dialog::focus(const Control& control) {
    for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].get() == &control && controls_[i]->focusable()) {
            // leave() is sent only to a control that was entered before, and not when the focus
            // stays where it is; enter() is sent in both cases.
            if (i != focus_ && entered_ && focused()) focused()->leave();
            focus_ = i;
            controls_[i]->enter();
            entered_ = true;
        }
}

void Dialog::moveFocus(int step) {
    if (controls_.empty()) return;
    size_t n = controls_.size();
    size_t i = focus_;
    for (size_t tries = 0; tries < n; ++tries) {
        // Adding n and relying on unsigned wraparound lets a step of -1 work: from index 0 of 3 it
        // gives 2.
        i = (i + n + static_cast<size_t>(step)) % n;
        if (controls_[i]->focusable()) break;
    }
    if (focused()) focused()->leave();
    focus_ = i;
    controls_[i]->enter();
}

// A focused button wins over the default one; 0 means there is nothing to press. The casts require
// that isButton() be true for PushButton objects alone.
uint16_t Dialog::pressDefault() const {
    Control* f = focused();
    if (f && f->isButton()) return static_cast<PushButton*>(f)->command();
    for (const auto& c : controls_)
        if (c->isButton() && static_cast<PushButton*>(c.get())->isDefault())
            return static_cast<PushButton*>(c.get())->command();
    return 0;
}

void Dialog::draw() {
    if (!window_.isOpen()) return;
    Screen& screen = kit().screen();
    Rect in = window_.interior();
    // The whole interior is repainted first, which wipes what controls drew last time; the
    // controls must therefore come after it.
    for (int r = 1; r <= background_.rows(); ++r)
        for (int c = 1; c <= background_.cols(); ++c) screen.put(in.y1 + r - 1, in.x1 + c - 1, background_.at(r, c));
    window_.drawFrame(false);
    Canvas canvas = window_.canvas();
    for (size_t i = 0; i < controls_.size(); ++i) controls_[i]->draw(canvas, colors_, i == focus_);
    int row = 0, col = 0;
    Control* f = focused();
    // Cursor positions are relative to the dialog and are shifted to the screen here.
    if (f && f->cursor(row, col)) screen.setCursor(in.y1 + row - 1, in.x1 + col - 1, f->takesText());
    else screen.setCursor(1, 1, false);
}

uint16_t Dialog::process() {
    // The window stays open when process() returns, so it can be called again with the dialog
    // still showing; erase() or the destructor takes it down.
    if (!window_.isOpen() && !window_.open()) {
        lastError_ = keNoRoom;
        return ccError;
    }
    // Done once: a later call finds the focus where the last one left it. A focus() call before
    // the first run also counts, and its choice is kept.
    if (!entered_) {
        while (focus_ < controls_.size() && !controls_[focus_]->focusable()) ++focus_;
        if (focused()) focused()->enter();
        entered_ = true;
    }
    Rect in = window_.interior();
    for (;;) {
        draw();
        Event e = kit().nextEvent();
        if (e.kind == Event::eEnd) {
            lastError_ = keInputClosed;
            return ccError;
        }
        if (e.kind == Event::eMouse) {
            // With the interior starting at screen row 5, a click on row 7 is dialog row 3.
            int r = e.row - in.y1 + 1, c = e.col - in.x1 + 1;
            for (auto& ctl : controls_) {
                if (!ctl->hit(r, c) || !ctl->focusable()) continue;
                // Focus moves before the click is passed on, so the control has been entered when
                // it handles it.
                if (ctl.get() != focused()) focus(*ctl);
                KeyOutcome o = ctl->click(r, c);
                if (o.command) return o.command;
                break;
            }
            continue;
        }
        if (e.kind != Event::eKey) continue;
        uint16_t key = e.key;
        if (Control* f = focused()) {
            KeyOutcome o = f->handleKey(key);
            if (o.command) return o.command;
            if (o.consumed) continue;
        }
        char hot = altLetter(key);
        // A plain letter works as a hot key too, except while the focused control takes text,
        // where it would be typing; Alt with a letter works in both cases.
        if (!hot && isCharKey(key) && !(focused() && focused()->takesText()))
            hot = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
        if (hot) {
            for (auto& ctl : controls_)
                if (ctl->isButton() && static_cast<PushButton*>(ctl.get())->hotkey() == hot)
                    return static_cast<PushButton*>(ctl.get())->command();
        }
        switch (kit().dialogKeys().lookup(key)) {
        case kaNextField: moveFocus(1); break;
        case kaPrevField: moveFocus(-1); break;
        case kaAccept:
            // Without a command to give, the dialog keeps running.
            if (uint16_t cmd = pressDefault()) return cmd;
            break;
        case kaQuit: return ccQuit;
        case kaHelp: return ccHelp;
        case kaNone: break;
        }
    }
}

// Reading clears the error, so a second call returns keNone.
uint16_t Dialog::getLastError() {
    uint16_t e = lastError_;
    lastError_ = keNone;
    return e;
}

void Dialog::erase() {
    // A dialog destroyed without having been opened leaves the screen and its cursor alone.
    if (!window_.isOpen()) return;
    window_.erase();
    kit().screen().setCursor(1, 1, false);
}

}  // namespace textui
