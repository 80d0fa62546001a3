#include "tools/optical/optical_dialog.h"

#include "platform/dlls/utilon/utilon.h"
#include "tools/app_strings.h"

namespace {

constexpr uint16_t kBytesText = 13579;
constexpr uint16_t kSectorsText = 13748;

}  // namespace

OpticalDialog::OpticalDialog(zWindow* parent, zResId id, ScsiTavikDrive* drive) : zDorvexDialog(parent, id), drive(drive)
{
}

OpticalDialog::~OpticalDialog() = default;

void OpticalDialog::bindValues(std::initializer_list<int> ids)
{
    for (int id : ids)
        values_.emplace_back(id, std::make_unique<AppStaticText>(this, id));
}

void OpticalDialog::bindChecks(std::initializer_list<int> ids)
{
    for (int id : ids)
        checks_.emplace_back(id, std::make_unique<AppCheckBox>(this, id));
}

AppStaticText* OpticalDialog::value(int id) const
{
    for (const auto& [bound, control] : values_)
        if (bound == id)
            return control.get();
    return nullptr;
}

AppCheckBox* OpticalDialog::checkBox(int id) const
{
    for (const auto& [bound, control] : checks_)
        if (bound == id)
            return control.get();
    return nullptr;
}

void OpticalDialog::setValue(int id, const std::string& text) const
{
    if (AppStaticText* control = value(id))
        control->text(text.c_str());
}

void OpticalDialog::setCheck(int id, bool on) const
{
    if (AppCheckBox* control = checkBox(id))
        control->check(on ? 1 : 0);
}

std::string commaized(uint32_t value)
{
    char text[128];
    return COMMAIZE(text, value);
}

std::string bytesText(uint32_t value) { return commaized(value) + appString(kBytesText); }

std::string sectorsText(uint32_t value) { return commaized(value) + appString(kSectorsText); }
