#pragma once
// A dialog box: a framed window with a fixed interior rectangle, a colour set, a
// background that labels are written into (clipped to the dialog), and controls that
// take the focus in the order they were added. process() runs it until a command.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textui/cell_buffer.h"
#include "platform/textui/check_cluster.h"
#include "platform/textui/colors.h"
#include "platform/textui/entry_field.h"
#include "platform/textui/pick_list.h"
#include "platform/textui/push_button.h"
#include "platform/textui/window.h"

namespace textui {

class Dialog {
public:
    Dialog(Rect interior, const ColorSet& colors);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // False when the dialog cannot come up (it does not fit on the screen).
    bool init() const { return window_.fits(); }

    RawWindow& window() { return window_; }
    const ColorSet& colors() const { return colors_; }
    int width() const { return window_.interior().width(); }
    int height() const { return window_.interior().height(); }

    // Writes text into the dialog's background at a dialog row and column, clipped.
    void writeText(int row, int col, std::string_view text, uint8_t attr);
    // Writes text centred in a row of the dialog.
    void writeCentered(int row, std::string_view text, uint8_t attr);

    PushButton& addButton(std::string text, int row, int col, int width, uint16_t command, bool isDefault = false);
    CheckCluster& addCluster(int row, int col, int width);
    EntryField& addEntry(int row, int col, int width, std::string picture, std::string text);
    PickList& addPickList(int row, int col, int width, int rows, int count, PickList::ItemText itemText);

    Control* focused() const;
    void focus(const Control& control);

    // Opens the dialog when it is not open yet and runs it until a control, a key or
    // the kit gives a command. ccError when input has ended or the window cannot open.
    uint16_t process();
    // The error behind the last ccError; fetching clears it.
    uint16_t getLastError();

    void draw();
    void erase();

private:
    template <typename T>
    T& addControl(std::unique_ptr<T> control);
    void moveFocus(int step);
    uint16_t pressDefault() const;

    RawWindow window_;
    ColorSet colors_;
    CellBuffer background_;
    std::vector<std::unique_ptr<Control>> controls_;
    size_t focus_ = 0;
    bool entered_ = false;
    uint16_t lastError_ = 0;
};

}  // namespace textui
