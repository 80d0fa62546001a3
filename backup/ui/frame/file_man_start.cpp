// The start of a backup, restore or verify: the selection and the destination checked, the
// operation assembled, the right medium in the device, the progress dialog, an optional
// verify pass and the report.
#include <cstdio>
#include <cstring>
#include <memory>

#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/device_list.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/operations.h"
#include "backup/engine/selection_criteria.h"
#include "backup/engine/tape_device.h"
#include "backup/engine/tape_record_format.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/error_message.h"
#include "backup/ui/set_list_box.h"
#include "backup/ui/summary_dialogs.h"
#include "backup/ui/tab_fields.h"
#include "backup/ui/texts.h"
#include "backup/ui/frame/disk_space.h"
#include "backup/ui/frame/file_man_frame.h"
#include "backup/ui/frame/media_request.h"
#include "backup/ui/frame/progress_dlg.h"
#include "backup/ui/frame/report_stream.h"
#include "backup/ui/frame/stowby_settings.h"
#include "backup/ui/frame/tape_dialogs.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/text_case.h"
#include "uikit/status_line.h"

namespace {

// Totals the selection of the list the way the operation will walk it.
void scanSelection(DriveList* list)
{
    // Each scanStep() call moves the state on a little, and phase 4 marks the end of the walk. The
    // guard bounds the loop should that phase not be reached. getSelectedTotals() is read after
    // this scan.
    currentCriteria().setChanged(0);
    ScanState state;
    for (int guard = 0; state.phase != 4 && guard < 10000000; ++guard)
        list->scanStep(state);
}

// The report of one operation: a temporary "CAP" file that the summary shows and that goes
// afterwards. Without a temporary folder it lies in the root of the temporary drive; when no
// file can be made at all the summary is shown all the same and says so.
struct ReportFile {
    ReportFile()
    {
        char name[144] = {};
        const BYTE drive = GetTempDrive(0);
        // With 0 as its number GetTempFileName picks an unused name and creates the file itself.
        // path is set just when the stream has opened too, so an empty path means that there is no
        // report file.
        if (GetTempFileName(drive, "CAP", 0, name) != 0 && stream.open(name)) {
            path = name;
            return;
        }
        // Up to 256 names are tried, starting from the clock. The mask keeps four hex digits and
        // wraps: a start of 0x1FFFE gives FFFE, FFFF, then 0000. A name that exists already is
        // passed over, so no other file is overwritten.
        const UINT start = static_cast<UINT>(GetTickCount());
        for (UINT n = 0; n < 0x100 && path.empty(); ++n) {
            std::snprintf(name, sizeof name, "%c:\\~CAP%04X.TMP", drive, (start + n) & 0xFFFF);
            if (dos::access(name, 0) != 0 && stream.open(name))
                path = name;
        }
        if (path.empty())
            why = std::string("No report could be kept for this operation: no file could be made in the "
                              "temporary folder or in the root of drive ") + static_cast<char>(drive) + ":.";
    }
    ~ReportFile()
    {
        // The file must be closed before it can be deleted.
        stream.close();
        if (!path.empty())
            dos::remove(path);
    }
    void showSummary(zWindow* owner)
    {
        // Closing first puts the whole text on disk before the dialog reads it. Nothing can be
        // added to the report after this call.
        stream.close();
        SummaryDlg summary(path.c_str(), owner);
        if (path.empty())
            summary.showWithoutReport(why);
        summary.run();
    }

