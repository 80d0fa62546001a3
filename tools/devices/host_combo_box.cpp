/*
 * Offers the ASPI host adapters in an owner-drawn drop-down list. The constructor creates one
 * AppHost per adapter and adds a far-pointer handle for it as the item's value; hostAt and
 * onDrawItem turn that value back into the object. The combo box owns the hosts, and the handles
 * have to be given up before the hosts are destroyed.
 */
#include "tools/devices/host_combo_box.h"

#include <cstring>

#include "aspi.h"
#include "platform/dos/far_pointers.h"
#include "tools/app_strings.h"
#include "tools/devices/app_host.h"

namespace {

constexpr uint16_t kHostFormat = 11045;
// Without CBS_HASSTRINGS, Windows keeps the added value itself as item data and not a string,
// which the handles depend on.
constexpr ulong kStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE;

}  // namespace

HostComboBox::HostComboBox(zDialogFrame* dialog, zSizer* sizer, int id)
    : zOwnerComboBox(0, dialog, sizer, kStyle, "", id),
      selectedBrush_(std::make_unique<zBrush>(zColor(128, 128, 128))),
      normalBrush_(std::make_unique<zBrush>(zColor(255, 255, 255)))
{
    const AspiManager manager;
    // With no ASPI manager the list stays empty, and neither the selection nor show() is reached.
    if (AspiManager::ScsiManager::_aspiInstalled == 0)
        return;
    for (uint8_t n = 0; n < AspiManager::_numberOfHostAdapters; ++n) {
        hosts_.push_back(std::make_unique<AppHost>(n));
        add(dos::farPointers().handleOf(hosts_.back().get()));
    }
    selectionIndex(0);
    show();
}

HostComboBox::~HostComboBox()
{
    // The destructor body runs before hosts_ is destroyed, so each handle is dropped while its
    // object still exists.
    for (const auto& host : hosts_)
        dos::farPointers().forget(host.get());
}

AppHost* HostComboBox::hostAt(int index)
{
    // Windows reports "no selection" as -1, which gives a null host here.
    if (index < 0)
        return nullptr;
    return static_cast<AppHost*>(dos::farPointers().object(item(index)));
}

int HostComboBox::onMeasureItem(zEvent* event)
{
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(event->parm2());
    measure->itemWidth = static_cast<UINT>(GetSystemMetrics(SM_CXICON));
    // Leaves two pixels above and below the icon: a 32-pixel icon gives a height of 36.
    measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYICON) + 4);
    return 1;
}

int HostComboBox::onDrawItem(zEvent* event)
{
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(event->parm2());
    AppHost* host = static_cast<AppHost*>(dos::farPointers().object(item->itemData));
    const HDC dc = item->hDC;
    const HFONT font = CreateFont(11, 5, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT& r = item->rcItem;
    const HBRUSH fill = static_cast<HBRUSH>(((item->itemState & ODS_SELECTED) ? selectedBrush_ : normalBrush_)->handle());
    // The focus frame is black; drawn in the fill colour it takes the frame away again.
    const HBRUSH frame = (item->itemState & ODS_FOCUS) ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : fill;
    // When just the focus changes, the contents stay and only the frame below is drawn again.
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
        FillRect(dc, &r, fill);
        if (host != nullptr) {
            const HICON icon = LoadIcon(zApp::resourceInstance(), MAKEINTRESOURCE(eIconHostAdapter));
            const int iconHeight = GetSystemMetrics(SM_CYICON);
            DrawIcon(dc, r.left + 4, r.top + (r.bottom - r.top - iconHeight) / 2, icon);
            drawName(item, host);
        }
    }
    FrameRect(dc, &r, frame);
    // The font must be out of the device context before it is deleted, and a new one is created
    // for each draw.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return 1;
}

void HostComboBox::drawName(DRAWITEMSTRUCT* item, AppHost* host)
{
    const HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    // Four pixels on either side of the icon: with a 32-pixel icon the text starts 40 pixels in.
    const int x = r.left + GetSystemMetrics(SM_CXICON) + 8;
    const std::string title = appFormat(kHostFormat, host->getAspiHostAdapterNumber());
    char name[eAppTextSize] = {};
    host->getScsiDeviceName(name);
    SIZE titleSize{}, nameSize{};
    GetTextExtentPoint(dc, title.c_str(), static_cast<int>(title.size()), &titleSize);
    GetTextExtentPoint(dc, name, static_cast<int>(strlen(name)), &nameSize);
    const int height = r.bottom - r.top;
    const int both = titleSize.cy + nameSize.cy;
    SetBkMode(dc, TRANSPARENT);
    // Two lines are drawn if they fit, the name above the title. With a height of 36 and lines of
    // 11, the margin is (36 - 22 - 1) / 2 = 6, so the name starts at 6 and the title at 19.
    // Otherwise the title stands alone, centred.
    if (both < height) {
        TextOut(dc, x, r.top + (height - both - 1) / 2, name, static_cast<int>(strlen(name)));
        TextOut(dc, x, r.bottom - (height - both - 1) / 2 - titleSize.cy, title.c_str(), static_cast<int>(title.size()));
    } else {
        TextOut(dc, x, r.top + (height - titleSize.cy) / 2, title.c_str(), static_cast<int>(title.size()));
    }
}
