#pragma once
// The CD-ROM drive's information dialogs: media, driver, drive support, drive identity, the
// driver's error status and its sense key counters. Each asks the drive afresh when it is
// initialised and shows what a failed request leaves (zeros, empty texts).
#include "tools/devices/dialog_fields.h"
#include "tools/closable_info_dialog.h"

class ScsiCdromDrive;

// The shape they share: the drive they read (not owned) and their fields.
class CdromInfoDialog : public ClosableInfoDialog {
public:
    virtual void initialize() = 0;

protected:
    // Centred on the screen unless the template's position is to be kept.
    CdromInfoDialog(zWindow* parent, zResId id, ScsiCdromDrive* drive, bool centred, std::initializer_list<int> texts,
                    std::initializer_list<int> boxes = {});

    ScsiCdromDrive* drive_;
    DialogFields fields_;
};

class CdromMediaInfoDlg : public CdromInfoDialog {
public:
    CdromMediaInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};

class CdromDriverInfoDlg : public CdromInfoDialog {
public:
    CdromDriverInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};

class CdromSupportInfoDlg : public CdromInfoDialog {
public:
    CdromSupportInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};

class CdromKeySummaryDlg : public CdromInfoDialog {
public:
    CdromKeySummaryDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};

class CdromErrorInfoDlg : public CdromInfoDialog {
public:
    CdromErrorInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};

// Keeps the template's position.
class CdromDriveInfoDlg : public CdromInfoDialog {
public:
    CdromDriveInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};