    std::string path;
    std::string why;
    ReportStream stream;
};

// The frame disabled (and minimized when the preferences ask) while an operation runs.
class FrameAside {
public:
    // The destructor undoes both steps, so a return in the middle of an operation cannot leave the
    // frame disabled. The copy operations are deleted because a second object would enable the
    // frame too early.
    FrameAside(zWindow* frame, bool minimize) : frame_(frame), minimized_(minimize)
    {
        if (minimized_)
            ShowWindow(frame_->hwnd(), SW_MINIMIZE);
        EnableWindow(frame_->hwnd(), FALSE);
    }
    ~FrameAside()
    {
        if (minimized_)
            ShowWindow(frame_->hwnd(), SW_RESTORE);
        EnableWindow(frame_->hwnd(), TRUE);
    }
    FrameAside(const FrameAside&) = delete;
    FrameAside& operator=(const FrameAside&) = delete;

private:
    zWindow* frame_;
    bool minimized_;
};

// Returns once the modal dialog has closed. Callers take a nonzero result as cancelled and then
// skip the verify pass.
uint16_t runProgress(Operation* operation, DriveList* list, BackupDevice* device, CatalogFile* catalog,
                     zTextStream* report, zWindow* owner, uint16_t title)
{
    ProgressDlg dialog(operation, list, device, catalog, report, owner);
    setWindowTextId(dialog.hwnd(), title);
    dialog.modal();
    return dialog.getCancelled();
}

void warnField(zWindow* owner, zWindow* field, uint16_t number, const char* a1, const char* a2 = nullptr,
               const char* a3 = nullptr)
{
    RWCString text;
    loadTextString(number, text);
    fillPlaceholders(text, a1, a2, a3);
    MessageBox(owner->hwnd(), text, kStowbySection, MB_ICONEXCLAMATION | MB_OK);
    if (field != nullptr) {
        SetFocus(field->hwnd());
        // This is the 16-bit form of the message, with start and end packed in the last argument.
        // The range 0 to 0x7FFF covers the whole text, so the user can type a new path over it.
        field->send(EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
    }
}

}  // namespace

bool FileManFrame::validateStart()
{
    // First a cheap look for a tagged drive, then the slow scan if there is one. A drive can be
    // tagged and still yield no bytes, for instance with nothing but empty files chosen, and that
    // counts as no selection.
    bool tagged = false;
    if (driveList_ != nullptr)
        for (DriveEntry* drive = driveList_->first(); drive != nullptr; drive = driveList_->next())
            if (drive->getTagState() != 0)
                tagged = true;
    if (tagged) {
        if (statusLine_ != nullptr)
            statusLine_->item()->put(loadText(25));
        {
            zHourGlass hourglass;
            scanSelection(driveList_);
        }
        if (statusLine_ != nullptr)
            statusLine_->item()->put("");
        uint32_t bytes = 0;
        driveList_->getSelectedTotals(&bytes);
        tagged = bytes != 0;
    }
    // The text follows the mode: 140 for backup, 141 for restore, 142 for verify.
    if (!tagged)
        MessageBox(hwnd(), loadText(static_cast<uint16_t>(140 + mode_)), kStowbySection, MB_ICONEXCLAMATION | MB_OK);
    return tagged;
}

// Returns 1 once the operation has been run, even if it was cancelled; 0 when a check, the catalog
// or the medium stopped it after a message or request; -1 for the wrong mode or an empty DOS path.
int FileManFrame::startBackup()
{
    if (statusLine_ != nullptr)
        statusLine_->item()->put("");
    if (mode_ != eBackupMode)
        return -1;
    OperationSettings settings;
    settings.setKind(kOperationBackup);
    settings.setSelectionMode(1);
    settings.setClearArchive(clearArchiveBox_ != nullptr && clearArchiveBox_->check() != 0 ? 1 : 0);
    if (logFlag_)
        settings.setLogName(logName_);

    BackupDevice* device = deviceBox_ != nullptr ? deviceBox_->getSelectedDevice() : nullptr;
    std::unique_ptr<DiskDevice> pathDevice;
    // Holds the device info of a disk device picked in the box, so that its path, which starts at
    // byte 12, can be put back after the run.
    uint8_t savedDescription[DiskDevice::kInfoSize] = {};
    DiskDevice* boxDisk = nullptr;
    // No device from the box means that the destination is the typed DOS path, for which a device
    // is made here.
    if (device != nullptr) {
        if (auto* tape = dynamic_cast<TapeDevice*>(device))
            tape->setFormat(std::make_unique<TapeRecordFormat>());
        else if ((boxDisk = dynamic_cast<DiskDevice*>(device)) != nullptr)
            boxDisk->getDeviceInfo(savedDescription);
    } else {
        std::string path = dos::upperCase(fieldText(dosPathEdit_));
        if (path.empty()) {
            MessageBeep(0);
            if (dosPathEdit_ != nullptr)
                SetFocus(dosPathEdit_->hwnd());
            return -1;
        }
        path = addTrailingBackslash(path);
        pathDevice = std::make_unique<DiskDevice>(path.c_str());
        const EngineErrorCode read = pathDevice->readMediaInfo();
        uint32_t selected = 0;
        // These totals come from the scan in validateStart(), which must therefore have run first;
        // nothing is scanned again here.
        driveList_->getSelectedTotals(&selected);
        // A blank medium is a good destination, as it just holds no backup yet; any other error
        // ends the start.
        if (read != eEngineOk && read != eBlankMedium) {
            warnField(this, dosPathEdit_, 130, path.c_str());
            return 0;
        }
        if (pathDevice->isWriteProtected()) {
            warnField(this, dosPathEdit_, 144, path.c_str());
            return 0;
        }
        const uint32_t freeBytes = refreshedFreeBytes(*pathDevice);
        // The free space must be larger than the selection: 1000 bytes selected with exactly 1000
        // free is refused.
        if (selected >= freeBytes) {
            char need[16];
            char have[16];
            std::snprintf(need, sizeof need, "%ld", static_cast<long>(selected));
            std::snprintf(have, sizeof have, "%ld", static_cast<long>(freeBytes));
            warnField(this, dosPathEdit_, 143, path.c_str(), need, have);
            return 0;
        }
        // device is a borrowed pointer and pathDevice stays the owner, so the two must change
        // together.
        device = pathDevice.get();
    }
    // Saved after the path checks, so a path refused above does not become the default for the
    // next time.
    saveOptions();

    EngineErrorCode created = eEngineOk;
    const std::string folder = catalogDirectory_ ? catalogDirectory_->getFolder() : std::string();
    auto catalog = std::make_unique<CatalogFile>(folder.c_str(), &created);
    CatalogSetHeader header;
    header.setSetName(fieldText(nameEdit_).substr(0, 19).c_str());
    header.setSetComment(fieldText(commentEdit_).substr(0, 255).c_str());
    // The header's result goes into created, so one test below covers both failures. The file is
    // removed just when it was made but its header could not be written.
    if (created == eEngineOk && (created = catalog->writeHeader(header)) != eEngineOk)
        catalog->remove();
    if (created != eEngineOk) {
        ErrorMessage(this, created, "", eMessageBackup);
        return 0;
    }
    {
        // The block ends the request before the operation starts. If no medium is ready, the new
        // catalog is removed again, so no set is left that has no data.
        BackupMediaRequest request(this, device, deviceList_, catalog.get());
        if (request.getResult() != MediaRequest::kReady) {
            catalog->remove();
            return 0;
        }
    }
    BackupOperation backup(settings);
    if (logFlag_)
        backup.openLog(0);
    {
        auto aside = std::make_unique<FrameAside>(this, minimize_ != 0);
        ReportFile report;
        backup.setReportName(report.path);
        const uint16_t cancelled =
            runProgress(&backup, driveList_, device, catalog.get(), &report.stream, this, 16);
        // The catalog directory takes the set over here, cancelled or not; stored remains as a
        // plain pointer for the verify pass. The log is closed next because that pass reopens it.
        CatalogFile* stored = catalog.release();
        catalogDirectory_->add(stored);
        if (logFlag_)
            backup.closeLog();

        if (cancelled == 0 && verifyBox_ != nullptr && verifyBox_->check() != 0) {
            report.stream.put("\n\n");
            if (pathDevice) {
                // The new device is built from the finished set instead of the typed path. The
                // assignment destroys the old one, so device has to be pointed at the new object
                // at once.
                pathDevice = std::make_unique<DiskDevice>(stored);
                pathDevice->isAvailable();
                device = pathDevice.get();
            } else if (boxDisk != nullptr) {
                // A device from the box is not this method's to replace, so it is set to volume 1
                // instead.
                setSetFileVolume(*boxDisk, 1);
            }
            CheckMediaRequest check(this, device, stored, 0, false);
            if (check.getResult() == MediaRequest::kReady) {
                VerifyOperation verify(backup);
                verify.setReportName(report.path);
                if (logFlag_)
                    verify.reopenLog(0);
                // This list is built from the catalog, not from the disks. Tagging each drive and
                // selecting its root makes the verify cover the whole stored set, whatever is
                // tagged in the frame. A drive without a root is passed over.
                auto list = std::make_unique<DriveList>(stored);
                for (DriveEntry* drive = list->first(); drive != nullptr; drive = list->next()) {
                    drive->setTagState(1);
                    drive->loadRoot(true, 0);
                    if (DirectoryNode* root = drive->getRoot())
                        root->select(true);
                }
                // The new list has totals of its own, so it is scanned before the progress dialog
                // runs over it.
                scanSelection(list.get());
                runProgress(&verify, list.get(), device, stored, &report.stream, this, 17);
                if (logFlag_)
                    verify.closeLog();
                list.reset();
                // The frame's list becomes current again after the temporary one has gone, so that
                // nothing later works through a deleted list.
                DriveList::makeCurrent(driveList_);
            }
        }
        if (boxDisk != nullptr)
            boxDisk->setPath(reinterpret_cast<const char*>(savedDescription + 12));
        // Brings the frame back, enabled, before it becomes the owner of the summary dialog.
        aside.reset();
        report.showSummary(this);
    }
    if (deviceBox_ != nullptr)
        deviceBox_->invalidate(true);
    return 1;
}

// With verifyOnly the restore pass is skipped and the rest of the path is shared. Returns 1 after
// a run, 0 when no set is selected, and -1 when the path is empty, no device is found or the
// medium is not ready.
int FileManFrame::startRestore(bool verifyOnly)
{
    const std::string pathText = fieldText(dosPathEdit_);
    if (deviceBox_ != nullptr && deviceBox_->isDosPathSelected() && pathText.empty()) {
        MessageBeep(0);
        if (dosPathEdit_ != nullptr)
            SetFocus(dosPathEdit_->hwnd());
        return -1;
    }
    CatalogFile* set = setBox_ != nullptr ? setBox_->getSelectedSet() : nullptr;
    if (set == nullptr)
        return 0;
    OperationSettings settings;
    // The mode's number is used directly as the operation's kind, so the values of Mode must stay
    // in step with those of the engine.
    settings.setKind(mode_);
    settings.setSelectionMode(1);
    settings.setClearArchive(1);
    if (logFlag_)
        settings.setLogName(logName_);

    BackupDevice* device = nullptr;
    std::unique_ptr<DiskDevice> disk;
    // Type 2 is a set on tape. If no listed device matches it the user is asked for one, and a
    // null answer ends the start. For any other type the device is made from the set itself.
    if (set->getDeviceType() == 2) {
        device = deviceList_->findDevice(set);
        if (device == nullptr) {
            FindTapeDriveDlg find(set, deviceList_, this);
            find.modal();
            device = find.getDevice();
        }
        if (device == nullptr)
            return -1;
        if (auto* tape = dynamic_cast<TapeDevice*>(device))
            tape->setFormat(std::make_unique<TapeRecordFormat>());
    } else {
        disk = std::make_unique<DiskDevice>(set);
        disk->isAvailable();
        device = disk.get();
    }
    {
        CheckMediaRequest check(this, device, set, 0, false);
        if (check.getResult() != MediaRequest::kReady)
            return -1;
    }
    // The set is loaded after the medium check and again before a verify, since that pass may use
    // a newly made disk device.
    device->loadSetFromCatalog(set);
    settings.setOverwriteMode(overwrite_);
    RestoreOperation restore(settings);
    if (logFlag_)
        restore.openLog(0);
    // Mode 0 restores to the original places and needs no path. Otherwise the mode is 2 with the
    // subdirectories box checked and 1 without, and the typed path is the target.
    if (deviceBox_ != nullptr && deviceBox_->isOriginalLocationSelected()) {
        restore.setDestinationMode(0);
    } else {
        restore.setDestinationMode(subdirectoriesBox_ != nullptr && subdirectoriesBox_->check() != 0 ? 2 : 1);
        restore.setDestinationPath(pathText);
    }
    saveOptions();
    {
        auto aside = std::make_unique<FrameAside>(this, minimize_ != 0);
        ReportFile report;
        restore.setReportName(report.path);
        // Stays 0 when the restore is skipped.
        uint16_t cancelled = 0;
        if (!verifyOnly)
            cancelled = runProgress(&restore, driveList_, device, set, &report.stream, this, 19);
        if (logFlag_)
            restore.closeLog();
        const bool verifyAfter = verifyOnly || (verifyBox_ != nullptr && verifyBox_->check() != 0 && cancelled == 0);
        if (verifyAfter) {
            if (!verifyOnly)
                report.stream.put("\n\n");
            // A disk device is made afresh for the second pass and device pointed at it, as the
            // old object is destroyed; a tape device is used again as it is.
            if (disk) {
                disk = std::make_unique<DiskDevice>(set);
                disk->isAvailable();
                device = disk.get();
            }
            CheckMediaRequest check(this, device, set, 0, false);
            if (check.getResult() == MediaRequest::kReady) {
                device->loadSetFromCatalog(set);
                VerifyOperation verify(restore);
                verify.setReportName(report.path);
                if (logFlag_)
                    verify.reopenLog(0);
                // Unlike the verify after a backup, this one walks the frame's own list, so it
                // covers what the user tagged and not the whole set.
                runProgress(&verify, driveList_, device, set, &report.stream, this, 17);
                if (logFlag_)
                    verify.closeLog();
            }
        }
        aside.reset();
        report.showSummary(this);
    }
    return 1;
}
