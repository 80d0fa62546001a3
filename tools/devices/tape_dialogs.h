#pragma once
// The tape drive's information dialogs: block limits and drive type, and the format of the
// loaded tape. Each reads the drive once, when it is initialised.
#include "tools/devices/dialog_fields.h"
#include "tools/closable_info_dialog.h"

class TapeDrive;

class TapeDriveInfoDlg : public ClosableInfoDialog {
public:
    TapeDriveInfoDlg(zWindow* parent, zResId id, TapeDrive* drive);
    virtual void initialize();

private:
    TapeDrive* drive_;   // not owned
    DialogFields fields_;
};

class TapeMediaInfoDlg : public ClosableInfoDialog {
public:
    TapeMediaInfoDlg(zWindow* parent, zResId id, TapeDrive* drive);
    virtual void initialize();

private:
    TapeDrive* drive_;   // not owned
    DialogFields fields_;
};
