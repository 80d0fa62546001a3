#pragma once
// The help window: shows one topic of a help file at a time with its cross-references,
// and the file's index as a topic list. showTopic() runs it until the user picks a
// cross-reference or an index entry (ccSelect, see chosenTopic()), leaves with Esc
// (ccQuit) or input ends (ccError).
//
// Keys: Up, Down, PgUp, PgDn, Home, End scroll the text; Tab and Shift-Tab move
// between cross-references; Enter follows the marked one; F1 opens the topic list,
// where Enter picks and Esc returns to the text. A mouse press on a cross-reference
// follows it.
#include <cstdint>
#include <string>

#include "platform/textui/colors.h"
#include "platform/textui/help_file.h"
#include "platform/textui/scroll_bar.h"
#include "platform/textui/window.h"

namespace textui {

class HelpWindow {
public:
    HelpWindow(Rect interior, const ColorSet& colors);

    // Reads the help file; false when it cannot be opened or is not a help file.
    bool open(const std::string& path);
    bool fits() const { return window_.fits(); }
    const HelpFile& file() const { return file_; }

    void setHeader(std::string text);
    // A second header with the current topic's name, one blank either side, cut to `maxWidth`.
    void setTopicHeader(int maxWidth);
    void setScrollBars(bool onText, bool onTopicList) { textBar_ = onText; listBar_ = onTopicList; }
    ScrollBar& topicListBar() { return topicBar_; }
    void setExplode(uint16_t delay) { window_.setExplode(delay); }

    uint16_t showTopic(uint16_t topic);
    uint16_t chosenTopic() const { return chosen_; }
    uint16_t getLastError();
    // Takes the window off the screen; it can be shown again.
    void erase() { window_.erase(); }
    const RawWindow& window() const { return window_; }

private:
    void drawText(const HelpTopic& t);
    void drawIndex();
    void scrollToLink(const HelpTopic& t);
    uint16_t runIndex();

    RawWindow window_;
    ColorSet colors_;
    HelpFile file_;
    size_t topicHeader_ = SIZE_MAX;
    int topicHeaderWidth_ = 0;
    bool textBar_ = true, listBar_ = true;
    ScrollBar topicBar_;
    int top_ = 0;          // first body line shown
    int link_ = -1;        // marked cross-reference
    int indexCur_ = 0, indexTop_ = 0;
    uint16_t chosen_ = 0;
    uint16_t lastError_ = 0;
};

}  // namespace textui
