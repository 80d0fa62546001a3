#pragma once
// The standard INQUIRY data of one SCSI device: the five identifying texts, and for a SCSI-2
// device also the capability bits as check boxes that only show.
#include <cstdint>
#include <memory>

#include "tools/closable_info_dialog.h"
#include "tools/dialog_kit.h"

class ScsiData;

class Scsi1InquireDlg : public ClosableInfoDialog {
public:
    Scsi1InquireDlg(zWindow* parent, zResId id);
    ~Scsi1InquireDlg() override;

    // Asks the device and fills the dialog; a failed INQUIRY shows an all-zero record.
    virtual void initialize();

    void setScsiAddress(unsigned char host, unsigned char id, unsigned char lun);
    void setPeripheralIdText(uint8_t type);
    void setAnsiVersionText(uint8_t version);
    void setVendorIdText(char* text);
    void setProductIdText(char* text);
    void setRevisionLevelText(char* text);

protected:
    // A standard INQUIRY of the dialog's address into `data` (36 bytes).
    void inquire(ScsiData& data) const;

private:
    uint8_t host_ = 0;
    uint8_t id_ = 0;
    uint8_t lun_ = 0;
    std::unique_ptr<AppStaticText> peripheralType_;
    std::unique_ptr<AppStaticText> vendorId_;
    std::unique_ptr<AppStaticText> productId_;
    std::unique_ptr<AppStaticText> revisionLevel_;
    std::unique_ptr<AppStaticText> ansiVersion_;
};

class Scsi2InquireDlg : public Scsi1InquireDlg {
public:
    Scsi2InquireDlg(zWindow* parent, zResId id);
    ~Scsi2InquireDlg() override;

    void initialize() override;

private:
    static constexpr int kBoxes = 10;
    std::unique_ptr<AppCheckBox> boxes_[kBoxes];
};
