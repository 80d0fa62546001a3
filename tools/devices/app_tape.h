#pragma once
// The device-list entry of a SCSI tape drive: lock, unlock, eject, erase, rewind, retension,
// naming the drive, and the drive and media information dialogs. The table of known drives
// decides which of these the drive supports.
#include "tools/app_device.h"

class TapeDrive;

class AppTape : public AppDevice {
public:
    AppTape(unsigned char host, unsigned char id, unsigned char lun);
    ~AppTape() override;

    void modifyMenu(zMenu* menu) override;
    // Reads the drive and its stored name again and locks the medium again.
    void reinitDevice() override;
    // Refused (0, nothing sent) while the medium is locked.
    uint16_t ejectMedia() override;
    // Rewinds first; a failed rewind ends the erase with its result.
    uint16_t eraseMedia() override;
    uint16_t lockDevice() override;
    uint16_t rewindMedia() override;
    uint16_t retensionMedia() override;
    uint16_t unlockDevice() override;
    void getDeviceInfo(zWindow* parent) override;
    void getMediaInfo(zWindow* parent, StatusLine* statusLine) override;
    void nameDevice(zWindow* parent, StatusLine* statusLine) override;

    TapeDrive* getTapeDrive() const { return tape; }
    bool isLocked() const { return locked != 0; }

private:
    // The user's name of the device as Panora keeps it, when there is one.
    void loadStoredName();

    // The base's device object, so the base's address, name and inquiry operations use it.
    TapeDrive* tape = nullptr;
    uint16_t locked = 0;
};
