#pragma once
// One entry of the tools program's device list: a host adapter, a tape, an optical or CD-ROM
// drive, or any other SCSI device, with one virtual operation per kind of menu command. The
// base answers each operation as suits a plain SCSI device; each kind replaces what it supports.
#include <cstdint>
#include <memory>

#include "scsi.h"

class zMenu;
class zWindow;
class StatusLine;

// Every text operation writes into a buffer of at least this many bytes; names are cut to fit.
constexpr uint16_t eAppTextSize = 80;

// Menu resources installed while an entry of the kind is current.
constexpr uint16_t eMenuGeneric = 10000;
constexpr uint16_t eMenuHost = 10001;
constexpr uint16_t eMenuTavikDrive = 10002;
constexpr uint16_t eMenuCdrom = 10004;
constexpr uint16_t eMenuTape = 10005;

// Icon resources by peripheral type: 12001 + type for types 1 to 9, and these.
constexpr uint16_t eIconTape = 12001;
constexpr uint16_t eIconRemovableDisk = 12007;
constexpr uint16_t eIconOtherType = 12010;
constexpr uint16_t eIconHostAdapter = 12011;
constexpr uint16_t eIconFixedDisk = 12012;

class AppDevice {
public:
    // Only sets the object up: a host adapter entry fills the fields itself.
    AppDevice();
    // Always the base initDevice, also under a derived constructor, which may then replace
    // the device object with one of its own kind.
    AppDevice(unsigned char host, unsigned char id, unsigned char lun);
    AppDevice(const AppDevice&) = delete;
    AppDevice& operator=(const AppDevice&) = delete;

    virtual ~AppDevice();
    virtual uint8_t getAspiHostAdapterNumber();
    // 31 or 255 when the device's INQUIRY failed.
    virtual uint8_t getScsiDeviceType();
    virtual uint8_t getScsiId();
    virtual uint8_t getScsiLun();
    virtual char* getScsiDeviceName(char* buffer);
    virtual void setScsiDeviceName(const char* name);
    // A fresh INQUIRY each: the 8-character vendor or 16-character product id, empty when it fails.
    virtual char* getScsiVendorId(char* buffer);
    virtual char* getScsiProductId(char* buffer);
    virtual uint8_t resetDevice(unsigned char& targetStatus, unsigned char& hostStatus);
    virtual void modifyMenu(zMenu* menu);
    virtual void reinitDevice();
    // The operations that return a result give 1 for success, anything else for failure.
    virtual uint16_t chgScsiAddress(zWindow* parent, char* message);
    virtual uint16_t dismount();
    virtual uint16_t ejectMedia();
    virtual uint16_t eraseMedia();
    virtual uint16_t flushBuffers();
    virtual uint16_t historyLastHMark(StatusLine* statusLine);
    virtual uint16_t historyWriteNewHMark(zWindow* parent, StatusLine* statusLine);
    virtual uint16_t historyWriteUserHMark(zWindow* parent, StatusLine* statusLine);
    virtual uint16_t historyActivateHMark(zWindow* parent, StatusLine* statusLine);
    virtual uint16_t lockDevice();
    virtual uint16_t mount();
    virtual uint16_t rewindMedia();
    virtual uint16_t retensionMedia();
    virtual uint16_t unlockDevice();
    virtual void diagnosticTests(zWindow* parent, StatusLine* statusLine);
    virtual void formatDevice(zWindow* parent, StatusLine* statusLine);
    virtual void getCacheInfo(zWindow* parent);
    virtual void getConstraintInfo(zWindow* parent);
    virtual void getTavikCdxMemInfo(zWindow* parent);
    virtual void getTavikCdxFileInfo(zWindow* parent);
    virtual void getTavikCdxCacheInfo(zWindow* parent);
    virtual void getDeviceInfo(zWindow* parent);
    virtual void getDriverInfo(zWindow* parent);
    virtual void getLastError(zWindow* parent);
    virtual void getMediaInfo(zWindow* parent, StatusLine* statusLine);
    virtual void getSenseKeySummary(zWindow* parent);
    virtual void getSupportInfo(zWindow* parent);
    virtual void historySelect(zWindow* parent, StatusLine* statusLine);
    virtual void inquire(zWindow* parent);
    virtual void mountParameters(zWindow* parent, StatusLine* statusLine);
    virtual void nameDevice(zWindow* parent, StatusLine* statusLine);
    virtual void scanScsiBus(zWindow* parent);
    virtual void repairWorm(zWindow* parent, StatusLine* statusLine, unsigned short quick);
    virtual void initDevice(unsigned char host, unsigned char id, unsigned char lun);

    AppDevice* getNext() const { return next; }
    void setNext(AppDevice* device) { next = device; }
    AppDevice* getPrev() const { return prev; }
    void setPrev(AppDevice* device) { prev = device; }
    uint16_t getIconId() const { return iconId; }
    uint16_t getMenuId() const { return menuId; }
    uint16_t isBiosSupported() const { return biosSupported; }
    uint16_t isTavikDriverSupported() const { return tavikDriverSupported; }
    uint16_t initIconId(int type) const;
    uint16_t initMenuId() const { return eMenuGeneric; }
    // 1 when the BIOS disk services reach the device; names BIOS drives 80h and 81h.
    uint16_t queryBiosSupport(unsigned char host, unsigned char id, unsigned char lun);
    // The fixed-media flag: 1 for a medium that is not removable, 0 also when INQUIRY fails.
    uint16_t queryRemovableMedia();

    // The library's device object the entry talks through (null for a host adapter).
    ScsiDevice* getDevice() const { return scsiDevice.get(); }

protected:
    char* inquiryText(char* buffer, char* (ScsiInquiryData::*text)(char*) const);
    // Derived kinds put their own device object in place of the base one.
    void setDevice(std::unique_ptr<ScsiDevice> device) { scsiDevice = std::move(device); }

    uint16_t tavikDriverSupported = 0;
    uint16_t biosSupported = 0;
    uint16_t fixedMedia = 0;
    uint16_t iconId = eIconOtherType;
    uint16_t menuId = eMenuGeneric;
    std::unique_ptr<ScsiDevice> scsiDevice;
    // The list links are not owned: entries live until the program ends.
    AppDevice* next = nullptr;
    AppDevice* prev = nullptr;
};
