/*
 * Drives an engine operation from a modal dialog by calling run() repeatedly from an idle handler.
 * Each idle call first handles the event that the previous run() left in operation_->status, then
 * runs the next step; answers travel back through status.run. The handler is removed while a
 * question is open, during a pause and at the end, so that the engine does not advance meanwhile.
 * The report title is written on construction and the totals on destruction, so the operation and
 * the report must outlive the dialog. Tape busy notices arrive through a free function that finds
 * the dialog by current_.
 */
#include "backup/ui/frame/progress_dlg.h"

#include <cstdio>

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/engine_error.h"
#include "backup/engine/file_node.h"
#include "backup/engine/operation.h"
#include "backup/engine/operations.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/error_message.h"
#include "backup/ui/frame/media_dialogs.h"
#include "backup/ui/frame/media_request.h"
#include "backup/ui/frame/progress_pane.h"
#include "backup/ui/frame/stowby_settings.h"
#include "backup/ui/texts.h"
#include "platform/dos/text_case.h"

// The busy callback is given a tape device and no dialog, so it looks here. Null means that no
// progress dialog is up and the notice is dropped.
ProgressDlg* ProgressDlg::current_ = nullptr;

namespace {

constexpr int kPlaceholder = 1908;
constexpr int kPauseButton = 1909;

// The kEvent values are compared with status.event after a run and the kSub values with
// status.subtype, which tells what the event is about. The kRun values go the other way: they are
// the answers stored in status.run before the next run.
constexpr int16_t kEventBegins = 2;
constexpr int16_t kEventInProgress = 3;
constexpr int16_t kEventEnded = 4;
constexpr int16_t kEventReplace = 5;
constexpr int16_t kEventNewMedium = 6;
constexpr int16_t kEventReadMedium = 8;
constexpr int16_t kEventFatal = 9;
constexpr int16_t kEventFailed = -1;
constexpr uint16_t kSubDrive = 11;
constexpr uint16_t kSubDirectory = 12;
constexpr uint16_t kSubFile = 13;
constexpr uint16_t kSubSet = 14;

constexpr uint16_t kRunReplace = 3;
constexpr uint16_t kRunPassOver = 1;
constexpr uint16_t kRunStop = 4;
constexpr uint16_t kRunMediumIn = 5;

// The pair returns its file count and fills in the bytes through the pointer. The cast is there
// for %lu, since uint32_t need not be unsigned long.
void countLine(zTextStream* report, const char* title, const CountPair& pair)
{
    uint32_t bytes = 0;
    const uint32_t files = pair.get(&bytes);
    report->printf("%s%lu Files\t(%s)\n", title, static_cast<unsigned long>(files), formatSize(bytes).c_str());
}

}  // namespace

ProgressDlg::ProgressDlg(Operation* operation, DriveList* list, BackupDevice* device, CatalogFile* catalog,
                         zTextStream* report, zWindow* parent)
    : zDorvexDialog(parent, zResId(1900)),
      list_(list),
      operation_(operation),
      device_(device),
      catalog_(catalog),
      report_(report)
{
    writeReportTitle();
    current_ = this;

    RECT place{};
    // GetWindowRect gives screen coordinates, but the pane is placed in the dialog's client area,
    // so the corner is converted and the size carried over. The new rectangle is built completely
    // from the old values before it replaces them. Without a placeholder the pane gets an empty
    // rectangle.
    if (const HWND placeholder = item(kPlaceholder)) {
        GetWindowRect(placeholder, &place);
        POINT corner{place.left, place.top};
        ScreenToClient(hwnd(), &corner);
        place = RECT{corner.x, corner.y, static_cast<int16_t>(corner.x + place.right - place.left),
                     static_cast<int16_t>(corner.y + place.bottom - place.top)};
        ShowWindow(placeholder, SW_HIDE);
    }
    pane_ = new ProgressPane(this, new zSizer(place.left, place.top, place.right - place.left, place.bottom - place.top));
    pane_->show();
    // Centred on the screen: placed by a minimized frame it would sit at the screen's bottom
    // edge with Stop and Pause out of reach.
    centerDialog();
    show();
    const HCURSOR previous = SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)));

    // Reset before the first run, so that an event or answer left in the status by earlier use is
    // not taken for one of this run.
    OperationStatus& status = operation_->status;
    status.run = 0;
    status.event = 0;
    status.subtype = 10;
    status.stepBudget = kStepBudget;
    if (isTape())
        pane_->setStatusText(loadText(22));
    // The first step runs before the idle handler exists. The event it leaves waits in the status
    // until the first idle call handles it.
    operation_->run(list_, device_, catalog_);
    installIdleStep();
    runState_ = eRunning;
    pane_->setStatusText("");
    SetCursor(previous);
    TapeDevice::setBusyCallback(progressBusyCallback);
}

