/*
 * Probes the 64 addresses of one adapter by INQUIRY and paints the answers as icons in an 8 by 8
 * grid. scanScsiLun walks the addresses, scanCellIconId turns an answer into an icon id, and
 * setCell stores the icon and paints it at once; later repaints draw from the stored cells without
 * asking the bus. Cell positions hang on originX_ and originY_, which measure derives from the
 * title bitmaps and the font, so it has to run before cells are drawn or clicks are matched. A
 * double click is mapped back to an address: left opens information, right posts the address to
 * the window above.
 */
#include "tools/devices/scan_pane.h"

#include <cstdio>

#include "aspi.h"
#include "aspisrb.h"
#include "tools/app_strings.h"
#include "tools/devices/aspi_inquire_dialogs.h"
#include "tools/aspi_requests.h"
#include "tools/devices/modeless.h"
#include "tools/devices/scsi_inquire_dialogs.h"
#include "tools/status_text.h"
#include "tools/system_helpers.h"

namespace {

constexpr uint16_t kIdTitleBitmap = 13060;
constexpr uint16_t kLunTitleBitmap = 13061;
// The lun title's bitmap ends at its last letter: the title stands this much left of its
// place and the digits as much right of theirs, so that the two do not touch.
constexpr int kLunTitleGap = 3;
constexpr uint16_t kDeviceIcons = 12000;      // + peripheral type
// Types 0 to 9 take the icon ids 12000 to 12009 by addition, so these single icons must stay clear
// of that range.
constexpr uint16_t kUnknownTypeIcon = 12010;
constexpr uint16_t kAdapterIcon = 12011;
constexpr uint16_t kFixedDiskIcon = 12012;
constexpr uint16_t kEmptyIcon = 12013;
constexpr uint16_t kGraphicsIcon = 12015;
constexpr uint16_t kWarningCaption = 13766;
constexpr uint16_t kAbortQuestion = 13791;
constexpr UINT kSelectByAddress = 10174;
constexpr int kAspiInquiryTemplate = 9004;
constexpr int kScsi1Template = 9002;
constexpr int kScsi2Template = 9003;

const zColor kBackground(192, 192, 192);
const zColor kShadow(128, 128, 128);
const zColor kLight(255, 255, 255);

void line(zDisplay* d, zColor color, int x0, int y0, int x1, int y1)
{
    // The pen lives only for this call, so the display is detached from it before it goes out of
    // scope.
    zPen pen(color);
    d->pen(&pen);
    d->moveTo(x0, y0);
    d->lineTo(x1, y1);
    d->pen(nullptr);
}

void fill(zDisplay* d, const zRect& rect, zColor color)
{
    zBrush brush(color);
    d->fill(rect, &brush);
}

// The host adapter's own SCSI id from its inquiry, or -1 when the inquiry failed.
int adapterId(uint8_t adapter)
{
    AspiHostInquirySrb srb(adapter);
    // Since -1 equals no id from 0 to 7, the scan then treats no column as the adapter's own,
    // while the double click handlers give up.
    return sendAspiRequest(srb) == eSrbDone ? srb.getByte(9) : -1;
}

}  // namespace

uint16_t scanCellIconId(uint8_t srbStatus, uint8_t peripheral, uint8_t removableByte)
{
    // The status comes first because the data bytes mean nothing without a completed request; this
    // also lets the scan reuse one buffer for all addresses.
    if (srbStatus != eSrbDone)
        return kEmptyIcon;
    // The first INQUIRY byte holds the qualifier in its upper three bits and the type in the lower
    // five: 0x05 gives qualifier 0, type 5 and icon 12005, while 0x7F gives qualifier 3, type 31
    // and the empty icon.
    const uint8_t qualifier = peripheral >> 5;
    const uint8_t type = peripheral & 0x1F;
    if (qualifier >= 1 && qualifier <= 3)
        return kEmptyIcon;
    // Types 0 and 7 get their own icon only with the removable bit set: type 0 with 0x80 gives
    // 12000, with 0x00 the fixed disk icon.
    if (type == 0 || type == 7)
        return (removableByte & 0x80) != 0 ? static_cast<uint16_t>(kDeviceIcons + type) : kFixedDiskIcon;
    if (type <= 9)
        return static_cast<uint16_t>(kDeviceIcons + type);
    if (type <= 11)
        return kGraphicsIcon;
    if (type == 31)
        return kUnknownTypeIcon;
    // Types 12 to 30 have no icon here and look like an address without a device.
    return kEmptyIcon;
}

