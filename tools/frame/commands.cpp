// The main frame's command handlers: every menu item and toolbar button, dispatched by the
// range of its id to the log, help, preferences, device choice or an operation of the
// current device.
#include <cstring>
#include <string>

#include "platform/dlls/panora/panora.h"
#include "platform/dlls/utilon/utilon.h"
#include "platform/win/commdlg.h"
#include "tools/about_dialog.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/frame/choose_dialog.h"
#include "tools/frame/info_pane.h"
#include "tools/frame/scsi_app.h"
#include "tools/log_print.h"
#include "tools/log_writers.h"
#include "tools/status_text.h"
#include "tools/sysinfo_dialog.h"
#include "uikit/status_line.h"

namespace {

constexpr uint16_t kLogOpenedText = 12000;
constexpr uint16_t kLogClosedText = 12001;
constexpr uint16_t kLogNotOpenedText = 12500;
constexpr uint16_t kLogNotClosedText = 12501;
constexpr uint16_t kLogAlreadyOpenText = 13826;
constexpr uint16_t kOpenAbortedText = 13827;
constexpr uint16_t kAttemptingText = 13000;
constexpr uint16_t kOverwriteText = 13828;
constexpr uint16_t kWarningCaption = 13766;
constexpr uint16_t kOpenLogTitle = 13840;
constexpr uint16_t kSelectedTitle = 13852;
constexpr uint16_t kIdentifyTitle = 13851;
constexpr uint16_t kIdentifyingText = 13818;

constexpr int kOpenTruncate = 4;
constexpr int kOpenAppend = 3;
constexpr int kTextKind = 0;
constexpr int kMessageSize = 256;

// Pairs of description and pattern, each ended by a zero byte. The literal's own terminator
// follows the last written one and makes the double zero by which GetOpenFileName() finds the end.
const char kLogFilter[] = "Log Files (*.log)\0*.log\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

struct Range {
    UINT first;
    UINT last;
    int (ScsiApp::*handler)(zCommandEvt*);
};

// Bounds are inclusive. 10106 lies between the two file ranges and reaches no handler. An id
// inside a range still needs a case or table row in its handler, because the handlers ignore ids
// they do not know.
const Range kRanges[] = {
    {10100, 10105, &ScsiApp::fileCommand},        {10107, 10112, &ScsiApp::fileCommand},
    {10113, 10120, &ScsiApp::helpCommand},        {10121, 10126, &ScsiApp::historyCommand},
    {10127, 10132, &ScsiApp::audioCommand},       {10133, 10147, &ScsiApp::statusCommand},
    {10148, 10156, &ScsiApp::maintenanceCommand}, {10157, 10170, &ScsiApp::utilityCommand},
    {10171, 10175, &ScsiApp::deviceCommand},
};

// Help contexts of the Help menu's items.
struct HelpContext {
    UINT command;
    DWORD context;
};
constexpr HelpContext kHelpContexts[] = {{10113, 2}, {10114, 1}, {10115, 3}, {10116, 4}, {10117, 5}, {10119, 6}};

// The preference pages and what follows a saved one.
struct PreferencePage {
    UINT command;
    int page;
    uint16_t savedText;
};
constexpr PreferencePage kPreferencePages[] = {
    {10107, panora::kToolsApplicationPage, 12002},
    {10108, panora::kToolsDiagnosticsPage, 12003},
    {10109, panora::kToolsFormatPage, 12004},
    {10110, panora::kToolsHistoryPage, 12005},
};

// The media operations that answer 1 for success: the text shown while it runs (0 for
// none), the texts of both outcomes, and when the menu is refreshed and the pane repainted.
enum class After : uint8_t { Nothing, RefreshMenu, RefreshAndRepaintOnSuccess };

// A row is enough to add an operation that takes no arguments and asks nothing first. Erasing
// needs a confirmation and so has its own case in utilityCommand().
struct MediaCommand {
    UINT command;
    uint16_t (AppDevice::*operation)();
    uint16_t running;
    uint16_t success;
    uint16_t failure;
    After after;
};
const MediaCommand kMediaCommands[] = {
    {10160, &AppDevice::flushBuffers, 0, 13547, 13548, After::Nothing},
    {10161, &AppDevice::lockDevice, 0, 13516, 13517, After::RefreshMenu},
    {10162, &AppDevice::unlockDevice, 0, 13518, 13519, After::RefreshMenu},
    {10163, &AppDevice::mount, 13581, 13551, 13552, After::RefreshAndRepaintOnSuccess},
    {10164, &AppDevice::dismount, 0, 13549, 13550, After::Nothing},
    {10165, &AppDevice::ejectMedia, 13520, 13521, 13522, After::Nothing},
    {10169, &AppDevice::rewindMedia, 13526, 13527, 13528, After::Nothing},
    {10170, &AppDevice::retensionMedia, 13532, 13533, 13534, After::Nothing},
};

std::string logPath()
{
    char name[eFileNameSize];
    logFile.getFullName(name);
    return name;
}

}  // namespace

