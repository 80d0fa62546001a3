#pragma once
// The base of the device entries' information dialogs: a dialog of the program's look that
// the user closes with Esc or the system menu (the dialog base itself ends on no command).
#include "uikit/dorvex_dialog.h"

class InfoDialog : public zDorvexDialog {
public:
    InfoDialog(zWindow* parent, zResId id) : zDorvexDialog(parent, id) {}

    int command(zCommandEvt* event) override;
};