// Members are initialised in the order the class declares them, so the icon sizes must stay
// declared ahead of the grid sizes computed from them. With 32 pixel icons the grid is 8 * 32 + 9
// * 5 = 301 pixels wide, a gap standing on both outer sides too. The origin stays 0 until measure
// has a display to ask for the font.
ScanPane::ScanPane(zWindow* parent, zSizer* sizer, ulong style)
    : zPane(parent, sizer, style),
      iconWidth_(static_cast<int16_t>(GetSystemMetrics(SM_CXICON))),
      iconHeight_(static_cast<int16_t>(GetSystemMetrics(SM_CYICON))),
      gridWidth_(static_cast<int16_t>(kIds * iconWidth_ + (kIds + 1) * kGap)),
      gridHeight_(static_cast<int16_t>(kLuns * iconHeight_ + (kLuns + 1) * kGap)),
      idTitle_(std::make_unique<zBitmap>(kIdTitleBitmap)),
      lunTitle_(std::make_unique<zBitmap>(kLunTitleBitmap))
{
}

ScanPane::~ScanPane() = default;

int ScanPane::dispatch(zEvent* event)
{
    if (event->msg() == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd(), &r);
        zBrush brush(kBackground);
        FillRect(static_cast<HDC>(event->parm1()), &r, static_cast<HBRUSH>(brush.handle()));
        // A nonzero result tells Windows that the background is done, so it does not erase again.
        return 1;
    }
    // The framework passes right double clicks on as plain events.
    if (event->msg() == WM_RBUTTONDBLCLK) {
        // The click is rebuilt from the raw message parameters, so that right double clicks take
        // the same path through mouseButtonDown as left ones.
        zMouseClickEvt click(event->hwnd(), event->msg(), event->parm1(), event->parm2());
        return mouseButtonDown(&click);
    }
    return zPane::dispatch(event);
}

zRect ScanPane::cellRect(int id, int lun) const
{
    // A gap precedes each cell: with 32 pixel icons, id 2 starts 2 * 32 + 3 * 5 = 79 pixels right
    // of the origin.
    const int x = originX_ + id * iconWidth_ + (id + 1) * kGap;
    const int y = originY_ + lun * iconHeight_ + (lun + 1) * kGap;
    return zRect(x, y, x + iconWidth_, y + iconHeight_);
}

void ScanPane::measure(zDisplay* display)
{
    // One digit is enough to measure, as ids and luns run from 0 to 7. The origin then leaves room
    // for the title, the digit and the separating lines.
    const SIZE digit = display->getTextExtent("0");
    textWidth_ = static_cast<int16_t>(digit.cx);
    textHeight_ = static_cast<int16_t>(digit.cy);
    originX_ = static_cast<int16_t>(lunTitle_->width() + textWidth_ + 13);
    originY_ = static_cast<int16_t>(idTitle_->height() + textHeight_ + 9);
}

// Repaints the whole pane, whatever part was invalid. The measuring comes first because all the
// drawing below uses its results.
int ScanPane::draw(zDrawEvt*)
{
    zDisplay* display = canvas();
    display->lock();
    measure(display);
    drawFrame(display);
    drawLunPane(display);
    display->unlock();
    return 1;
}

void ScanPane::drawFrame(zDisplay* d)
{
    const zRect r = clientRect();
    for (int inset = 0; inset < 2; ++inset) {
        const int left = r.left() + inset, top = r.top() + inset;
        const int right = r.right() - 1 - inset, bottom = r.bottom() - 1 - inset;
        line(d, kShadow, left, bottom, left, top);
        line(d, kShadow, left, top, right, top);
        line(d, kLight, right, top, right, bottom);
        // A GDI line leaves out its end point, so this one runs on to left - 1 to cover the corner
        // pixel.
        line(d, kLight, right, bottom, left - 1, bottom);
    }
}

void ScanPane::drawLunPane(zDisplay* d)
{
    drawIdTitle(d);
    drawIdNumbers(d);
    drawHorizontalLine(d);
    drawLunTitle(d);
    drawLunNumbers(d, kLuns);
    drawVerticalLine(d);
    // The rows fill their background from originY_ down and from originX_ to the right, so they
    // leave the titles, digits and separating lines already drawn untouched.
    for (int lun = 0; lun < kLuns; ++lun)
        drawIconRow(d, lun);
}

void ScanPane::drawIdTitle(zDisplay* d)
{
    d->bitmap(idTitle_.get(), originX_ + (gridWidth_ - idTitle_->width()) / 2, 6);
}

void ScanPane::drawLunTitle(zDisplay* d)
{
    d->bitmap(lunTitle_.get(), 6 - kLunTitleGap, originY_ + (gridHeight_ - lunTitle_->height()) / 2);
}

void ScanPane::drawIdNumbers(zDisplay* d)
{
    d->backMode(TRANSPARENT);
    char text[12];
    for (int id = 0; id < kIds; ++id) {
        std::snprintf(text, sizeof text, "%d", id);
        // Centres the digit over its column: with a 32 pixel icon and an 8 pixel digit it starts
        // 12 pixels into the cell. The step of icon plus gap must match cellRect.
        d->text(originX_ + kGap + (iconWidth_ - textWidth_) / 2 + id * (iconWidth_ + kGap),
                idTitle_->height() + 6, text);
    }
}

