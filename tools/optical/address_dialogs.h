#pragma once
// The modal dialogs that choose a new SCSI address for the driver's drive (id and LUN, or
// host adapter, id and LUN from driver version 3 on) and the parameters of the next mount.
// They only report the user's choice; the caller sends the request.
#include <cstdint>
#include <memory>

#include "tools/dialog_kit.h"
#include "tools/optical/optical_templates.h"

class ChgDevDialog : public zDorvexDialog {
public:
    ChgDevDialog(zWindow* parent, zResId id, uint8_t targetId, uint8_t lun);
    ~ChgDevDialog() override;
    // Checks the buttons of the current id and LUN (none for a value above 7).
    virtual void initialize();
    int command(zCommandEvt* event) override;

    uint16_t isAccepted() const { return accepted; }
    uint8_t getHostAdapter() const { return hostAdapter; }
    uint8_t getTargetId() const { return targetId; }
    uint8_t getLun() const { return lun; }

protected:
    // Set: the chosen values stand.
    virtual void accept();

    uint16_t accepted = 0;
    uint8_t hostAdapter = 0;
    uint8_t targetId;
    uint8_t lun;
    uint8_t numberOfHostAdapters = 1;
};

class ChgScsiDialog : public ChgDevDialog {
public:
    ChgScsiDialog(zWindow* parent, zResId id, uint8_t host, uint8_t targetId, uint8_t lun,
                  uint8_t numberOfHostAdapters);
    ~ChgScsiDialog() override;
    // Also lists "ASPI Host n" for every adapter and selects the current one.
    void initialize() override;

protected:
    void accept() override;

private:
    std::unique_ptr<zComboBoxBase> hosts_;
};

class MountDlg : public zDorvexDialog {
public:
    MountDlg(zWindow* parent, zResId id, uint32_t startingSector, uint16_t formatArea, uint16_t tolerance);
    ~MountDlg() override;
    int command(zCommandEvt* event) override;

    uint16_t isCancelled() const { return cancelled; }
    uint32_t getStartingSector() const { return startingSector; }
    uint16_t getFormatArea() const { return formatArea; }
    uint16_t getTolerance() const { return tolerance; }

private:
    uint16_t cancelled = 1;
    uint32_t startingSector;
    uint16_t formatArea;
    uint16_t tolerance;
    std::unique_ptr<zNumEdit> startEdit_;
    std::unique_ptr<zNumEdit> areaEdit_;
    std::unique_ptr<zNumEdit> toleranceEdit_;
};
