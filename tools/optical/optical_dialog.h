#pragma once
// The base of the optical drive's dialogs: the template's value fields and check boxes are
// bound to the kit's wrappers by id (owned by the dialog) and written by id.
#include "tools/closable_info_dialog.h"
#include "tools/devices/dialog_fields.h"
#include "tools/dialog_kit.h"

class ScsiTavikDrive;

class OpticalDialog : public ClosableInfoDialog {
public:
    OpticalDialog(zWindow* parent, zResId id, ScsiTavikDrive* drive = nullptr);

protected:
    // Not owned.
    ScsiTavikDrive* drive;
    DialogFields fields;
};