// The idle handler goes first because it captures this dialog. The totals are written while the
// operation and its counters can still be read. current_ is cleared only if it still points here,
// so a dialog created later keeps its registration.
ProgressDlg::~ProgressDlg()
{
    removeIdleStep();
    writeReportTotals();
    if (current_ == this)
        current_ = nullptr;
    TapeDevice::setBusyCallback(nullptr);
}

// The gate for the report writers: a null report is allowed and means that none is wanted, and a
// rebuild writes none even when a report was passed.
bool ProgressDlg::reporting() const
{
    return report_ != nullptr && operation_->getKind() != kOperationRebuild;
}

bool ProgressDlg::isTape() const
{
    return dynamic_cast<TapeDevice*>(device_) != nullptr;
}

bool ProgressDlg::endsScan() const
{
    // A scan reads set after set until the tape's recorded data end: that is where every scan
    // of a tape stops, not a failure.
    return operation_->getKind() == kOperationRebuild && isTape() && operation_->status.errorCode == eErrEod;
}

// The name in the status text wins; the full path of the current node is used only when that text
// is empty. With neither, the result is an empty string.
std::string ProgressDlg::currentFilePath() const
{
    const OperationStatus& status = operation_->status;
    std::string path = status.text.getName();
    if (path.empty() && status.currentNode != nullptr)
        path = status.currentNode->getFullPath();
    return dos::upperCase(path);
}

// A token of 0 means that no handler is installed. Calling this twice therefore leaves one
// handler, not two that would each step the engine.
void ProgressDlg::installIdleStep()
{
    if (idleToken_ != 0 || zApp::current() == nullptr)
        return;
    idleToken_ = zApp::current()->addIdle([this] { return idleStep(); });
}

void ProgressDlg::removeIdleStep()
{
    if (idleToken_ == 0)
        return;
    if (zApp::current() != nullptr)
        zApp::current()->removeIdle(idleToken_);
    idleToken_ = 0;
}

// Ends with IDOK even when the run was stopped by an answer to a question; getCancelled() tells
// the two apart.
void ProgressDlg::finish()
{
    runState_ = eFinished;
    removeIdleStep();
    endModal(IDOK);
}

