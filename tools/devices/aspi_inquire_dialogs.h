#pragma once
// What the ASPI manager says about one host adapter: its number, id and names, and for the
// maker's own adapters and manager the adapter's settings from the unique parameters.
#include <cstdint>
#include <memory>

#include "tools/devices/info_dialog.h"
#include "tools/dialog_kit.h"

class AspiInquireDlg : public InfoDialog {
public:
    AspiInquireDlg(zWindow* parent, zResId id);
    ~AspiInquireDlg() override;

    // Asks the ASPI manager and fills the dialog; the texts are set whatever the answer.
    virtual void initialize();

    void setHostAdapterNumber(unsigned char adapter) { adapter_ = adapter; }

protected:
    uint8_t adapter_ = 0;

private:
    std::unique_ptr<AppStaticText> number_;
    std::unique_ptr<AppStaticText> managerName_;
    std::unique_ptr<AppStaticText> scsiId_;
    std::unique_ptr<AppStaticText> adapterName_;
};

// The maker's adapter model: its segment address and, per SCSI id chosen with the spin
// button, the transfer options the adapter keeps for that id.
class RV3300InquireDlg : public AspiInquireDlg {
public:
    RV3300InquireDlg(zWindow* parent, zResId id);
    ~RV3300InquireDlg() override;

    void initialize() override;
    virtual void setHostSegment(char* text);

    // Shows the options of the spin row's SCSI id; they only show, nothing is written back.
    void checkOptions();
    // The spin button's cycle: one id up or down, wrapping between 0 and 7.
    int changeOptions(zEvent* event);

    int16_t getShownScsiId() const { return scsiId_; }

private:
    int16_t scsiId_ = 0;
    std::unique_ptr<AppStaticText> segment_;
    std::unique_ptr<AppStaticText> spinLabel_;
    std::unique_ptr<zDorvexSpinButton> spin_;
    std::unique_ptr<AppCheckBox> slowTransfers_;
    std::unique_ptr<AppCheckBox> preventDisconnect_;
    std::unique_ptr<AppCheckBox> noAutoSense_;
};

// An adapter run by the maker's ASPI manager: BIOS address, DMA, IRQ, port and the switches
// of its unique parameters.
class TavikAspiInquireDlg : public RV3300InquireDlg {
public:
    TavikAspiInquireDlg(zWindow* parent, zResId id);
    ~TavikAspiInquireDlg() override;

    void initialize() override;

private:
    std::unique_ptr<AppStaticText> biosLabel_;
    std::unique_ptr<AppStaticText> dmaChannel_;
    std::unique_ptr<AppStaticText> dmaSpeed_;
    std::unique_ptr<AppStaticText> irqLevel_;
    std::unique_ptr<AppStaticText> portAddress_;
    static constexpr int kSwitches = 5;
    std::unique_ptr<AppCheckBox> switches_[kSwitches];
};
