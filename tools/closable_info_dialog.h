#pragma once
// The base of the program's information dialogs: a dialog of the program's look that leaves
// OK and Cancel to the framework's ending, so the user closes it with its button, Esc, the
// system menu or Alt+F4 whether it runs modal or modeless. A derived dialog that handles its own
// commands passes the rest on to this base.
#include "uikit/dorvex_dialog.h"

class ClosableInfoDialog : public zDorvexDialog {
public:
    ClosableInfoDialog(zWindow* parent, zResId id) : zDorvexDialog(parent, id) {}
};