void ScsiApp::status(const char* text) { setStatusText(status_, text); }

void ScsiApp::status(uint16_t stringId) { setStatusString(status_, stringId); }

void ScsiApp::statusAndLog(const std::string& text)
{
    status(text.c_str());
    writeStringToLog(logFile, text.c_str());
}

// Has the current device modify the menu in use; changeMenu() serves the places where another menu
// id may be needed. Without a current device the menu stays as it is.
void ScsiApp::refreshMenu()
{
    if (currentDevice != nullptr) currentDevice->modifyMenu(menu_);
}

void ScsiApp::repaintPane() { pane_->invalidate(true); }

// Uses the first range that holds the id: 10136 falls within 10133 to 10147 and goes to
// statusCommand(). An id outside the ranges returns 1 without any action.
int ScsiApp::command(zCommandEvt* event)
{
    const UINT id = event->cmd();
    for (const Range& r : kRanges)
        if (id >= r.first && id <= r.last) return (this->*r.handler)(event);
    return 1;
}

// Needs an open log, so both open commands call it only after the open succeeded. The order of the
// calls is the order of the blocks in the file; in append mode they follow the older contents.
void ScsiApp::writeOpeningBlocks()
{
    writeLogHeader(logFile);
    writeTavikScsiIniToLog(logFile);
    writeConfigSysToLog(logFile);
    writeAutoexecBatToLog(logFile);
    writeWinIniToLog(logFile);
    writeSystemIniToLog(logFile);
    writeSystemInfoToLog(logFile);
}

int ScsiApp::fileCommand(zCommandEvt* event)
{
    switch (event->cmd()) {
    case 10100: {
        if (logFile.isValid()) {
            status(kLogAlreadyOpenText);
            return 1;
        }
        showWaitCursor(true);
        std::string path = gAppPreferences.getLogDirectory();
        if (path.empty() || path.back() != '\\') path += '\\';
        path += gAppPreferences.getLogName();
        // A path that cannot be parsed keeps the old name: nothing is opened under it.
        const bool opened = logFile.setName(path.c_str()) == 0 && logFile.open(kOpenTruncate, kTextKind) == 0;
        if (opened) writeOpeningBlocks();
        // Success reports the full name held by the log; failure reports the path that was asked
        // for, since the log may still hold an earlier name.
        const std::string text = opened ? appFormat(kLogOpenedText, logPath().c_str())
                                        : appFormat(kLogNotOpenedText, path.c_str());
        showWaitCursor(false);
        status(text.c_str());
        repaintPane();
        return 1;
    }
    case 10101: {
        if (logFile.isValid()) {
            status(kLogAlreadyOpenText);
            return 1;
        }
        fileOpen(event);
        std::string text;
        // fileOpen() returns 1 on every path, so the state of the log tells the outcome. Cancel in
        // either box, a rejected name and a failed open all end in the same aborted text.
        if (logFile.isValid()) {
            showWaitCursor(true);
            writeOpeningBlocks();
            text = appFormat(kLogOpenedText, logPath().c_str());
            showWaitCursor(false);
        } else {
            text = appString(kOpenAbortedText);
        }
        status(text.c_str());
        repaintPane();
        return 1;
    }
    case 10102: {
        // Taken before the close so that either message can name the file the command was about.
        const std::string path = logPath();
        const int16_t error = logFile.close();
        status(appFormat(error == 0 ? kLogClosedText : kLogNotClosedText, path.c_str()).c_str());
        repaintPane();
        return 1;
    }
    case 10103: {
        const std::string command = "notepad " + logPath();
        WinExec(command.c_str(), SW_SHOWNORMAL);
        return 1;
    }
    case 10104:
        printLog(zApp::resourceInstance(), hwnd(), logPath().c_str());
        return 1;
    case 10105:
        printSetup();
        return 1;
    case 10112:
        if (zApp* app = zApp::current()) app->quit();
        return 1;
    default:
        return filePreferences(event);
    }
}

