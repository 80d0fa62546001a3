/*
 * Lets the user look for backup sets on a tape, a disk or a typed path and then pick one from a
 * list. find chooses the source by the radio buttons and collects the sets; openList shows them in
 * BackupListDlg and takes over its choice and its note of changed catalogs. On disks a set is
 * known by a FoundSetFile: its date and time filter the list, and its file name leads back to the
 * file when the media are scanned. Both searching and scanning move a disk device's path about and
 * put it back at the end.
 */
#include "backup/ui/frame/backup_search_dlg.h"

#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operations.h"
#include "backup/engine/set_records.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/summary_dialogs.h"
#include "backup/ui/texts.h"
#include "backup/ui/frame/file_man_frame.h"
#include "backup/ui/frame/media_request.h"
#include "backup/ui/frame/progress_dlg.h"
#include "backup/ui/frame/report_stream.h"
#include "backup/ui/frame/stowby_settings.h"
#include "platform/dos/dos_find.h"
#include "platform/win/commdlg.h"

namespace {

constexpr int kTapeRadio = 2301;
// Not named below, but it lies within the range from kTapeRadio to kPathRadio that
// CheckRadioButton treats as one group, so the three numbers must stay consecutive.
[[maybe_unused]] constexpr int kDiskRadio = 2302;
constexpr int kPathRadio = 2303;
constexpr int kTapeBox = 2007;
constexpr int kDiskBox = 2310;
constexpr int kPathEdit = 123;
constexpr int kBrowse = 2311;
constexpr int kSetList = 2501;
constexpr int kInfoButton = 2503;
constexpr int kScanButton = 2505;
constexpr uint8_t kTapesOnly = 6;
constexpr uint8_t kRemovableDisks = 5;

std::string textOf(HWND control)
{
    char text[DiskDevice::kPathSize] = {};
    GetWindowText(control, text, sizeof text);
    return text;
}

}  // namespace

// Tries each .001 file in the device's folder and keeps those whose media information can be read
// and has a volume number other than 0. An empty result means that no set was found.
std::vector<FoundSetFile> findDiskSets(DiskDevice& device)
{
    std::vector<FoundSetFile> found;
    uint8_t saved[DiskDevice::kInfoSize];
    device.getDeviceInfo(saved);
    const std::string original = device.getPath();
    std::string folder = original;
    // A path that names a set file is cut back to its folder: "D:\SETS\A.001" becomes "D:\SETS\".
    // Other paths are taken as folders.
    if (folder.size() > 4 && folder.compare(folder.size() - 4, 4, ".001") == 0)
        folder = folder.substr(0, folder.rfind('\\') + 1);
    folder = addTrailingBackslash(folder);
    dos::FindData entry;
    // Attribute 0x01 lets read-only files be found along with the ordinary ones.
    for (unsigned rc = dos::findFirst(folder + "*.001", 0x01, &entry); rc == 0; rc = dos::findNext(&entry)) {
        const std::string path = folder + entry.name;
        if (!device.setPath(path.c_str()) || !device.isAvailable())
            continue;
        // The date and time are copied at once, before the next setPath turns the device to
        // another file.
        const MediaInfo* media = device.getMediaInfo();
        if (media == nullptr || media->getVolumeNumber() == 0)
            continue;
        FoundSetFile set;
        set.tapeDate = media->getTapeDate();
        set.tapeTime = media->getTapeTime();
        set.fileName = entry.name;
        found.push_back(set);
    }
    dos::findClose(&entry);
    // The device may be one from the shared list, so it gets back the path it came with.
    device.setPath(original.c_str());
    return found;
}

