#pragma once
// Partial Details: which detail columns the file list shows.
#include <memory>

#include "uikit/dorvex_controls.h"
#include "uikit/dorvex_dialog.h"

class ViewOptions;

class PartialDetailsDlg : public zDorvexDialog {
public:
    PartialDetailsDlg(ViewOptions* options, zWindow* parent);
    ~PartialDetailsDlg() override;

    // Runs the dialog; OK wrote the columns back (the frame then rebuilds the file list).
    bool run();
    bool isOk() const { return ok; }
    int command(zCommandEvt* event) override;

private:
    ViewOptions* options;
    std::unique_ptr<zDorvexCheckBox> size, date, time, attributes;
    bool ok = false;
};
