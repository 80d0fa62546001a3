#pragma once
// The grid of the bus scan window: for one host adapter, SCSI ids in columns and luns in
// rows, each cell the icon of what answered there. It probes every address itself, drawing
// each cell as soon as its answer is in, and lets Esc abort the probe.
#include <cstdint>
#include <memory>

#include "platform/zapp/zapp.h"

class ScanPane : public zPane {
public:
    static constexpr int kIds = 8;
    static constexpr int kLuns = 8;
    static constexpr int kGap = 5;

    ScanPane(zWindow* parent, zSizer* sizer, ulong style);
    ~ScanPane() override;

    // A complete probe of the 64 addresses of the adapter (the host combo box's index).
    void scanScsiLun(unsigned char adapterIndex);
    // 1 when the user pressed Esc and confirmed the abort.
    uint16_t scanQueryAbort(zWindow* window);

    int dispatch(zEvent* event) override;
    int draw(zDrawEvt* event) override;
    int mouseButtonDown(zMouseClickEvt* event) override;
    int mouseDoubleClick(zMouseClickEvt* event);
    int leftButtonDoubleClick(zMouseClickEvt* event);
    int rightButtonDoubleClick(zMouseClickEvt* event);
    // The cell under the click, both edges included; false in a gap or outside the grid.
    bool determineScsiAddress(zMouseClickEvt* event, unsigned char& id, unsigned char& lun);

    uint8_t getHostAdapterNumber() const { return adapter_; }
    // The icon resource shown in a cell, 0 while it is not probed.
    uint16_t getCellIconId(int id, int lun) const { return cellIds_[id][lun]; }
    // The cell's rectangle in the pane's client area.
    zRect cellRect(int id, int lun) const;

private:
    void measure(zDisplay* display);
    void drawFrame(zDisplay* display);
    void drawLunPane(zDisplay* display);
    void drawIdTitle(zDisplay* display);
    void drawLunTitle(zDisplay* display);
    void drawIdNumbers(zDisplay* display);
    void drawLunNumbers(zDisplay* display, int count);
    void drawHorizontalLine(zDisplay* display);
    void drawVerticalLine(zDisplay* display);
    void drawIconRow(zDisplay* display, int lun);
    void drawIcon(zDisplay* display, int id, int lun);
    void setCell(int id, int lun, uint16_t iconId);
    void clearCells();

    uint8_t adapter_ = 0;
    int16_t textWidth_ = 0;
    int16_t textHeight_ = 0;
    int16_t iconWidth_;
    int16_t iconHeight_;
    int16_t gridWidth_;
    int16_t gridHeight_;
    int16_t originX_ = 0;
    int16_t originY_ = 0;
    std::unique_ptr<zBitmap> idTitle_;
    std::unique_ptr<zBitmap> lunTitle_;
    std::unique_ptr<zIcon> cells_[kIds][kLuns];
    uint16_t cellIds_[kIds][kLuns] = {};
};

// The icon of a probed address by the INQUIRY's SRB status and its first two data bytes.
uint16_t scanCellIconId(uint8_t srbStatus, uint8_t peripheral, uint8_t removableByte);
