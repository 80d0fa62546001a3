#pragma once
// The tape drive's information dialogs: block limits and drive type, and the format of the
// loaded tape. Each reads the drive once, when it is initialised.
#include <memory>

#include "tools/devices/info_dialog.h"
#include "tools/dialog_kit.h"

class TapeDrive;

class TapeDriveInfoDlg : public InfoDialog {
public:
    TapeDriveInfoDlg(zWindow* parent, zResId id, TapeDrive* drive);
    ~TapeDriveInfoDlg() override;
    virtual void initialize();

private:
    TapeDrive* drive_;
    std::unique_ptr<AppStaticText> driveType_;
    std::unique_ptr<AppStaticText> maximumBlock_;
    std::unique_ptr<AppStaticText> minimumBlock_;
    std::unique_ptr<AppStaticText> currentBlock_;
    std::unique_ptr<AppCheckBox> variableBlocks_;
};

class TapeMediaInfoDlg : public InfoDialog {
public:
    TapeMediaInfoDlg(zWindow* parent, zResId id, TapeDrive* drive);
    ~TapeMediaInfoDlg() override;
    virtual void initialize();

private:
    TapeDrive* drive_;
    std::unique_ptr<AppStaticText> widthMillimetres_;
    std::unique_ptr<AppStaticText> widthInches_;
    std::unique_ptr<AppStaticText> tracks_;
    std::unique_ptr<AppStaticText> bitsPerMillimetre_;
    std::unique_ptr<AppStaticText> bitsPerInch_;
    std::unique_ptr<AppStaticText> densityCode_;
    std::unique_ptr<AppCheckBox> writeProtected_;
};
