/*
 * Three modal dialogs that hold the user's choice in their own fields until the caller reads it
 * after modal(). In the two address dialogs a click stores the id or LUN at once, so the caller
 * must ask isAccepted() before using them. There initialize() has to run before modal(), because
 * the constructors check no buttons. The mount dialog stores its fields only when Set finds all
 * three numbers valid.
 */
#include "tools/optical/address_dialogs.h"

#include <cstdio>

#include "tools/app_strings.h"

namespace {

constexpr int kFirstIdButton = 100;
constexpr int kFirstLunButton = 108;
constexpr int kSetButton = 116;
constexpr int kCancelButton = 117;
constexpr int kHostBox = 118;
constexpr uint8_t kHighestAddress = 7;
constexpr uint16_t kHostText = 11045;   // "ASPI Host %d"

constexpr int kStartEdit = 100;
constexpr int kAreaEdit = 101;
constexpr int kToleranceEdit = 102;
constexpr int kMountSet = 103;
constexpr int kMountCancel = 104;

// Each of the eight buttons is set or cleared, so no earlier check remains: first 108 with value 3
// checks item 111 and clears the others.
void checkOne(zDialogFrame& dialog, int first, uint8_t value)
{
    for (int i = 0; i <= kHighestAddress; ++i)
        CheckDlgButton(dialog.hwnd(), first + i, i == value ? 1 : 0);
}

}  // namespace

ChgDevDialog::ChgDevDialog(zWindow* parent, zResId id, uint8_t targetId, uint8_t lun)
    : zDorvexDialog(parent, id), targetId(targetId), lun(lun)
{
    centerDialog();
}

ChgDevDialog::~ChgDevDialog() = default;

void ChgDevDialog::initialize()
{
    checkOne(*this, kFirstIdButton, targetId);
    checkOne(*this, kFirstLunButton, lun);
}

void ChgDevDialog::accept() { accepted = 1; }

int ChgDevDialog::command(zCommandEvt* event)
{
    const int id = static_cast<int>(event->cmd());
    if (id >= kFirstIdButton && id < kFirstIdButton + 8) {
        targetId = static_cast<uint8_t>(id - kFirstIdButton);
        return 1;
    }
    // Items 108 to 115 stand for LUN 0 to 7, so item 110 gives LUN 2.
    if (id >= kFirstLunButton && id < kFirstLunButton + 8) {
        lun = static_cast<uint8_t>(id - kFirstLunButton);
        return 1;
    }
    if (id == kSetButton) {
        // Runs before endModal(), so ChgScsiDialog reads its combo box before the dialog is ended.
        accept();
        endModal(kSetButton);
        return 1;
    }
    if (id == kCancelButton) {
        accepted = 0;
        endModal(kCancelButton);
        return 1;
    }
    return zDorvexDialog::command(event);
}

ChgScsiDialog::ChgScsiDialog(zWindow* parent, zResId id, uint8_t host, uint8_t targetId, uint8_t lun,
                             uint8_t numberOfHostAdapters)
    : ChgDevDialog(parent, id, targetId, lun), hosts_(std::make_unique<zComboBoxBase>(this, kHostBox))
{
    hostAdapter = host;
    this->numberOfHostAdapters = numberOfHostAdapters;
}

ChgScsiDialog::~ChgScsiDialog() = default;

void ChgScsiDialog::initialize()
{
    ChgDevDialog::initialize();
    hosts_->clear();
    // accept() takes the list index as the host number, so the entries must stay in this order,
    // starting at 0.
    for (int i = 0; i < numberOfHostAdapters; ++i)
        hosts_->send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(appFormat(kHostText, i).c_str()));
    hosts_->send(CB_SETCURSEL, hostAdapter);
}

void ChgScsiDialog::accept()
{
    ChgDevDialog::accept();
    const int chosen = hosts_->selection();
    // With no entry selected the index is negative, and the host given to the constructor stays.
    if (chosen >= 0)
        hostAdapter = static_cast<uint8_t>(chosen);
}

MountDlg::MountDlg(zWindow* parent, zResId id, uint32_t startingSector, uint16_t formatArea, uint16_t tolerance)
    : zDorvexDialog(parent, id),
      startingSector(startingSector),
      formatArea(formatArea),
      tolerance(tolerance),
      startEdit_(std::make_unique<zNumEdit>(this, kStartEdit, 0L, 0xFFFFFFFFL)),
      areaEdit_(std::make_unique<zNumEdit>(this, kAreaEdit, 0L, 0xFFFFL)),
      toleranceEdit_(std::make_unique<zNumEdit>(this, kToleranceEdit, 0L, 0xFFFFL))
{
    // A long has 32 bits on Windows, so a sector from 0x80000000 up goes through as a negative
    // number, 0xFFFFFFFF as -1; the cast back to uint32_t in command() restores it.
    startEdit_->setValue(static_cast<long>(startingSector));
    areaEdit_->setValue(formatArea);
    toleranceEdit_->setValue(tolerance);
    centerDialog();
}

MountDlg::~MountDlg() = default;

// A field that is no number of its width keeps the dialog open, so nothing is cut to fit.
int MountDlg::command(zCommandEvt* event)
{
    if (event->cmd() == kMountSet) {
        long start = 0, area = 0, limit = 0;
        // All three fields are read into locals first, so a bad tolerance leaves the stored sector
        // and area unchanged. The first bad field gets the focus.
        for (auto [edit, value] : {std::pair{startEdit_.get(), &start}, std::pair{areaEdit_.get(), &area},
                                   std::pair{toleranceEdit_.get(), &limit}})
            if (!edit->value(*value)) {
                MessageBeep(0);
                SetFocus(edit->hwnd());
                return 1;
            }
        startingSector = static_cast<uint32_t>(start);
        formatArea = static_cast<uint16_t>(area);
        tolerance = static_cast<uint16_t>(limit);
        cancelled = 0;
        endModal(kMountSet);
        return 1;
    }
    if (event->cmd() == kMountCancel) {
        cancelled = 1;
        endModal(kMountCancel);
        return 1;
    }
    return zDorvexDialog::command(event);
}