BackupSearchDlg::BackupSearchDlg(DeviceList* devices, BackupDevice* frameDevice, CatalogDirectory* catalogs,
                                 zWindow* parent)
    : zDorvexDialog(parent, zResId(2300)), devices_(devices), frameDevice_(frameDevice), catalogs_(catalogs)
{
    CheckRadioButton(hwnd(), kTapeRadio, kPathRadio, kTapeRadio);
    tapeBox_ = new DeviceComboBox(kTapesOnly, devices, nullptr, this, kTapeBox);
    diskBox_ = new DeviceComboBox(kRemovableDisks, devices, nullptr, this, kDiskBox);
    centerDialog();
}

BackupSearchDlg::~BackupSearchDlg()
{
    delete tapeBox_;
    delete diskBox_;
}

// True means only that the list was shown; after a cancel there, chosen_ keeps its former value.
// `found` is merely borrowed, which works because the list dialog is modal and ends before the
// caller's vector does.
bool BackupSearchDlg::openList(BackupDevice* device, const std::vector<FoundSetFile>* found)
{
    BackupListDlg list(device, catalogs_, devices_, found, this);
    list.modal();
    if (list.isOk())
        chosen_ = list.getSelectedCatalog();
    // Once set, the flag stays set, so a later list without changes does not hide an earlier scan.
    catalogsChanged_ = catalogsChanged_ || list.getCatalogsChanged();
    return true;
}

