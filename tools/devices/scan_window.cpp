/*
 * Lays out the bus scan window by hand, runs the first probe and steers later ones. The sizes flow
 * from the adapter box to the buttons and canvas, then to the grid pane and last to the window
 * itself, so the controls must be made in that order. Rescan and a changed selection both end in
 * onSingleClick, which passes the list index to the pane as the adapter number.
 */
#include "tools/devices/scan_window.h"

#include "tools/app_strings.h"
#include "tools/devices/host_combo_box.h"
#include "tools/devices/scan_pane.h"

namespace {

constexpr uint16_t kCaption = 11044;
constexpr int kHostBoxId = 100;
constexpr int kRescanId = 101;
constexpr int kCloseId = 103;
constexpr int kCanvasId = 104;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 28;
// The pane loads the same two bitmaps; the ids must agree, as the pane's size is computed here
// from theirs.
constexpr uint16_t kIdTitleBitmap = 13060;
constexpr uint16_t kLunTitleBitmap = 13061;

}  // namespace

ScanAllWindow::ScanAllWindow(zWindow* parent)
    : zDorvexDialog(parent, nullptr, WS_CAPTION | WS_SYSMENU, appString(kCaption).c_str())
{
    // Placed by hand rather than by a layout: each control keeps the rectangle it is made with.
    MoveWindow(hwnd(), 0, 0, 648, 164, FALSE);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    const int listHeight = 3 * iconHeight + 2 * GetSystemMetrics(SM_CYFRAME) + 18;
    hosts_ = std::make_unique<HostComboBox>(this, new zSizer(16, 16, iconWidth + 128, listHeight), kHostBoxId);
    hosts_->setNotify(this, &ScanAllWindow::onSingleClick, CBN_SELCHANGE);

    // The box is measured after it is made, and what follows is placed by its real size. A width
    // of 160 puts the buttons at 16 + (160 - 76) / 2 = 58.
    const zRect box = hosts_->clientRect();
    const int buttonX = 16 + (box.width() - kButtonWidth) / 2;
    const int rescanY = 16 + box.height() + 8;
    rescan_ = std::make_unique<zPushButton>(this, new zSizer(buttonX, rescanY, kButtonWidth, kButtonHeight),
                                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "Rescan", kRescanId);
    close_ = std::make_unique<zPushButton>(this, new zSizer(buttonX, rescanY + 36, kButtonWidth, kButtonHeight),
                                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Close", kCloseId);
    // Made last, the canvas lies behind the box and the buttons.
    canvas_ = std::make_unique<zDorvexCanvas>(this, new zSizer(8, 8, box.width() + 16, box.height() + 88),
                                              WS_CHILD | WS_VISIBLE, "", kCanvasId);

    // Loaded just to be measured. Of the 79 pixels, 45 are the nine gaps of the grid and 13 the
    // pane's fixed margin beside the lun title; the rest holds the digit and the right border.
    const zBitmap idTitle(kIdTitleBitmap);
    const zBitmap lunTitle(kLunTitleBitmap);
    const int paneWidth = lunTitle.width() + 8 * iconWidth + 79;
    const int paneHeight = idTitle.height() + 8 * iconHeight + 79;
    pane_ = std::make_unique<ScanPane>(this, new zSizer(box.width() + 32, 8, paneWidth, paneHeight), 0);
    pane_->show();

    // The final size: the pane starts 32 pixels right of the box width and keeps 8 more free at
    // its right, which makes the 40.
    MoveWindow(hwnd(), 0, 0, paneWidth + box.width() + 40, paneHeight + GetSystemMetrics(SM_CYCAPTION) + 16, FALSE);
    centerDialog();
    show();
    // The window's own paint first, so it does not cover the cells the probe draws.
    update();
    // The constructor returns only when this probe has ended or been aborted.
    pane_->scanScsiLun(0);
}

// Defined here, where HostComboBox and ScanPane are complete types, as the unique_ptr members need
// to delete them.
ScanAllWindow::~ScanAllWindow() = default;

int ScanAllWindow::command(zCommandEvt* event)
{
    const UINT notification = event->hiParam2();
    switch (event->cmd()) {
    case kRescanId:
        // Zero is the code of a plain button click; other notifications of the button are taken as
        // handled without action.
        if (notification == 0)
            onSingleClick(event);
        return 1;
    case kCloseId:
        if (notification == 0)
            endModal(kCloseId);
        return 1;
    case IDCANCEL:
        // Closing from the system menu, Esc, or after a right double click chose a device.
        endModal(IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

int ScanAllWindow::onSingleClick(zEvent*)
{
    const int selection = hosts_->zComboBoxBase::selection();
    // A negative selection means that nothing is chosen and falls back to adapter 0. The entries
    // must stand in adapter order, since the index is used as the number.
    selected_ = static_cast<uint16_t>(selection < 0 ? 0 : selection);
    pane_->scanScsiLun(static_cast<unsigned char>(selected_));
    return 1;
}
