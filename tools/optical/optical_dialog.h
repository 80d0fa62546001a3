#pragma once
// The base of the optical drive's dialogs: it binds the template's value fields and check
// boxes to the kit's wrappers by id (owning them) and writes them by id.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tools/dialog_kit.h"

class ScsiTavikDrive;

class OpticalDialog : public zDorvexDialog {
public:
    OpticalDialog(zWindow* parent, zResId id, ScsiTavikDrive* drive = nullptr);
    ~OpticalDialog() override;

protected:
    void bindValues(std::initializer_list<int> ids);
    void bindChecks(std::initializer_list<int> ids);
    // Null when the id was not bound.
    AppStaticText* value(int id) const;
    AppCheckBox* checkBox(int id) const;
    void setValue(int id, const std::string& text) const;
    void setCheck(int id, bool on) const;

    // Not owned.
    ScsiTavikDrive* drive;

private:
    std::vector<std::pair<int, std::unique_ptr<AppStaticText>>> values_;
    std::vector<std::pair<int, std::unique_ptr<AppCheckBox>>> checks_;
};

// Numbers as the dialogs show them: with thousands separators, and with " bytes" or
// " sectors" after them.
std::string commaized(uint32_t value);
std::string bytesText(uint32_t value);
std::string sectorsText(uint32_t value);