// Returns 0 once the dialog has ended and 1 after another engine step was run.
int ProgressDlg::idleStep()
{
    OperationStatus& status = operation_->status;
    // Tested before anything else, as no further run() may follow a fatal event. The handler is
    // removed before the error is shown, because a message box pumps messages and idle calls could
    // otherwise come in again.
    if (status.event == kEventFatal) {
        removeIdleStep();
        if (!endsScan())
            reportFatalError();
        runState_ = eFinished;
        endModal(IDOK);
        return 0;
    }
    // A stop chosen in a question is first handed to the engine by the run() at the end of that
    // same idle call. If status.run still says stop on the next call, the dialog closes here.
    if (status.run == kRunStop) {
        finish();
        return 0;
    }
    switch (status.event) {
    case kEventBegins:
        switch (status.subtype) {
        case kSubDrive:
            pane_->setDrive(operation_->getCurrentDrive());
            pane_->setPercent(0);
            break;
        // The node is cast without a check, so a directory event must carry a directory node. The
        // drive is needed as well, since its letter starts the displayed path.
        case kSubDirectory: {
            DriveEntry* drive = operation_->getCurrentDrive();
            const auto* directory = static_cast<const DirectoryNode*>(status.currentNode);
            if (drive != nullptr && directory != nullptr)
                pane_->setDirectory(dos::lowerCase(directory->getFullPath(drive->getDriveLetter())).c_str());
            updatePercent();
            break;
        }
        // busy_ stays 1 from the start of a file to its end event, which lets the report name the
        // file that a cancel or fatal error interrupted.
        case kSubFile:
            busy_ = 1;
            if (status.currentNode != nullptr) {
                pane_->setFile(dos::lowerCase(status.currentNode->getName()).c_str());
                updatePercent();
                if (status.currentNode->isIncomplete())
                    reportIncompleteFile(status.currentNode);
            }
            break;
        // Clearing the drive hides the gauge too, because the pane draws it only while a drive is
        // set.
        case kSubSet:
            pane_->setDrive(nullptr);
            pane_->setDirectory("");
            pane_->setFile("");
            updatePercent();
            pane_->setStatusText(loadText(operation_->getKind() != kOperationBackup ? 26 : 23));
            break;
        default:
            break;
        }
        break;
    case kEventInProgress:
        if (status.subtype == kSubFile)
            updatePercent();
        else if (status.subtype == kSubSet)
            pane_->setStatusText(status.text.getName().c_str());
        break;
    case kEventEnded:
        if (status.subtype == kSubDirectory)
            pane_->setFile("");
        else if (status.subtype == kSubFile)
            busy_ = 0;
        break;
    case kEventReplace:
        answerReplace();
        break;
    case kEventNewMedium:
        answerMediumRequest(false);
        break;
    case kEventReadMedium:
        answerMediumRequest(true);
        break;
    case kEventFailed:
        if (status.subtype == kSubFile) {
            reportFileError(currentFilePath().c_str());
            ++failures_;
        } else {
            // A failure that concerns no file goes to the debug output, not to the report, but
            // still counts, so the totals will not claim success. The cast to 16 bits prints event
            // -1 as ffff.
            char line[64];
            std::snprintf(line, sizeof line, "Type: %x State %x\n", status.subtype, static_cast<uint16_t>(status.event));
            OutputDebugString("*** Non-File error\n");
            OutputDebugString(line);
            ++failures_;
        }
        break;
    default:
        break;
    }
    // If the dialog finished while the event was being handled, the operation must not be run
    // again.
    if (runState_ == eFinished)
        return 0;
    operation_->run(list_, device_, catalog_);
    return 1;
}

// The handler is off while the question is open, since the modal dialog has its own message loop
// and an idle call would run the engine before it had its answer. The loop repeats until there is
// an answer or a confirmed abort.
void ProgressDlg::answerReplace()
{
    removeIdleStep();
    OperationStatus& status = operation_->status;
    auto* restore = dynamic_cast<RestoreOperation*>(operation_);
    for (;;) {
        ConfirmReplaceDlg dialog(status.currentNode, &status, this);
        dialog.modal();
        const int answer = dialog.getAnswer();
        if (answer == IDYES) {
            status.run = kRunReplace;
        } else if (answer == IDNO) {
            status.run = kRunPassOver;
        } else if (answer == ConfirmReplaceDlg::kYesToAll) {
            // The current file is answered through status.run; the overwrite mode set on the
            // restore operation carries the choice on to later files. For an operation that is not
            // a restore, only the current file is answered.
            status.run = kRunReplace;
            if (restore != nullptr)
                restore->setOverwriteMode(1);
        } else if (answer == ConfirmReplaceDlg::kNoToAll) {
            status.run = kRunPassOver;
            if (restore != nullptr)
                restore->setOverwriteMode(2);
        } else if (askAbort()) {
            status.run = kRunStop;
        } else {
            // Closing the question and then declining to abort asks the same question again.
            continue;
        }
        break;
    }
    installIdleStep();
}

