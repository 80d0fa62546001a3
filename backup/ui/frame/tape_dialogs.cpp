/*
 * Runs three modal dialogs built around the same kind of device box, which lists the drives and
 * holds the current choice. Each constructor creates the box and each destructor deletes it, so a
 * device read through the box must be fetched while the dialog object lives. OK and Cancel arrive
 * in the command handlers, which store the result before they end the modal loop. Formatting and
 * rewinding run inside the OK handler, except in the request form, where the caller formats with
 * the values the dialog kept.
 */
#include "backup/ui/frame/tape_dialogs.h"

#include "backup/engine/catalog_file.h"
#include "backup/engine/tape_device.h"
#include "backup/engine/tape_record_format.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/frame/media_request.h"
#include "backup/ui/frame/stowby_settings.h"
#include "backup/ui/texts.h"

namespace {

constexpr int kDeviceBox = 2007;
constexpr int kEccBox = 2005;
constexpr int kNameEdit = 2003;
constexpr int kCommentEdit = 2004;
constexpr int kExplanation = 2201;
constexpr uint8_t kTapesOnly = 6;
constexpr int32_t kEccCapable = 8;

std::string itemText(HWND control)
{
    // Large enough for the longest field, the comment, which is limited to 255 characters; a
    // longer text would be cut to 299.
    char text[300] = {};
    GetWindowText(control, text, sizeof text);
    return text;
}

}  // namespace

FormatTapeDlg::FormatTapeDlg(bool requestForm, DeviceList* devices, BackupDevice* device, zWindow* parent)
    : zDorvexDialog(parent, zResId(2000)), requestForm_(requestForm), devices_(devices)
{
    deviceBox_ = new DeviceComboBox(kTapesOnly, devices, device, this, kDeviceBox);
    // In the request form the drive is already settled, so the box only shows it.
    if (requestForm_)
        EnableWindow(item(kDeviceBox), FALSE);
    SendMessage(item(kNameEdit), EM_LIMITTEXT, 19, 0);
    SendMessage(item(kCommentEdit), EM_LIMITTEXT, 255, 0);
    // Needs the device box made above, because it reads the selected device from it.
    showEccBox();
    centerDialog();
    SetFocus(item(kNameEdit));
}

FormatTapeDlg::~FormatTapeDlg()
{
    delete deviceBox_;
}

BackupDevice* FormatTapeDlg::getDevice() const
{
    return deviceBox_->getSelectedDevice();
}

bool FormatTapeDlg::isEccShown() const
{
    return eccShown_;
}

void FormatTapeDlg::showEccBox()
{
    const auto* tape = dynamic_cast<TapeDevice*>(getDevice());
    // A mask of -1 has every bit set and would pass the bit test, so it is ruled out first. A mask
    // of 12 contains bit 8 and shows the box; a mask of 4 does not.
    const bool capable = tape != nullptr && tape->getTableMask() != -1 && (tape->getTableMask() & kEccCapable) != 0;
    eccShown_ = capable;
    ShowWindow(item(kEccBox), capable ? SW_SHOW : SW_HIDE);
}

uint16_t FormatTapeDlg::getEccFlag() const
{
    return eccFlag_;
}

bool FormatTapeDlg::format()
{
    // The cast gives null both for no selection and for a device that is not a tape, and nothing
    // is formatted then.
    auto* tape = dynamic_cast<TapeDevice*>(getDevice());
    if (tape == nullptr)
        return false;
    zHourGlass hourglass;
    // The tape receives its new record format before the request that uses the tape is made.
    tape->setFormat(std::make_unique<TapeRecordFormat>());
    FormatRequest request(this, tape, nullptr, name_, comment_, getEccFlag());
    return request.getResult() == MediaRequest::kReady;
}

int FormatTapeDlg::command(zCommandEvt* event)
{
    switch (event->cmd()) {
    case kDeviceBox:
        // The notification code is in the high word of the second parameter; only a changed
        // selection can alter whether the box is shown.
        if (HIWORD(static_cast<uint32_t>(event->parm2())) == CBN_SELCHANGE)
            showEccBox();
        return 0;
    case IDOK:
        name_ = itemText(item(kNameEdit));
        comment_ = itemText(item(kCommentEdit));
        // A tape must have a name: the dialog stays open and puts the focus back on the field.
        if (name_.empty()) {
            MessageBox(hwnd(), loadText(147), kStowbySection, MB_ICONEXCLAMATION | MB_OK);
            SetFocus(item(kNameEdit));
            return 1;
        }
        confirmed_ = true;
        // The shown state is tested too, so a check mark left on a box that was hidden by a change
        // of drive counts as 0.
        eccFlag_ = eccShown_ && IsDlgButtonChecked(hwnd(), kEccBox) ? 1 : 0;
        // When the format does not succeed the dialog stays open, with the entered texts still in
        // place.
        if (!requestForm_ && !format())
            return 1;
        endModal(IDOK);
        return 1;
    case IDCANCEL:
        endModal(IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

RewindTapeDlg::RewindTapeDlg(DeviceList* devices, BackupDevice* device, zWindow* parent)
    : zDorvexDialog(parent, zResId(2100)), devices_(devices), chosen_(device)
{
    deviceBox_ = new DeviceComboBox(kTapesOnly, devices, device, this, kDeviceBox);
    centerDialog();
}

RewindTapeDlg::~RewindTapeDlg()
{
    delete deviceBox_;
}

int RewindTapeDlg::command(zCommandEvt* event)
{
    if (event->cmd() == IDOK) {
        // Stored in a member, so getDevice needs no device box; after Cancel it still returns the
        // device given to the constructor.
        chosen_ = deviceBox_->getSelectedDevice();
        if (auto* tape = dynamic_cast<TapeDevice*>(chosen_)) {
            zHourGlass hourglass;
            tape->rewind(1);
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

FindTapeDriveDlg::FindTapeDriveDlg(CatalogFile* catalog, DeviceList* devices, zWindow* parent)
    : zDorvexDialog(parent, zResId(2200)), devices_(devices), catalog_(catalog)
{
    RWCString text;
    loadTextString(119, text);
    // Without a catalog the placeholder is filled with an empty name.
    const std::string setName = catalog != nullptr ? catalog->getSetName() : std::string();
    fillPlaceholders(text, setName.c_str());
    SetWindowText(item(kExplanation), text);
    deviceBox_ = new DeviceComboBox(kTapesOnly, devices, nullptr, this, kDeviceBox);
    centerDialog();
}

FindTapeDriveDlg::~FindTapeDriveDlg()
{
    delete deviceBox_;
}

BackupDevice* FindTapeDriveDlg::getDevice() const
{
    return confirmed_ ? deviceBox_->getSelectedDevice() : nullptr;
}

int FindTapeDriveDlg::command(zCommandEvt* event)
{
    if (event->cmd() == IDOK) {
        confirmed_ = true;
        endModal(IDOK);
        return 1;
    }
    if (event->cmd() == IDCANCEL) {
        endModal(IDCANCEL);
        return 1;
    }
    return 0;
}
