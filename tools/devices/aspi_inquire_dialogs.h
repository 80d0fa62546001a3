#pragma once
// What the ASPI manager says about one host adapter: its number, id and names, and for the
// maker's own adapters and manager the adapter's settings from the unique parameters.
#include <cstdint>
#include <memory>

#include "tools/devices/dialog_fields.h"
#include "tools/closable_info_dialog.h"

class AspiInquireDlg : public ClosableInfoDialog {
public:
    AspiInquireDlg(zWindow* parent, zResId id);

    // Asks the ASPI manager and fills the dialog; the texts are set whatever the answer.
    virtual void initialize();

    void setHostAdapterNumber(unsigned char adapter) { adapter_ = adapter; }

protected:
    uint8_t adapter_ = 0;
    // The derived dialogs bind their further items here too.
    DialogFields fields_;
};

// The maker's adapter model: its segment address and, per SCSI id chosen with the spin
// button, the transfer options the adapter keeps for that id.
class RV3300InquireDlg : public AspiInquireDlg {
public:
    RV3300InquireDlg(zWindow* parent, zResId id);

    void initialize() override;
    virtual void setHostSegment(char* text);

    // Shows the options of the spin row's SCSI id; they only show, nothing is written back.
    void checkOptions();
    // The spin button's cycle: one id up or down, wrapping between 0 and 7.
    int changeOptions(zEvent* event);

    int16_t getShownScsiId() const { return scsiId_; }

private:
    int16_t scsiId_ = 0;
    std::unique_ptr<zDorvexSpinButton> spin_;
};

// An adapter run by the maker's ASPI manager: BIOS address, DMA, IRQ, port and the switches
// of its unique parameters.
class TavikAspiInquireDlg : public RV3300InquireDlg {
public:
    TavikAspiInquireDlg(zWindow* parent, zResId id);

    void initialize() override;
};
