#pragma once
// The information dialogs of the drive and its driver: drive, driver, constraints and
// caching. Each is filled once by initialize from a fresh driver status and shown modeless.
#include "tools/optical/optical_dialog.h"
#include "tools/optical/optical_templates.h"

class TavikDriveInfoDlg : public OpticalDialog {
public:
    TavikDriveInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive);
    void initialize();
};

class UniDriverInfoDlg : public OpticalDialog {
public:
    UniDriverInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive);
    void initialize();
};

class UniConstraintDlg : public OpticalDialog {
public:
    UniConstraintDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive);
    void initialize();
};

class UniCacheInfoDlg : public OpticalDialog {
public:
    UniCacheInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive);
    void initialize();
};