// Each request runs to its end in its constructor, so the result can be read at once. A result
// other than 1, such as 2 for failed, leads to the abort question, and declining that starts a
// fresh request for the same medium.
void ProgressDlg::answerMediumRequest(bool forReading)
{
    removeIdleStep();
    OperationStatus& status = operation_->status;
    for (;;) {
        uint16_t result = 2;
        if (forReading) {
            CheckMediaRequest request(this, device_, operation_->getCatalogFile(), status.volume,
                                      operation_->getKind() == kOperationRebuild);
            result = request.getResult();
        } else {
            NextMediaRequest request(this, device_, nullptr, catalog_);
            result = request.getResult();
        }
        if (result == 1) {
            status.run = kRunMediumIn;
            break;
        }
        if (askAbort()) {
            status.run = kRunStop;
            break;
        }
    }
    installIdleStep();
}

int ProgressDlg::command(zCommandEvt* event)
{
    const UINT id = event->cmd();
    if (id == IDCANCEL || id == IDOK) {
        // Remembered so that declining the abort resumes only a dialog that was running. A paused
        // one stays paused, without its idle handler.
        const bool wasRunning = runState_ == eRunning;
        if (wasRunning)
            removeIdleStep();
        if (runState_ == eFinished) {
            endModal(IDOK);
            return 1;
        }
        if (askAbort()) {
            OperationStatus& status = operation_->status;
            // The engine gets one last run() with the stop request, since the idle handler is
            // already gone and no later call would deliver it.
            if (status.run != kRunStop) {
                status.run = kRunStop;
                status.subtype = 4;
                operation_->run(list_, device_, catalog_);
            }
            runState_ = eFinished;
            endModal(IDCANCEL);
        } else if (wasRunning) {
            installIdleStep();
        }
        return 1;
    }
    if (id == kPauseButton) {
        if (runState_ == eFinished)
            return 1;
        if (runState_ == ePaused) {
            installIdleStep();
            runState_ = eRunning;
            setWindowTextId(item(kPauseButton), 20);
        } else {
            removeIdleStep();
            runState_ = ePaused;
            setWindowTextId(item(kPauseButton), 21);
        }
        return 1;
    }
    return 0;
}

// Swallowing this command keeps the screen saver from starting during a long run. The mask is
// needed because Windows uses the low four bits of the parameter internally.
int ProgressDlg::dispatch(zEvent* event)
{
    if (event->msg() == WM_SYSCOMMAND && (event->parm1() & 0xFFF0) == SC_SCREENSAVE)
        return 1;
    return zDorvexDialog::dispatch(event);
}

// A confirmed abort is recorded here, whichever question led to it, so the totals report the
// cancel. The callers must stop the engine themselves.
bool ProgressDlg::askAbort()
{
    if (MessageBox(hwnd(), loadText(112), kStowbySection, MB_ICONEXCLAMATION | MB_YESNO) != IDYES)
        return false;
    cancelled_ = 1;
    return true;
}

void ProgressDlg::updatePercent()
{
    uint32_t selected = 0;
    if (list_ != nullptr)
        list_->getSelectedTotals(&selected);
    uint32_t processed = 0;
    operation_->getCounter(Operation::eProcessed).get(&processed);
    const uint32_t done = processed + operation_->status.bytesDone;
    // Both sides are scaled to kilobytes first, so that the multiplication by 100 fits in 32 bits.
    // With 2,048,000 bytes selected and 512,000 done, this is 500 * 100 / 2000 = 25. A selection
    // below 1024 bytes would divide by zero and gives 0 instead.
    const uint32_t percent = selected < 1024 ? 0 : (done / 1024) * 100 / (selected / 1024);
    pane_->setPercent(static_cast<int>(percent));
}

