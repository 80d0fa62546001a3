#pragma once
// The tools program's one main window: a fixed-size frame with the toolbar, the information
// pane and the status line, whose menu bar is the current device's menu.
#include <memory>
#include <string>

#include "platform/zapp/zapp.h"

class AppDevice;
class ProbixBar;
class ScsiInfoPane;
class StatusLine;

constexpr int eFrameWidth = 630;
constexpr int eFrameHeight = 395;

class ScsiApp : public zAppFrame {
public:
    ScsiApp(zWindow* parent, zSizer* sizer, ulong style, const char* title);
    ~ScsiApp() override;

    int dispatch(zEvent* event) override;
    int focus(zFocusEvt* event) override;
    int command(zCommandEvt* event) override;
    int initMenu(zEvent* event);
    void changeMenu(int menuId);

    int fileCommand(zCommandEvt* event);
    int helpCommand(zCommandEvt* event);
    int historyCommand(zCommandEvt* event);
    int audioCommand(zCommandEvt* event);
    int statusCommand(zCommandEvt* event);
    int maintenanceCommand(zCommandEvt* event);
    int utilityCommand(zCommandEvt* event);
    int deviceCommand(zCommandEvt* event);
    int fileOpen(zCommandEvt* event);
    int filePreferences(zCommandEvt* event);

    zMenu* currentMenu() const { return menu_; }
    ScsiInfoPane* infoPane() const { return pane_; }
    ProbixBar* toolbar() const { return toolbar_; }
    StatusLine* statusLine() const { return status_; }

private:
    void status(const char* text);
    void status(uint16_t stringId);
    // Status line and, when a log is open, the same line in the log.
    void statusAndLog(const std::string& text);
    void refreshMenu();
    void repaintPane();
    // The current device changed: its menu, the pane, and the log's device block.
    void selectSteps();
    void logSelectedDevice(uint16_t title);
    // Opens the log at its name set (mode 4 truncates, 3 appends) and writes the opening blocks.
    void writeOpeningBlocks();

    zMenu* menu_ = nullptr;
    ScsiInfoPane* pane_ = nullptr;
    ProbixBar* toolbar_ = nullptr;
    StatusLine* status_ = nullptr;
    std::unique_ptr<zIcon> frameIcon_;
};
