/*
 * Fills six static text controls once, while the dialog is constructed, from the system's version
 * and flag queries and the ASPI adapter count; nothing refreshes them later.
 */
#include "tools/sysinfo_dialog.h"

#include <string>

#include "aspi.h"
#include "tools/app_strings.h"
#include "tools/system_helpers.h"

namespace {

// The item ids must stay contiguous and start with this one: the constructor makes control i for
// id 100 + i and finds it again as fields_[item - 100].
constexpr int kAdaptersItem = 100;
constexpr int kDosItem = 101;
constexpr int kWindowsItem = 102;
constexpr int kModeItem = 103;
constexpr int kProcessorItem = 104;
constexpr int kCoprocessorItem = 105;

}  // namespace

SysInfoDialog::SysInfoDialog(zWindow* parent, zResId id) : ClosableInfoDialog(parent, id)
{
    for (int i = 0; i < kFields; ++i) fields_[i] = std::make_unique<zDorvexStaticText>(this, kAdaptersItem + i);
    // The low word holds Windows with the major number in its low byte, the high word DOS with the
    // major number in its high byte: 0x06160A03 reads as Windows 3.10 and DOS 6.22.
    const DWORD version = GetVersion();
    const auto field = [this](int item) { return fields_[item - kAdaptersItem].get(); };
    field(kWindowsItem)->text(appFormat(13500, version & 0xFF, (version >> 8) & 0xFF).c_str());
    field(kDosItem)->text(appFormat(13502, (version >> 24) & 0xFF, (version >> 16) & 0xFF).c_str());
    field(kModeItem)->text(appString(getWindowsModeText()).c_str());
    field(kProcessorItem)->text(appString(getProcessorText()).c_str());
    field(kCoprocessorItem)->text(appString(getCoprocessorText()).c_str());
    const AspiManager manager;
    field(kAdaptersItem)->text(std::to_string(AspiManager::_numberOfHostAdapters).c_str());
    centerDialog();
}

SysInfoDialog::~SysInfoDialog() = default;
