#pragma once
// The Scan SCSI Bus window: a host adapter choice, Rescan and Close, and the grid of what
// answers at every SCSI id and lun of the chosen adapter. It never changes the device list;
// choosing an address posts the main frame's select-by-address command.
#include <cstdint>
#include <memory>

#include "uikit/dorvex_controls.h"
#include "uikit/dorvex_dialog.h"

class HostComboBox;
class ScanPane;

class ScanAllWindow : public zDorvexDialog {
public:
    // Builds the window, shows it and probes adapter 0; the caller runs it modal.
    explicit ScanAllWindow(zWindow* parent);
    ~ScanAllWindow() override;

    int command(zCommandEvt* event) override;
    // Rescan and a new adapter choice: a complete probe of the chosen adapter.
    int onSingleClick(zEvent* event);

    ScanPane* getScanPane() const { return pane_.get(); }
    HostComboBox* getHostComboBox() const { return hosts_.get(); }

private:
    uint16_t selected_ = 0;
    std::unique_ptr<zDorvexCanvas> canvas_;
    std::unique_ptr<HostComboBox> hosts_;
    std::unique_ptr<zPushButton> rescan_;
    std::unique_ptr<zPushButton> close_;
    std::unique_ptr<ScanPane> pane_;
};
