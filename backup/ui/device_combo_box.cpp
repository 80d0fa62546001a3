/*
 * Fills an owner-drawn combo box with up to two fixed entries followed by the devices that pass
 * the kind flags, and reports which one is selected. Each item's data is a handle to its device,
 * or 0 for a fixed entry, and drawing and selection both turn it back through deviceOf(). Fixed
 * entries are told apart by position alone, so fill(), the two selection tests and onDrawItem()
 * must agree on their order. Both constructors run init() before fill().
 */
#include "backup/ui/device_combo_box.h"

#include <cctype>
#include <string>

#include "backup/engine/backup_device.h"
#include "backup/engine/device_list.h"
#include "backup/engine/set_records.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/pane_host.h"
#include "backup/ui/texts.h"
#include "platform/dos/far_pointers.h"

namespace {

constexpr uint16_t tDosPath = 51;
constexpr uint16_t tOriginalLocation = 52;
constexpr int kDiskImage = 6;
constexpr int kTapeImage = 8;

BackupDevice* deviceOf(DWORD value)
{
    return static_cast<BackupDevice*>(dos::farPointers().object(value));
}

bool isTape(BackupDevice* device) { return device->getType() == SetInfoRecord::kDeviceTape; }

}  // namespace

DeviceComboBox::DeviceComboBox(uint8_t kinds_, DeviceList* devices_, BackupDevice* select, zDialogFrame* dialog, int id)
    : zOwnerComboBox(0, dialog, id), kinds(kinds_), inDialog(true), devices(devices_), font(createPaneFont(10, true))
{
    init();
    fill(select);
}

DeviceComboBox::DeviceComboBox(uint8_t kinds_, DeviceList* devices_, BackupDevice* select, zWindow* parent,
                               zSizer* sizer, int id)
    : zOwnerComboBox(0, parent, sizer, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "", id), kinds(kinds_), inDialog(false),
      devices(devices_), font(createPaneFont(10, true))
{
    init();
    fill(select);
}

DeviceComboBox::~DeviceComboBox()
{
    // The control must let go of the font before it is deleted, because it still exists at this
    // point.
    send(WM_SETFONT, 0, 0);
    DeleteObject(font);
}

