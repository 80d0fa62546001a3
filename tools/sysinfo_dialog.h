#pragma once
// The System Information dialog of the Status menu: Windows and DOS versions, the Windows
// mode, processor and coprocessor, and the number of ASPI host adapters.
#include <memory>

#include "tools/closable_info_dialog.h"
#include "uikit/dorvex_controls.h"

constexpr int eSysInfoDialogTemplate = 9012;

class SysInfoDialog : public ClosableInfoDialog {
public:
    SysInfoDialog(zWindow* parent, zResId id);
    ~SysInfoDialog() override;

private:
    static constexpr int kFields = 6;
    std::unique_ptr<zDorvexStaticText> fields_[kFields];
};
