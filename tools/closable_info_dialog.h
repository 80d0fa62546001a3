#pragma once
// The base of the program's information dialogs: a dialog of the program's look that ends on
// OK and Cancel, so the user closes it with its button, Esc, the system menu or Alt+F4 whether
// it runs modal or modeless.
#include "uikit/dorvex_dialog.h"

class ClosableInfoDialog : public zDorvexDialog {
public:
    ClosableInfoDialog(zWindow* parent, zResId id) : zDorvexDialog(parent, id) {}

    int command(zCommandEvt* event) override;
};
