#pragma once
// The progress meter shown while a long build runs: a meter control on a canvas.
#include <memory>

#include "uikit/dorvex_controls.h"
#include "uikit/dorvex_dialog.h"

constexpr int eMeterDialogTemplate = 9001;

class MeterDialog : public zDorvexDialog {
public:
    // Builds the dialog centred on the screen and shows the meter.
    MeterDialog(zWindow* parent, zResId id);
    ~MeterDialog() override;
    void setMeterText(const char* text);
    void setMeterLimit(unsigned short limit);
    void setMeterProgress(unsigned short progress);
    // One step: progress + 1, drawn at once.
    void updateMeter();
    zDorvexMeter* meter() const { return meter_.get(); }

private:
    std::unique_ptr<zDorvexMeter> meter_;
};