void DeviceComboBox::init()
{
    icons = std::make_unique<ImageStrip>("BMP_NEW_DRIVES", true);
    send(WM_SETFONT, font, 0);
    // A row is at least 16 pixels high so that the icon fits even with a small font.
    const int height = std::max(fontTextHeight(font), 16);
    send(CB_SETITEMHEIGHT, 0, height);
    // Index -1 addresses the selection field, while index 0 above sets the rows of the dropped
    // list.
    send(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
}

// Decides whether a device gets an entry. With both tape flags set, no device would pass.
bool DeviceComboBox::listed(BackupDevice* device)
{
    DeviceIdentity identity;
    device->getIdentity(&identity);
    const bool tape = isTape(device);
    if ((kinds & kTapeDevicesOnly) && !tape) return false;
    if ((kinds & kNoTapeDevices) && tape) return false;
    if (identity.getDeviceType() != 2 && identity.getDriveKind() != 2) return false;
    // The cast relies on the tape test before it. A tape device whose table mask is -1 is left
    // out.
    if (tape && static_cast<TapeDevice*>(device)->getTableMask() == -1) return false;
    return true;
}

void DeviceComboBox::fill(BackupDevice* select)
{
    // Redrawing is off during the rebuild, so the user does not see the list emptied and refilled
    // row by row.
    send(WM_SETREDRAW, FALSE);
    clear();
    // The order matters: the original location is item 0 if present, which moves the DOS path to
    // item 1.
    if (kinds & kOriginalLocationFirst) add(0);
    if (!(kinds & kNoDosPath)) add(0);
    int chosen = -1, firstTape = -1;
    if (devices)
        for (BackupDevice* d = devices->first(); d; d = devices->next()) {
            if (!listed(d)) continue;
            const int index = add(dos::farPointers().handleOf(d));
            if (d == select) chosen = index;
            if (firstTape < 0 && isTape(d)) firstTape = index;
        }
    // The first tape is chosen only if the caller asked for no particular device. With select
    // null, the flag set and the first tape at index 2, item 2 is chosen; a given device that is
    // not listed falls back to item 0.
    if (chosen < 0) chosen = !select && (kinds & kSelectFirstTape) && firstTape >= 0 ? firstTape : 0;
    if (count() > 0) send(CB_SETCURSEL, static_cast<WPARAM>(chosen));
    send(WM_SETREDRAW, TRUE);
    invalidate();
}

BackupDevice* DeviceComboBox::getSelectedDevice()
{
    const int index = zComboBoxBase::selection();
    return index < 0 ? nullptr : deviceOf(item(index));
}

bool DeviceComboBox::isDosPathSelected()
{
    if (kinds & kNoDosPath) return false;
    // Mirrors the order in which fill() adds the fixed entries.
    return zComboBoxBase::selection() == ((kinds & kOriginalLocationFirst) ? 1 : 0);
}

bool DeviceComboBox::isOriginalLocationSelected()
{
    return (kinds & kOriginalLocationFirst) && zComboBoxBase::selection() == 0;
}

int DeviceComboBox::onMeasureItem(zEvent* e)
{
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(e->parm2());
    m->itemWidth = static_cast<UINT>(clientRect().width() / 2);
    m->itemHeight = static_cast<UINT>(std::max(fontTextHeight(font), 16));
    return 1;
}

int DeviceComboBox::onDrawItem(zEvent* e)
{
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(e->parm2());
    // An item number of -1 means there is no row to draw, as with an empty list.
    if (!d || static_cast<int16_t>(d->itemID) < 0) return 1;
    const HDC dc = d->hDC;
    SelectObject(dc, font);
    ItemLook look = itemLook(*d, true);
    look.framed = false;
    const HBRUSH back = CreateSolidBrush(look.back);
    FillRect(dc, &d->rcItem, back);
    DeleteObject(back);
    SetTextColor(dc, look.text);
    SetBkMode(dc, TRANSPARENT);
    std::string text;
    BackupDevice* device = deviceOf(d->itemData);
    if (device) {
        device->getLabel(&text);
        if (!isTape(device))
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Centres the 16-pixel icon: a row from 40 to 60 has its middle at 50, so the icon starts
        // at 42.
        const int top = (d->rcItem.top + d->rcItem.bottom) / 2 - 8;
        icons->draw(dc, d->rcItem.left + 2, top, isTape(device) ? kTapeImage : kDiskImage, look.highlighted);
    } else {
        // Both fixed entries carry 0 as their data, so only the row number tells them apart.
        const bool original = (kinds & kOriginalLocationFirst) && d->itemID == 0;
        const char* fixed = loadText(original ? tOriginalLocation : tDosPath);
        text = fixed ? fixed : "";
    }
    const int textTop = (d->rcItem.top + d->rcItem.bottom - fontTextHeight(font)) / 2;
    TextOut(dc, d->rcItem.left + 20, textTop, text.c_str(), static_cast<int>(text.size()));
    endItem(dc, d->rcItem, look);
    return 1;
}

// In a dialog, messages go straight to the base class. As a pane's child the box offers them to
// stepFocusOnTab() first, and a Tab key press does not reach the base class whatever the result.
int DeviceComboBox::dispatch(zEvent* e)
{
    if (!inDialog && e->msg() == WM_KEYDOWN && e->parm1() == VK_TAB) {
        MessageBeep(0);
        return stepFocusOnTab(this, e) ? 1 : 0;
    }
    if (!inDialog && stepFocusOnTab(this, e)) return 1;
    return zOwnerComboBox::dispatch(e);
}