void ScanPane::drawLunNumbers(zDisplay* d, int count)
{
    d->backMode(TRANSPARENT);
    char text[12];
    for (int lun = 0; lun < count; ++lun) {
        std::snprintf(text, sizeof text, "%d", lun);
        d->text(lunTitle_->width() + 6 + kLunTitleGap,
                originY_ + kGap + (iconHeight_ - textHeight_) / 2 + lun * (iconHeight_ + kGap), text);
    }
}

void ScanPane::drawHorizontalLine(zDisplay* d)
{
    line(d, kLight, originX_, originY_ - 2, originX_ + gridWidth_, originY_ - 2);
    line(d, kShadow, originX_, originY_ - 1, originX_ + gridWidth_, originY_ - 1);
}

void ScanPane::drawVerticalLine(zDisplay* d)
{
    line(d, kLight, originX_ - 2, originY_, originX_ - 2, originY_ + gridHeight_);
    line(d, kShadow, originX_ - 1, originY_, originX_ - 1, originY_ + gridHeight_);
}

void ScanPane::drawIconRow(zDisplay* d, int lun)
{
    // The band includes the gap above and the gap below the icons, so neighbouring bands overlap
    // in one gap. With 32 pixel icons, row 0 covers 0 to 42 and row 1 starts at 37, but the icons
    // of row 0 end at 37 and are not wiped.
    const int top = originY_ + lun * (iconHeight_ + kGap);
    fill(d, zRect(originX_, top, originX_ + gridWidth_, top + iconHeight_ + 2 * kGap), kBackground);
    for (int id = 0; id < kIds; ++id)
        if (cells_[id][lun])
            d->icon(cells_[id][lun].get(), cellRect(id, lun).left(), cellRect(id, lun).top());
}

void ScanPane::drawIcon(zDisplay* d, int id, int lun)
{
    const zRect r = cellRect(id, lun);
    // Clears the cell first, since an icon's transparent parts would let the previous one show
    // through.
    fill(d, r, kBackground);
    if (cells_[id][lun])
        d->icon(cells_[id][lun].get(), r.left(), r.top());
}

// Stores the icon and paints it directly instead of invalidating, so a cell appears while the
// probe is still running and no paint message is being handled. Both indexes must lie from 0 to 7;
// they are not checked.
void ScanPane::setCell(int id, int lun, uint16_t iconId)
{
    cells_[id][lun] = std::make_unique<zIcon>(iconId);
    cellIds_[id][lun] = iconId;
    zDisplay* display = canvas();
    display->lock();
    measure(display);
    drawIcon(display, id, lun);
    display->unlock();
}

// Changes only the stored state; the caller must repaint to take the old icons off the screen.
void ScanPane::clearCells()
{
    for (int id = 0; id < kIds; ++id)
        for (int lun = 0; lun < kLuns; ++lun) {
            cells_[id][lun].reset();
            cellIds_[id][lun] = 0;
        }
}

uint16_t ScanPane::scanQueryAbort(zWindow* window)
{
    return queryAbort(window, appString(kWarningCaption).c_str(), appString(kAbortQuestion).c_str());
}

void ScanPane::scanScsiLun(unsigned char adapterIndex)
{
    adapter_ = adapterIndex;
    const AspiManager manager;
    // Without ASPI the grid keeps what it showed before, as the cells are not cleared yet,
    // although adapter_ already holds the new number.
    if (AspiManager::ScsiManager::_aspiInstalled == 0)
        return;
    const int own = adapterId(adapter_);
    clearCells();
    show();
    // The emptied grid is painted now, because the loop below draws single cells and would
    // otherwise leave icons of the previous scan standing until it reached them.
    invalidate();
    update();
    showWaitCursor(true);
    ScsiData data(eInquiryLength, eConventionalMemory);
    // Luns form the outer loop, so the grid fills row by row: all ids at lun 0, then all ids at
    // lun 1.
    for (int lun = 0; lun < kLuns; ++lun) {
        for (int id = 0; id < kIds; ++id) {
            // The adapter is not asked about itself. Its icon stands at lun 0 and the other seven
            // cells of its column are marked empty.
            if (id == own) {
                setCell(id, lun, lun == 0 ? kAdapterIcon : kEmptyIcon);
                continue;
            }
            // The user is asked before each request. After an abort the cells drawn so far stay
            // and the rest keep icon id 0; the wait cursor must be taken back on this way out as
            // well.
            if (scanQueryAbort(parent()) == 1) {
                showWaitCursor(false);
                return;
            }
            const uint8_t status = inquireAddress(adapter_, static_cast<uint8_t>(id), static_cast<uint8_t>(lun), data);
            setCell(id, lun, scanCellIconId(status, data.getByte(0), data.getByte(1)));
        }
    }
    showWaitCursor(false);
}

