/*
 * Shows one meter control in a centred dialog and hands text, limit and progress on to it. The
 * count lives in the meter, not here, so setMeterProgress and updateMeter work on the same value.
 */
#include "tools/meter_dialog.h"

namespace {

constexpr int kMeterItem = 100;
constexpr uint16_t kMeterLimit = 100;

}  // namespace

MeterDialog::MeterDialog(zWindow* parent, zResId id)
    : zDorvexDialog(parent, id), meter_(std::make_unique<zDorvexMeter>(this, kMeterItem, kMeterLimit, 0, 0, 0))
{
    centerDialog();
    // The template's canvas comes first and would lie over the meter.
    SetWindowPos(meter_->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    meter_->show();
}

MeterDialog::~MeterDialog() = default;

void MeterDialog::setMeterText(const char* text)
{
    meter_->setMeterText(text);
    meter_->show();
}

void MeterDialog::setMeterLimit(unsigned short limit) { meter_->setMeterLimit(limit); }

void MeterDialog::setMeterProgress(unsigned short progress) { meter_->setProgress(progress); }

void MeterDialog::updateMeter()
{
    // The int sum is narrowed back to 16 bits, so 65535 would step to 0.
    meter_->setProgress(static_cast<uint16_t>(meter_->getProgress() + 1));
    meter_->show();
    meter_->update();
}
