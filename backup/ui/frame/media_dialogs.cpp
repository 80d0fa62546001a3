/*
 * Asks the user for a disk or for leave to replace a file, and keeps the answer for the caller.
 * Both dialogs fill in their texts in the constructor and finish in command(), which closes them
 * on the buttons it knows and returns 0 for other commands. The media prompt also changes the
 * device: OK gives a disk device a new path.
 */
#include "backup/ui/frame/media_dialogs.h"

#include <cstdio>

#include "backup/engine/backup_device.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/dos_date_text.h"
#include "backup/engine/file_node.h"
#include "backup/engine/operation.h"
#include "backup/engine/set_records.h"
#include "backup/ui/texts.h"
#include "platform/dos/text_case.h"

namespace {

constexpr int kPromptText = 2601;
constexpr int kPathEdit = 123;
constexpr int kBrowse = 2603;
constexpr int kExisting = 1704;
constexpr int kBackedUp = 1703;

std::string bytesText()
{
    const char* text = loadText(48);
    return text != nullptr ? text : "";
}

}  // namespace

MediaPromptDlg::MediaPromptDlg(const char* setName, uint32_t volume, BackupDevice* device, bool newDisk, zWindow* parent)
    : zDorvexDialog(parent, zResId(2600)), newDisk_(newDisk), device_(device)
{
    auto* disk = dynamic_cast<DiskDevice*>(device);
    const std::string path = disk != nullptr ? disk->getPath() : std::string();
    const RWCString directory = directoryPart(RWCString(path));
    setFileName_ = fileNamePart(RWCString(path)).str();
    DeviceIdentity identity;
    if (device != nullptr)
        device->getIdentity(&identity);
    const bool named = setName != nullptr && *setName != '\0';
    // A new disk gets text 126. Otherwise a drive kind other than 2 gets 128, and kind 2 gets 127
    // with a set name or 138 without.
    uint16_t number = 126;
    if (!newDisk)
        number = identity.getDriveKind() != 2 ? 128 : named ? 127 : 138;
    char volumeText[16];
    std::snprintf(volumeText, sizeof volumeText, "%ld", static_cast<long>(volume));
    RWCString text;
    loadTextString(number, text);
    fillPlaceholders(text, volumeText, named ? setName : "", directory, path.c_str(), nullptr, nullptr);
    SetWindowText(item(kPromptText), text);
    SetWindowText(item(kPathEdit), directory);
    // The directory can be edited only for an existing disk of a named set. The hidden field still
    // holds its text, so OK reads the old directory back from it.
    if (newDisk || !named)
        ShowWindow(item(kPathEdit), SW_HIDE);
    EnableWindow(item(kBrowse), FALSE);
    centerDialog();
}

int MediaPromptDlg::command(zCommandEvt* event)
{
    if (event->cmd() == IDOK) {
        confirmed_ = true;
        if (auto* disk = dynamic_cast<DiskDevice*>(device_)) {
            char typed[DiskDevice::kPathSize] = {};
            GetWindowText(item(kPathEdit), typed, sizeof typed);
            // Only the directory comes from the user: with "A.QIC" kept, typing "D:\SETS" gives
            // "D:\SETS\A.QIC".
            std::string path = addTrailingBackslash(typed) + setFileName_;
            disk->setPath(path.c_str());
        }
        endModal(IDOK);
        return 1;
    }
    if (event->cmd() == IDCANCEL) {
        endModal(IDCANCEL);
        return 1;
    }
    return 0;
}

ConfirmReplaceDlg::ConfirmReplaceDlg(FileNode* node, const OperationStatus* status, zWindow* parent)
    : zDorvexDialog(parent, zResId(1700))
{
    answer_ = IDCANCEL;
    const FileRecordData& existing = status->text;
    char line[400];
    std::snprintf(line, sizeof line, "%s\n%ld %s  %s %s", dos::upperCase(existing.getName()).c_str(),
                  static_cast<long>(existing.getSize()), bytesText().c_str(), formatDosDate(existing.getDate(), true).c_str(),
                  formatDosTime(existing.getTime()).c_str());
    SetWindowText(item(kExisting), line);
    // Without a node the second file's text stays as the dialog resource has it.
    if (node != nullptr) {
        std::snprintf(line, sizeof line, "%s\n%ld %s  %s  %s", dos::upperCase(node->getFullPath()).c_str(),
                      static_cast<long>(node->getSize()), bytesText().c_str(), formatDosDate(node->getDate(), true).c_str(),
                      formatDosTime(node->getTime()).c_str());
        SetWindowText(item(kBackedUp), line);
    }
    centerDialog();
}

int ConfirmReplaceDlg::command(zCommandEvt* event)
{
    switch (event->cmd()) {
    case IDYES:
    case IDNO:
    case kYesToAll:
    case kNoToAll:
    case IDCANCEL:
    case IDOK:
        // IDOK is not one of the answers callers expect, so it counts as a cancel and does not
        // replace the file. The two "to all" answers go out unchanged; nothing here remembers them
        // for the next file.
        answer_ = event->cmd() == IDOK ? IDCANCEL : static_cast<int>(event->cmd());
        endModal(answer_);
        return 1;
    default:
        return 0;
    }
}