int ScsiApp::fileOpen(zCommandEvt*)
{
    // Starts as an empty string because the dialog reads lpstrFile as the initial file name before
    // it writes the choice there.
    char name[eFileNameSize] = {};
    const std::string title = appString(kOpenLogTitle);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd();
    ofn.lpstrFilter = kLogFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_HIDEREADONLY;
    if (!GetOpenFileName(&ofn) || name[0] == 0) return 1;
    status(appFormat(kAttemptingText, name).c_str());
    // A new file is opened in truncate mode. For an existing one, Yes keeps that mode, No changes
    // it to append, and Cancel returns with the log still closed.
    int mode = kOpenTruncate;
    if (EXISTFILE(name) != 0) {
        const int answer = MessageBox(hwnd(), appFormat(kOverwriteText, name).c_str(),
                                      appString(kWarningCaption).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
        update();
        if (answer == IDCANCEL) return 1;
        mode = answer == IDNO ? kOpenAppend : kOpenTruncate;
    }
    if (logFile.setName(name) == 0) logFile.open(mode, kTextKind);
    return 1;
}

// Handles 10107 to 10111. The first four run a page, show its saved text and log the matching
// settings; 10111 has no page, so for it just the reload and the repaint at the end take place.
int ScsiApp::filePreferences(zCommandEvt* event)
{
    const UINT id = event->cmd();
    for (const PreferencePage& p : kPreferencePages) {
        if (p.command != id) continue;
        MAKESCSIDIALOG(hwnd(), gAppPreferences.data(), p.page);
        status(p.savedText);
        switch (id) {
        case 10107: writeAppPreferencesToLog(logFile, &gAppPreferences); break;
        case 10108:
            writeDiagsPreferencesToLog(logFile, gAppPreferences.getDiagnosticTestMask(),
                                       gAppPreferences.getDiagnosticLoops());
            break;
        case 10109: writeFormatPreferencesToLog(logFile, &gAppPreferences); break;
        // The table lookup has already narrowed the id, so the default case stands for 10110.
        default: writeHistoryPreferencesToLog(logFile, gAppPreferences.getHistoryMarkMask()); break;
        }
    }
    if (id >= 10107 && id <= 10111) {
        GETSCSISETTINGS(gAppPreferences.data(), 0);
        repaintPane();
    }
    return 1;
}

int ScsiApp::helpCommand(zCommandEvt* event)
{
    const UINT id = event->cmd();
    for (const HelpContext& h : kHelpContexts)
        if (h.command == id) WinHelp(hwnd(), "probix.hlp", HELP_CONTEXT, h.context);
    if (id == 10120) {
        auto* about = new AboutDialog(this, zResId(eAboutDialogTemplate));
        about->modal();
        update();
        delete about;
    }
    return 1;
}

int ScsiApp::historyCommand(zCommandEvt* event)
{
    // Without a device these commands are accepted and ignored. The status, maintenance, utility
    // and device handlers check currentDevice in the same way before the first call through it.
    if (currentDevice == nullptr) return 1;
    switch (event->cmd()) {
    case 10121: currentDevice->historySelect(this, status_); break;
    case 10122:
        showWaitCursor(true);
        currentDevice->historyActivateHMark(this, status_);
        showWaitCursor(false);
        break;
    case 10123:
        showWaitCursor(true);
        currentDevice->historyWriteNewHMark(this, status_);
        showWaitCursor(false);
        break;
    case 10124:
        showWaitCursor(true);
        currentDevice->historyLastHMark(status_);
        showWaitCursor(false);
        break;
    case 10126: currentDevice->historyWriteUserHMark(this, status_); break;
    default: break;
    }
    return 1;
}

int ScsiApp::audioCommand(zCommandEvt*) { return 1; }

int ScsiApp::statusCommand(zCommandEvt* event)
{
    const UINT id = event->cmd();
    // Comes before the check of currentDevice because this dialog is not given a device and has to
    // stay available when there is none.
    if (id == 10133) {
        auto* info = new SysInfoDialog(this, zResId(eSysInfoDialogTemplate));
        info->modal();
        update();
        delete info;
        return 1;
    }
    if (currentDevice == nullptr) return 1;
    switch (id) {
    case 10134:
    case 10137: currentDevice->getDeviceInfo(this); break;
    case 10135: currentDevice->getDriverInfo(this); break;
    case 10136:
        currentDevice->getMediaInfo(this, status_);
        refreshMenu();
        repaintPane();
        break;
    case 10138: currentDevice->getLastError(this); break;
    case 10141: currentDevice->getSupportInfo(this); break;
    case 10142: currentDevice->getTavikCdxMemInfo(this); break;
    case 10143: currentDevice->getTavikCdxCacheInfo(this); break;
    case 10144: currentDevice->getTavikCdxFileInfo(this); break;
    case 10145: currentDevice->getSenseKeySummary(this); break;
    case 10146: currentDevice->getCacheInfo(this); break;
    case 10147: currentDevice->getConstraintInfo(this); break;
    default: break;
    }
    return 1;
}

int ScsiApp::maintenanceCommand(zCommandEvt* event)
{
    if (currentDevice == nullptr) return 1;
    switch (event->cmd()) {
    case 10148: currentDevice->diagnosticTests(this, status_); break;
    case 10149: currentDevice->formatDevice(this, status_); break;
    case 10150: currentDevice->repairWorm(this, status_, 0); break;
    case 10153: currentDevice->mountParameters(this, status_); break;
    case 10154: currentDevice->repairWorm(this, status_, 1); break;
    case 10155:
        currentDevice->nameDevice(this, status_);
        repaintPane();
        break;
    case 10156: {
        showWaitCursor(true);
        unsigned char targetStatus = 0;
        unsigned char hostStatus = 0;
        // Result 1 means success. Any other value is shown together with the two status bytes,
        // which are passed by reference; they start at zero so that the text has defined values
        // even if the call leaves them alone.
        const uint8_t result = currentDevice->resetDevice(targetStatus, hostStatus);
        std::string text;
        if (result == 1) {
            text = appString(13803);
            // The device is set up again before the menu and the pane are renewed, so that both
            // follow its condition after the reset.
            currentDevice->reinitDevice();
            refreshMenu();
            repaintPane();
        } else {
            text = appFormat(13804, result, targetStatus, hostStatus);
        }
        showWaitCursor(false);
        status(text.c_str());
        break;
    }
    default: break;
    }
    return 1;
}

int ScsiApp::utilityCommand(zCommandEvt* event)
{
    if (currentDevice == nullptr) return 1;
    const UINT id = event->cmd();
    for (const MediaCommand& m : kMediaCommands) {
        if (m.command != id) continue;
        showWaitCursor(true);
        if (m.running != 0) status(m.running);
        const bool done = (currentDevice->*m.operation)() == 1;
        // Locking and unlocking refresh the menu whatever the outcome, mounting only when it
        // worked. If mount() returns 0, menu and pane are left alone and text 13552 goes to the
        // status line and the log.
        if (m.after == After::RefreshMenu || (m.after == After::RefreshAndRepaintOnSuccess && done)) refreshMenu();
        if (m.after == After::RefreshAndRepaintOnSuccess && done) repaintPane();
        statusAndLog(appString(done ? m.success : m.failure));
        showWaitCursor(false);
        return 1;
    }
    // Reached by ids without a table row: these calls need the window, a message buffer or a
    // confirmation.
    switch (id) {
    case 10157:
        showWaitCursor(true);
        currentDevice->inquire(this);
        showWaitCursor(false);
        break;
    case 10158: currentDevice->scanScsiBus(this); break;
    case 10159: {
        char message[kMessageSize] = {};
        if (currentDevice->chgScsiAddress(this, message) == 1) {
            refreshMenu();
            repaintPane();
        }
        // Ends the text at the last of the 256 bytes in any case, so status() cannot read past the
        // buffer if the call filled all of it.
        message[kMessageSize - 1] = 0;
        status(message);
        break;
    }
    case 10168: {
        const int answer = MessageBox(hwnd(), appString(13781).c_str(), appString(kWarningCaption).c_str(),
                                      MB_YESNO | MB_ICONQUESTION);
        update();
        // Erasing needs an explicit Yes; any other answer shows text 13782 and leaves the media
        // alone.
        if (answer != IDYES) {
            status(13782);
            break;
        }
        showWaitCursor(true);
        status(13523);
        const bool done = currentDevice->eraseMedia() == 1;
        statusAndLog(appString(done ? 13524 : 13525));
        showWaitCursor(false);
        break;
    }
    default: break;
    }
    return 1;
}

void ScsiApp::logSelectedDevice(uint16_t title)
{
    writeLogTitle(logFile, appString(title).c_str());
    writeDeviceInfoToLog(logFile, currentDevice);
}

// Completes a step to the next or previous device. currentDevice must already be the new one, as
// the menu id and the log entry are taken from it. The device is not reinitialised here, unlike in
// the other commands that select one.
void ScsiApp::selectSteps()
{
    changeMenu(currentDevice->getMenuId());
    repaintPane();
    logSelectedDevice(kSelectedTitle);
}

int ScsiApp::deviceCommand(zCommandEvt* event)
{
    if (currentDevice == nullptr) return 1;
    switch (event->cmd()) {
    case 10171:
        // The list is a ring, so a step past the last device arrives at the first, and with a
        // single device the same one is selected again.
        currentDevice = currentDevice->getNext();
        selectSteps();
        break;
    case 10172:
        currentDevice = currentDevice->getPrev();
        selectSteps();
        break;
    case 10173: {
        auto* choose = new ChooseDlg(this, zResId(eChooseDialogTemplate));
        AppDevice* d = firstDevice;
        // A do loop because the walk starts on its own end marker: testing first would add no
        // device at all.
        do {
            choose->add(d);
            d = d->getNext();
        } while (d != firstDevice);
        choose->select(currentDevice);
        choose->modal();
        update();
        // Null means Cancel and changes nothing. The chosen device belongs to the device list, so
        // it outlives the dialog deleted below.
        if (AppDevice* chosen = choose->getSelection()) {
            currentDevice = chosen;
            changeMenu(currentDevice->getMenuId());
            repaintPane();
            update();
            showWaitCursor(true);
            currentDevice->reinitDevice();
            showWaitCursor(false);
            logSelectedDevice(kSelectedTitle);
        }
        delete choose;
        break;
    }
    case 10174: {
        // The address is packed as host, id and lun from bit 16 down: 0x00010203 means host 1, id
        // 2, lun 3. The casts drop bits 24 to 31.
        const uint32_t address = static_cast<uint32_t>(event->parm2());
        const uint8_t host = static_cast<uint8_t>(address >> 16);
        const uint8_t id = static_cast<uint8_t>(address >> 8);
        const uint8_t lun = static_cast<uint8_t>(address);
        AppDevice* d = currentDevice;
        // Goes once round the ring, comparing the current device first. If no device has the
        // address, the walk returns to its start and the selection stays.
        do {
            if (d->getAspiHostAdapterNumber() == host && d->getScsiId() == id && d->getScsiLun() == lun) {
                currentDevice = d;
                currentDevice->reinitDevice();
                changeMenu(currentDevice->getMenuId());
                repaintPane();
                logSelectedDevice(kSelectedTitle);
                // Leaves the loop, not the switch. Without it the walk would go on with a moved
                // end marker, because currentDevice now equals d.
                break;
            }
            d = d->getNext();
        } while (d != currentDevice);
        break;
    }
    case 10175:
        status(kIdentifyingText);
        showWaitCursor(true);
        currentDevice->reinitDevice();
        showWaitCursor(false);
        // The menu id is asked for after the reinitialisation, so the menu follows what the device
        // reports now.
        changeMenu(currentDevice->getMenuId());
        repaintPane();
        logSelectedDevice(kIdentifyTitle);
        break;
    default: break;
    }
    return 1;
}
