/*
 * Shows the three dialogs of a format and turns the user's choices into block settings or a
 * result. The caller builds each one, fills it with initialize and runs it modally, in that order.
 * FormatSelectDlg writes straight into the block, while the other two look up Kalmex's volume
 * table, fetched by KFINFO when they are built, so the block must be up to date by then. Those two
 * start out as cancelled, and only their main button can clear that.
 */
#include "tools/optical/format_dialogs.h"

#include "tavikdvr.h"
#include "tools/app_strings.h"
#include "tools/devices/field_texts.h"

namespace {

constexpr int kOkButton = 100;
constexpr int kTavikLayout = 112;
constexpr int kDosLayout = 113;
constexpr int kOneFat = 114;
constexpr int kTwoFats = 115;
constexpr int kSmallFat = 116;
constexpr int kLargeFat = 117;
constexpr int kZeroBox = 118;
constexpr int kLowLevelBox = 119;

constexpr int kVolumeBox = 120;
constexpr int kCancelButton = 101;
// Both are 102, since each belongs to a different dialog and is handled by that dialog alone.
constexpr int kSelectButton = 102;
constexpr int kFormatButton = 102;
constexpr uint16_t kVolumesText = 13790;   // "%u volume(s)"

constexpr uint16_t kLargeFatCode = 5;
constexpr uint16_t kSmallFatCode = 3;

void check(zDialogFrame& dialog, int id, bool on) { CheckDlgButton(dialog.hwnd(), id, on ? 1 : 0); }
bool checked(const zDialogFrame& dialog, int id) { return IsDlgButtonChecked(dialog.hwnd(), id) != 0; }

}  // namespace

FormatSelectDlg::FormatSelectDlg(zWindow* parent, zResId id, KFormParams* params) : OpticalDialog(parent, id), params(params)
{
    fields.add(this, {}, {kZeroBox, kLowLevelBox});
    centerDialog();
}

void FormatSelectDlg::initialize()
{
    check(*this, kTavikLayout, params->getDosMediaFormat() == 0);
    check(*this, kDosLayout, params->getDosMediaFormat() == 1);
    check(*this, kOneFat, params->getTwoFats() == 0);
    check(*this, kTwoFats, params->getTwoFats() == 1);
    // Any code other than 5 shows as the small FAT, so exactly one of the two buttons is set.
    check(*this, kSmallFat, params->getFatSizeCode() != kLargeFatCode);
    check(*this, kLargeFat, params->getFatSizeCode() == kLargeFatCode);
    fields.setCheck(kZeroBox, params->getZeroMedia() != 0);
    fields.setCheck(kLowLevelBox, params->getLowLevelFormat() != 0);
}

// The dialog has no Cancel: however it is closed, the controls' state is taken.
int FormatSelectDlg::command(zCommandEvt* event)
{
    if (event->cmd() != kOkButton && event->cmd() != IDCANCEL)
        return OpticalDialog::command(event);
    params->setLowLevelFormat(fields.checkBox(kLowLevelBox)->check() != 0 ? 1 : 0);
    params->setDosMediaFormat(checked(*this, kDosLayout) ? 1 : 0);
    params->setTwoFats(checked(*this, kTwoFats) ? 1 : 0);
    params->setZeroMedia(fields.checkBox(kZeroBox)->check() != 0 ? 1 : 0);
    // With neither button on, the FAT code in the block stays as it was.
    if (checked(*this, kSmallFat))
        params->setFatSizeCode(kSmallFatCode);
    else if (checked(*this, kLargeFat))
        params->setFatSizeCode(kLargeFatCode);
    endModal(kOkButton);
    return 1;
}

FormatVolumeDlg::FormatVolumeDlg(zWindow* parent, zResId id, KFormParams* params)
    : OpticalDialog(parent, id),
      volumes_(std::make_unique<zComboBoxBase>(this, kVolumeBox)),
      params(params),
      table(KFINFO(params))
{
    centerDialog();
}

FormatVolumeDlg::~FormatVolumeDlg() = default;

void FormatVolumeDlg::initialize()
{
    const KFormVolumeTable volumes(table);
    volumes_->clear();
    for (uint16_t i = 0; i < KFormVolumeTable::kEntries; ++i) {
        const uint16_t count = volumes.getVolumeCount(i);
        if (count == 0 || count > params->getNumberOfVolumes())
            break;
        volumes_->send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(appFormat(kVolumesText, unsigned{count}).c_str()));
    }
    volumes_->send(CB_SETCURSEL, 0);
}

uint16_t FormatVolumeDlg::getSelection() const
{
    const int selected = volumes_->selection();
    // No selection gives a negative index, reported as 0 volumes, which command takes as a cancel.
    return selected < 0 ? 0 : KFormVolumeTable(table).getVolumeCount(static_cast<uint16_t>(selected));
}

// Closing the dialog any other way than Select counts as Cancel.
int FormatVolumeDlg::command(zCommandEvt* event)
{
    if (event->cmd() == kSelectButton) {
        cancelled = getSelection() == 0 ? 1 : 0;
        endModal(kSelectButton);
        return 1;
    }
    if (event->cmd() == kCancelButton || event->cmd() == IDCANCEL) {
        cancelled = 1;
        endModal(kCancelButton);
        return 1;
    }
    return OpticalDialog::command(event);
}

FormatConfirmDlg::FormatConfirmDlg(zWindow* parent, zResId id, KFormParams* params, ScsiTavikDrive* drive)
    : OpticalDialog(parent, id, drive), params(params), table(KFINFO(params))
{
    fields.add(this, {103, 104, 105, 106, 107, 108, 109, 111});
    centerDialog();
}

// A table without an entry for the chosen count shows the sizes that need none and leaves
// the volume's own fields empty.
void FormatConfirmDlg::initialize()
{
    uint32_t last = 0, size = 0;
    drive->ioctlReadCapacity(last, size);
    const KFormVolumeTable volumes(table);
    const int entry = volumes.find(params->getNumberOfVolumes());
    // last is the highest sector address, hence the + 1: last 999 and size 512 give 512000 bytes.
    fields.setText(103, withSeparators((last + 1) * size));
    fields.setText(105, withSeparators(params->getNumberOfVolumes()));
    fields.setText(106, withSeparators(size));
    fields.setText(109, withSeparators(params->getFatSizeCode() == kLargeFatCode ? 131072u : 65536u));
    fields.setText(111, withSeparators(params->getTwoFats() != 0 ? 2u : 1u));
    if (entry < 0)
        return;
    const uint16_t e = static_cast<uint16_t>(entry);
    // Sizes build up from the physical sector: with 512 bytes, 4 physical per logical and 8
    // sectors per cluster, a logical sector has 2048 bytes and a cluster 16384.
    const uint32_t logical = size * volumes.getPhysicalPerLogical(e);
    fields.setText(104, withSeparators(volumes.getVolumeSectors(e) * size));
    fields.setText(107, withSeparators(logical));
    fields.setText(108, withSeparators(logical * volumes.getSectorsPerCluster(e)));
}

int FormatConfirmDlg::command(zCommandEvt* event)
{
    if (event->cmd() == kFormatButton) {
        // Format alone clears the flag, so formatDevice goes on only after this button.
        cancelled = 0;
        endModal(kFormatButton);
        return 1;
    }
    if (event->cmd() == kCancelButton || event->cmd() == IDCANCEL) {
        cancelled = 1;
        endModal(kCancelButton);
        return 1;
    }
    return OpticalDialog::command(event);
}
