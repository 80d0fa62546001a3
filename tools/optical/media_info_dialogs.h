#pragma once
// The media information dialogs (a cartridge in a FAT layout, and a write-once one with its
// history-mark counts), the last driver error, and the free-space functions they use.
#include <cstdint>
#include <string>

#include "tools/optical/optical_dialog.h"
#include "tools/optical/optical_templates.h"

class EMediaInfoDlg : public OpticalDialog {
public:
    EMediaInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive);
    virtual void initialize();
};

class WMediaInfoDlg : public EMediaInfoDlg {
public:
    WMediaInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive);
    void initialize() override;
};

class LastErrDlg : public OpticalDialog {
public:
    LastErrDlg(zWindow* parent, zResId id);
    void initialize(ScsiTavikDrive& drive);
};

// DOS function 36h for the drive letter: bytes free and the drive's size, 32-bit; 0 when DOS
// does not know the drive.
uint32_t getDosFreeSpace(char driveLetter);
uint32_t getDosCapacity(char driveLetter);
// The bytes between the driver's lowest and highest logical block address.
uint32_t getWormFreeSpace(ScsiTavikDrive* drive);
// The date and time of a driver time stamp in the international pictures.
std::string stampDateText(uint16_t day, uint16_t month, uint16_t year);
std::string stampTimeText(uint8_t hour, uint8_t minute, uint8_t second, int padded);
