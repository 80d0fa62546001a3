/*
 * Builds the common dialog base; LastErrDlg leaves its drive null until initialize.
 */
#include "tools/optical/optical_dialog.h"

OpticalDialog::OpticalDialog(zWindow* parent, zResId id, ScsiTavikDrive* drive) : ClosableInfoDialog(parent, id), drive(drive)
{
}