void ProgressDlg::writeReportTitle()
{
    if (!reporting())
        return;
    static const char* const kTitles[] = {"Backup Report", "Restore Report", "Verify Report"};
    const uint16_t kind = operation_->getKind();
    std::string title = kind < 3 ? kTitles[kind] : "";
    if (catalog_ != nullptr)
        title += " - " + catalog_->getSetName();
    report_->printf("%s\n\n", title.c_str());
}

// After failures without a cancel, only a blank line precedes the counts. The failed and busy
// counts appear only when something failed or the user cancelled.
void ProgressDlg::writeReportTotals()
{
    if (!reporting())
        return;
    // A run that passed over every file (never overwrite, every replace declined) did
    // nothing to call successful.
    const bool nothingDone = operation_->getCounter(Operation::eCompleted).get(nullptr) == 0;
    if (cancelled_ == 0 && failures_ == 0 && nothingDone) {
        report_->put("No files were processed.\n");
    } else if (cancelled_ == 0 && failures_ == 0) {
        report_->put("All files successful.\n");
    } else {
        if (cancelled_ != 0) {
            report_->put("Operation cancelled by user");
            if (busy_)
                report_->printf(" during:  %s", currentFilePath().c_str());
        }
        report_->put("\n");
    }
    countLine(report_, "Total Size:\t", operation_->getCounter(Operation::eCompleted));
    if (failures_ != 0 || cancelled_ != 0) {
        countLine(report_, "Failure Files:\t", operation_->getCounter(Operation::eFailed));
        countLine(report_, "Busy Files:\t", operation_->getCounter(Operation::eBusy));
    }
}

// The failure is counted even without a report, and the message box is shown in both cases. Sense
// details exist only for a tape device with a drive; otherwise they stay empty.
void ProgressDlg::reportFatalError()
{
    ++failures_;
    const EngineErrorCode code = operation_->status.errorCode;
    RWCString details;
    if (auto* tape = dynamic_cast<TapeDevice*>(device_); tape != nullptr && tape->getDrive() != nullptr)
        formatSenseDetails(details, *tape->getDrive());
    if (reporting()) {
        report_->put("FATAL Error ");
        if (busy_)
            report_->printf(" during:  %s", currentFilePath().c_str());
        report_->put("\n");
        RWCString text;
        ErrorMessage(text, code, details, 0);
        report_->put(text);
        report_->put("\n");
    }
    ErrorMessage(this, code, details, 0);
}

// Counts as a failure although the run goes on, so a restore or verify that met such a file does
// not end with the success line.
void ProgressDlg::reportIncompleteFile(FileNode* file)
{
    const uint16_t kind = operation_->getKind();
    if (!reporting() || (kind != kOperationRestore && kind != kOperationVerify))
        return;
    ++failures_;
    report_->printf("WARNING - Incomplete backup file %s\n", dos::upperCase(file->getFullPath()).c_str());
}

void ProgressDlg::reportFileError(const char* path)
{
    if (!reporting())
        return;
    static const char* const kLines[] = {"Error reading file:  ", "Error restoring backup file:  ",
                                         "Error verifying backup file:  "};
    const uint16_t kind = operation_->getKind();
    report_->printf("%s%s\n", kind < 3 ? kLines[kind] : "", path);
}

// The cursor saved when the device turns busy is put back when it is free again, so the two
// notices must come in pairs, busy first.
void progressBusyCallback(TapeDevice*, int busy)
{
    ProgressDlg* dialog = ProgressDlg::current();
    if (dialog == nullptr)
        return;
    if (busy) {
        dialog->savedCursor = SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)));
        dialog->getPane()->setStatusText(loadText(24));
    } else {
        dialog->getPane()->setStatusText("");
        SetCursor(dialog->savedCursor);
    }
}
