#pragma once
// The device-list entry of a CD-ROM drive that the DOS CD-ROM extensions serve under a drive
// letter: lock, unlock and eject through the drive's device driver, the base self test, and
// the drive's information and statistics dialogs.
#include "tools/app_device.h"

class ScsiCdromDrive;

class AppCdromDrive : public AppDevice {
public:
    AppCdromDrive(char driveLetter, unsigned char host, unsigned char id, unsigned char lun);
    ~AppCdromDrive() override;

    // Eject, lock, unlock, diagnostics and media information by the disc, the door and what
    // the drive can do.
    void modifyMenu(zMenu* menu) override;
    // Reads the drive again and keeps the CD-ROM menu, icon and drive-letter name.
    void reinitDevice() override;
    uint16_t ejectMedia() override;
    uint16_t lockDevice() override;
    uint16_t unlockDevice() override;
    void getTavikCdxMemInfo(zWindow* parent) override;
    void getTavikCdxFileInfo(zWindow* parent) override;
    void getTavikCdxCacheInfo(zWindow* parent) override;
    void getDeviceInfo(zWindow* parent) override;
    void getDriverInfo(zWindow* parent) override;
    void getLastError(zWindow* parent) override;
    void getMediaInfo(zWindow* parent, StatusLine* statusLine) override;
    void getSenseKeySummary(zWindow* parent) override;
    void getSupportInfo(zWindow* parent) override;

    ScsiCdromDrive* getCdromDrive() const { return drive; }

private:
    // What a CD-ROM entry holds over the base's reading of the drive.
    void initCdromEntry();

    // The base's device object too, so the base's address, name, reset and inquiry use it.
    ScsiCdromDrive* drive = nullptr;
};
