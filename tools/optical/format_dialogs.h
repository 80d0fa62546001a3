#pragma once
// The dialogs of a format: the parameters (advanced mode, rewritable media), the number of
// volumes from Kalmex's volume table, and the confirmation with the resulting layout.
#include <cstdint>
#include <memory>

#include "platform/dlls/kalmex/kalmex.h"
#include "tools/optical/optical_dialog.h"
#include "tools/optical/optical_templates.h"

class FormatSelectDlg : public OpticalDialog {
public:
    FormatSelectDlg(zWindow* parent, zResId id, KFormParams* params);
    void initialize();
    int command(zCommandEvt* event) override;

private:
    KFormParams* params;
};

class FormatVolumeDlg : public OpticalDialog {
public:
    FormatVolumeDlg(zWindow* parent, zResId id, KFormParams* params);
    ~FormatVolumeDlg() override;
    void initialize();
    int command(zCommandEvt* event) override;
    uint16_t isCancelled() const { return cancelled; }
    // The number of volumes of the selected line.
    uint16_t getSelection() const;

private:
    std::unique_ptr<zComboBoxBase> volumes_;
    uint16_t cancelled = 1;
    KFormParams* params;
    const uint8_t* table;
};

class FormatConfirmDlg : public OpticalDialog {
public:
    FormatConfirmDlg(zWindow* parent, zResId id, KFormParams* params, ScsiTavikDrive* drive);
    void initialize();
    int command(zCommandEvt* event) override;
    uint16_t isCancelled() const { return cancelled; }

private:
    uint16_t cancelled = 1;
    KFormParams* params;
    const uint8_t* table;
};
