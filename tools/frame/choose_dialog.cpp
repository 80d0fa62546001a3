/*
 * Lets the user pick one entry of the device list from an owner-drawn list box. ChooseDlg is
 * filled with add(), preset with select() and then run; clicks turn the current line back into a
 * device pointer, and the caller reads getSelection() once the dialog has ended. The lines hold
 * far-pointer handles in place of pointers, so deviceAt() and onDrawItem() look the handle up
 * before they use a device.
 */
#include "tools/frame/choose_dialog.h"

#include <string>

#include "platform/dos/far_pointers.h"
#include "tools/app_device.h"
#include "tools/app_strings.h"

namespace {

constexpr int kListItem = 100;
constexpr int kOkItem = 101;
constexpr int kCancelItem = 102;
constexpr uint16_t kAddressFormat = 11125;   // "Host %d, Id %d, Lun %d"

int textHeight(HDC dc)
{
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return tm.tmHeight;
}

}  // namespace

ChooseListBox::ChooseListBox(zDialogFrame* dialog, int id)
    : zOwnerListBox(0, dialog, id), normal_(CreateSolidBrush(RGB(255, 255, 255))),
      selected_(CreateSolidBrush(RGB(128, 128, 128)))
{
}

// The entries keep their handles: they live until the program ends.
ChooseListBox::~ChooseListBox()
{
    DeleteObject(normal_);
    DeleteObject(selected_);
}

// A negative index, which a list box reports when no line is selected, gives null and is not
// passed to item().
AppDevice* ChooseListBox::deviceAt(int index)
{
    return index < 0 ? nullptr : static_cast<AppDevice*>(dos::farPointers().object(item(index)));
}

int ChooseListBox::onMeasureItem(zEvent* event)
{
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(event->parm2());
    if (measure->CtlType != ODT_LISTBOX || measure->CtlID != kListItem) return 1;
    const int baseUnit = LOWORD(GetDialogBaseUnits());
    measure->itemWidth = static_cast<UINT>(clientRect().width() / (baseUnit > 0 ? baseUnit : 1));
    // Leaves 8 pixels above and below the icon, matching the offset of 8 in onDrawItem(): a
    // 32-pixel icon makes a 48-pixel line.
    measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYICON) + 16);
    return 1;
}

int ChooseListBox::onDrawItem(zEvent* event)
{
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(event->parm2());
    if (draw->CtlID != kListItem) return 1;
    const HBRUSH fill = (draw->itemState & ODS_SELECTED) ? selected_ : normal_;
    // A line without the focus gets a frame in its own fill colour, so when the focus leaves,
    // FrameRect() paints over the old black frame.
    const HBRUSH frame =
        (draw->itemState & ODS_FOCUS) ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : fill;
    AppDevice* device = static_cast<AppDevice*>(dos::farPointers().object(draw->itemData));
    if ((draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
        FillRect(draw->hDC, &draw->rcItem, fill);
        if (device != nullptr) {
            const HICON icon = LoadIcon(zApp::resourceInstance(), MAKEINTRESOURCE(device->getIconId()));
            DrawIcon(draw->hDC, draw->rcItem.left + 8, draw->rcItem.top + 8, icon);
            drawName(draw, device);
            drawAddress(draw, device);
        }
        FrameRect(draw->hDC, &draw->rcItem, frame);
    } else if ((draw->itemAction & ODA_FOCUS) != 0) {
        FrameRect(draw->hDC, &draw->rcItem, frame);
    }
    return 1;
}

void ChooseListBox::drawName(DRAWITEMSTRUCT* item, AppDevice* device)
{
    char name[eAppTextSize];
    device->getScsiDeviceName(name);
    const int height = item->rcItem.bottom - item->rcItem.top;
    const int th = textHeight(item->hDC);
    const int old = SetBkMode(item->hDC, TRANSPARENT);
    // The height left over by the text is split in thirds. With a line of 48 pixels and text 13
    // high, (48 - 13) / 3 is 11: the name covers 11 to 24, and drawAddress() puts the address at
    // 24 to 37.
    TextOut(item->hDC, item->rcItem.left + GetSystemMetrics(SM_CXICON) + 16, item->rcItem.top + (height - th) / 3,
            name, lstrlen(name));
    SetBkMode(item->hDC, old);
}

void ChooseListBox::drawAddress(DRAWITEMSTRUCT* item, AppDevice* device)
{
    const std::string address = appFormat(kAddressFormat, device->getAspiHostAdapterNumber(), device->getScsiId(),
                                          device->getScsiLun());
    const int height = item->rcItem.bottom - item->rcItem.top;
    const int th = textHeight(item->hDC);
    const int old = SetBkMode(item->hDC, TRANSPARENT);
    TextOut(item->hDC, item->rcItem.left + GetSystemMetrics(SM_CXICON) + 16,
            item->rcItem.bottom - th - (height - th) / 3, address.c_str(), static_cast<int>(address.size()));
    SetBkMode(item->hDC, old);
}

ChooseDlg::ChooseDlg(zWindow* parent, zResId id) : zDorvexDialog(parent, id)
{
    list_ = std::make_unique<ChooseListBox>(this, kListItem);
    list_->setNotify(this, &ChooseDlg::onSingleClick, LBN_SELCHANGE);
    list_->setNotify(this, &ChooseDlg::onDoubleClick, LBN_DBLCLK);
    centerDialog();
}

ChooseDlg::~ChooseDlg() = default;

void ChooseDlg::add(AppDevice* device) { list_->add(dos::farPointers().handleOf(device)); }

void ChooseDlg::select(AppDevice* device)
{
    // Stored here as well as in the list, so that Ok without a click returns the preset device.
    selection_ = device;
    list_->selection(dos::farPointers().handleOf(device));
}

int ChooseDlg::command(zCommandEvt* event)
{
    if (event->hiParam2() != 0) return 0;
    if (event->cmd() == kOkItem) {
        endOk();
        return 1;
    }
    // Esc and the system menu's Close send IDCANCEL: the same as Cancel.
    if (event->cmd() == kCancelItem || event->cmd() == IDCANCEL) {
        // Drops the preset or clicked device, since the caller tells Cancel from Ok by a null
        // selection.
        selection_ = nullptr;
        endCancel();
        return 1;
    }
    return 0;
}

int ChooseDlg::onSingleClick(zEvent*)
{
    selection_ = list_->deviceAt(list_->zListBoxBase::selection());
    return 1;
}

int ChooseDlg::onDoubleClick(zEvent*)
{
    selection_ = list_->deviceAt(list_->zListBoxBase::selection());
    endOk();
    return 1;
}