// False keeps the search dialog open for another try; true lets it close.
bool BackupSearchDlg::find()
{
    // Tapes pass no found sets, and the null pointer is what makes the list dialog work without a
    // filter.
    if (IsDlgButtonChecked(hwnd(), kTapeRadio)) {
        BackupDevice* tape = tapeBox_->getSelectedDevice();
        if (tape == nullptr)
            return false;
        ScanMediaRequest request(this, tape);
        return request.getResult() == MediaRequest::kReady && openList(tape, nullptr);
    }
    if (IsDlgButtonChecked(hwnd(), kPathRadio)) {
        const std::string path = textOf(item(kPathEdit));
        if (path.empty())
            return false;
        DiskDevice device(path.c_str());
        // The typed path may be a set file or a folder. It is first read as a set, in which case
        // the list is limited to that one; only if that fails is the folder searched.
        if (device.readMediaInfo() == eEngineOk && device.getMediaInfo() != nullptr &&
            device.getMediaInfo()->getVolumeNumber() != 0) {
            std::vector<FoundSetFile> one(1);
            one[0].tapeDate = device.getMediaInfo()->getTapeDate();
            one[0].tapeTime = device.getMediaInfo()->getTapeTime();
            one[0].fileName = fileNamePart(RWCString(path)).str();
            return openList(&device, &one);
        }
        const std::vector<FoundSetFile> sets = findDiskSets(device);
        if (!sets.empty())
            return openList(&device, &sets);
        MessageBox(hwnd(), loadText(129), kStowbySection, MB_ICONEXCLAMATION | MB_OK);
        // Selects the whole text and moves the focus there, so that the user can type a new path
        // over it.
        SendMessage(item(kPathEdit), EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
        SetFocus(item(kPathEdit));
        return false;
    }
    // The cast gives null both when nothing is selected and when the device is not a disk.
    auto* disk = dynamic_cast<DiskDevice*>(diskBox_->getSelectedDevice());
    if (disk == nullptr)
        return false;
    const std::vector<FoundSetFile> sets = findDiskSets(*disk);
    return !sets.empty() && openList(disk, &sets);
}

void BackupSearchDlg::browse()
{
    // The choice moves to the path even if the file dialog is then cancelled; the edit field
    // changes only when a file was picked.
    CheckRadioButton(hwnd(), kTapeRadio, kPathRadio, kPathRadio);
    char file[DiskDevice::kPathSize] = {};
    OPENFILENAME open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = hwnd();
    // Pairs of label and pattern, each ended by a null. The list needs one more null at its end,
    // which the string literal adds by itself.
    open.lpstrFilter = "TavikSCSI Backups (*.001)\0*.001\0All Files (*.*)\0*.*\0";
    open.lpstrFile = file;
    open.nMaxFile = sizeof file;
    open.lpstrTitle = kStowbySection;
    if (GetOpenFileName(&open))
        SetWindowText(item(kPathEdit), file);
}

int BackupSearchDlg::command(zCommandEvt* event)
{
    switch (event->cmd()) {
    case IDOK:
        if (find()) {
            foundList_ = true;
            endModal(IDOK);
        }
        return 1;
    case kBrowse:
        browse();
        return 1;
    case IDCANCEL:
        endModal(IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

BackupListDlg::BackupListDlg(BackupDevice* device, CatalogDirectory* catalogs, DeviceList* devices,
                             const std::vector<FoundSetFile>* found, zWindow* parent)
    : zDorvexDialog(parent, zResId(2500)), devices_(devices), device_(device), catalogs_(catalogs), found_(found)
{
    // The list box receives a pointer to filter_, not a copy, so the member is filled first and
    // has to live as long as setList_.
    if (found_ != nullptr)
        for (const FoundSetFile& set : *found_)
            filter_.push_back(FoundDiskSet{set.tapeDate, set.tapeTime});
    setList_ = new SetListBox(this, kSetList, catalogs, device, found_ != nullptr ? &filter_ : nullptr);
    setList_->fill(device, false);
    centerDialog();
}

BackupListDlg::~BackupListDlg()
{
    delete setList_;
}

void BackupListDlg::rebuild()
{
    RebuildOperation operation(catalogs_, 0);
    ReportStream nowhere;
    // The progress dialog works with the operation and the stream by pointer, so both are declared
    // before it and outlive it.
    ProgressDlg dialog(&operation, nullptr, device_, nullptr, &nowhere, this);
    setWindowTextId(dialog.hwnd(), 18);
    dialog.modal();
}

// A tape is rebuilt in one pass. For disks the device is pointed at each found file in turn, and a
// set whose medium is not made ready is left out while the others go on.
void BackupListDlg::scanMedia()
{
    if (found_ == nullptr) {
        rebuild();
    } else {
        MessageBeep(0);
        auto* disk = dynamic_cast<DiskDevice*>(device_);
        if (disk != nullptr) {
            const std::string original = disk->getPath();
            std::string folder = original;
            // The same cut as in findDiskSets, because the found names carry no folder.
            if (folder.size() > 4 && folder.compare(folder.size() - 4, 4, ".001") == 0)
                folder = folder.substr(0, folder.rfind('\\') + 1);
            folder = addTrailingBackslash(folder);
            for (const FoundSetFile& set : *found_) {
                disk->setPath((folder + set.fileName).c_str());
                DiskSetRequest request(this, disk);
                if (request.getResult() == MediaRequest::kReady)
                    rebuild();
            }
            disk->setPath(original.c_str());
        }
    }
    // Reading the folder again replaces every catalog object: the main window lets go of its own first.
    if (FileManFrame::mainFrame() != nullptr)
        FileManFrame::mainFrame()->releaseSets();
    setList_->clear();
    setList_->fill(device_, true);
    // Judged by what the list shows after the refill, not by the results of the single rebuilds.
    catalogsChanged_ = setList_->count() > 0;
}

int BackupListDlg::command(zCommandEvt* event)
{
    switch (event->cmd()) {
    case IDOK:
        ok_ = true;
        // Stored before the dialog ends, because openList asks for it only after modal has
        // returned.
        selected_ = setList_->getSelectedSet();
        endModal(IDOK);
        return 1;
    case IDCANCEL:
        endModal(IDCANCEL);
        return 1;
    case kInfoButton:
        // Without a selected set the button does nothing.
        if (CatalogFile* set = setList_->getSelectedSet()) {
            BackupInfoDlg info(set, devices_, this);
            info.run();
        }
        return 1;
    case kScanButton:
        scanMedia();
        return 1;
    default:
        return 0;
    }
}