int ScanPane::mouseButtonDown(zMouseClickEvt* event)
{
    if (event->msg() == WM_LBUTTONDBLCLK || event->msg() == WM_RBUTTONDBLCLK)
        return mouseDoubleClick(event);
    return zPane::mouseButtonDown(event);
}

int ScanPane::mouseDoubleClick(zMouseClickEvt* event)
{
    return event->msg() == WM_LBUTTONDBLCLK ? leftButtonDoubleClick(event) : rightButtonDoubleClick(event);
}

// Matches the column against row 0 and the row against column 0, which is enough because cells
// line up. With 32 pixel icons and both edges included, column 0 takes offsets 5 to 37 from the
// origin and column 1 starts at 42, so no point fits two cells. The outputs are written only on
// success.
bool ScanPane::determineScsiAddress(zMouseClickEvt* event, unsigned char& id, unsigned char& lun)
{
    const int x = event->pos().x(), y = event->pos().y();
    int column = -1, row = -1;
    for (int i = 0; i < kIds; ++i) {
        const zRect r = cellRect(i, 0);
        if (r.left() <= x && x <= r.right()) column = i;
    }
    for (int i = 0; i < kLuns; ++i) {
        const zRect r = cellRect(0, i);
        if (r.top() <= y && y <= r.bottom()) row = i;
    }
    if (column < 0 || row < 0)
        return false;
    id = static_cast<unsigned char>(column);
    lun = static_cast<unsigned char>(row);
    return true;
}

int ScanPane::leftButtonDoubleClick(zMouseClickEvt* event)
{
    unsigned char id = 0, lun = 0;
    if (!determineScsiAddress(event, id, lun))
        return 1;
    const int own = adapterId(adapter_);
    // With the adapter's own id unknown, its cell could not be told from a device, so the click is
    // dropped.
    if (own < 0)
        return 1;
    if (id == own && lun == 0) {
        auto* dialog = new AspiInquireDlg(parent(), kAspiInquiryTemplate);
        dialog->setHostAdapterNumber(adapter_);
        dialog->initialize();
        // This dialog is handed over to showModeless and must not be deleted here, unlike the
        // modal device dialog below, which the unique_ptr releases.
        showModeless(dialog);
    } else {
        ScsiData data(eInquiryLength, eConventionalMemory);
        // Asks the device afresh rather than trusting the stored icon, so one that no longer
        // answers opens nothing.
        if (inquireAddress(adapter_, id, lun, data) == eSrbDone && (data.getByte(0) >> 5) == 0) {
            std::unique_ptr<Scsi1InquireDlg> dialog;
            // The low four bits of byte 3 give the response data format; 2 marks SCSI-2 data,
            // which has the capability bits the larger dialog shows.
            if ((data.getByte(3) & 0x0F) == 2)
                dialog = std::make_unique<Scsi2InquireDlg>(parent(), kScsi2Template);
            else
                dialog = std::make_unique<Scsi1InquireDlg>(parent(), kScsi1Template);
            // The address must be set before initialize, which sends its own INQUIRY to it.
            dialog->setScsiAddress(adapter_, id, lun);
            dialog->initialize();
            dialog->modal();
            parent()->update();
        }
    }
    // Runs after either dialog, and also when no device answered.
    BringWindowToTop(hwnd());
    SetFocus(hwnd());
    return 1;
}

int ScanPane::rightButtonDoubleClick(zMouseClickEvt* event)
{
    unsigned char id = 0, lun = 0;
    if (!determineScsiAddress(event, id, lun))
        return 1;
    const int own = adapterId(adapter_);
    if (own < 0)
        return 1;
    bool found = id == own && lun == 0;
    if (!found) {
        ScsiData data(eInquiryLength, eConventionalMemory);
        found = inquireAddress(adapter_, id, lun, data) == eSrbDone && (data.getByte(0) >> 5) == 0;
    }
    if (!found)
        return 1;
    zWindow* scanWindow = parent();
    zWindow* frame = scanWindow ? scanWindow->parent() : nullptr;
    // The low word packs id and lun, the high word the adapter: id 3, lun 1 on adapter 0 gives
    // 0x0301. Both messages are posted, not sent, so this handler returns before the window it
    // runs in is closed.
    if (frame)
        PostMessage(frame->hwnd(), WM_COMMAND, kSelectByAddress,
                    MAKELPARAM(static_cast<uint16_t>(id * 256 + lun), adapter_));
    if (scanWindow)
        PostMessage(scanWindow->hwnd(), WM_CLOSE, 0, 0);
    return 1;
}
