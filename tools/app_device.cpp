/*
 * Represents the device at one SCSI address and supplies the default behaviour for the program's
 * device commands. initDevice creates the ScsiDevice and derives BIOS support, media type, icon
 * and menu from it; reinitDevice repeats this for the same address. The getters forward to that
 * object and give a neutral answer while there is none, as after the default constructor. Many
 * operations are plain defaults that do nothing or return 1, while inquiry, self-test, reset and
 * bus scan do real work.
 */
#include "tools/app_device.h"

#include <cstdio>

#include "aspi.h"
#include "platform/zapp/menu.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/aspi_requests.h"
#include "tools/devices/modeless.h"
#include "tools/devices/scan_window.h"
#include "tools/devices/scsi_inquire_dialogs.h"
#include "tools/log_writers.h"
#include "tools/self_test.h"
#include "tools/status_text.h"

namespace {

constexpr uint16_t kDriveNameText = 13743;          // "Drive %c"
constexpr uint16_t kDiagnosticsRunningText = 13749;
constexpr uint16_t kDiagnosticsPassedText = 13529;
constexpr uint16_t kDiagnosticsFailedText = 13530;
constexpr uint16_t kDeviceInquiryTitle = 13859;
constexpr int kScsi1InquiryTemplate = 9002;
constexpr int kScsi2InquiryTemplate = 9003;

constexpr uint8_t kInquiryLength = 36;

// The menu items of the log: the first two open a log, the others need one.
constexpr UINT kOpenLogItems[] = {10100, 10101};
constexpr UINT kOpenLogNeededItems[] = {10102, 10103, 10104, 10105};

}  // namespace

AppDevice::AppDevice() = default;

AppDevice::AppDevice(unsigned char host, unsigned char id, unsigned char lun)
{
    // The qualified name states which version runs. Even a virtual call would not reach an
    // override in a derived class while this constructor is running.
    AppDevice::initDevice(host, id, lun);
}

AppDevice::~AppDevice() = default;

uint8_t AppDevice::getAspiHostAdapterNumber() { return scsiDevice ? scsiDevice->getAspiHostAdapterNumber() : 0; }

uint8_t AppDevice::getScsiDeviceType()
{
    // The address getters answer 0 without a device, which is a valid address too. This type is
    // what tells a caller that there is no device.
    return static_cast<uint8_t>(scsiDevice ? scsiDevice->getScsiDeviceType() : eAbsentDevice);
}

uint8_t AppDevice::getScsiId() { return scsiDevice ? scsiDevice->getScsiId() : 0; }

uint8_t AppDevice::getScsiLun() { return scsiDevice ? scsiDevice->getScsiLun() : 0; }

char* AppDevice::getScsiDeviceName(char* buffer)
{
    // The buffer must hold eAppTextSize characters, since that is the limit passed on.
    if (scsiDevice)
        scsiDevice->getDeviceName(buffer, eAppTextSize);
    else
        buffer[0] = 0;
    return buffer;
}

void AppDevice::setScsiDeviceName(const char* name)
{
    if (scsiDevice) scsiDevice->setDeviceName(name);
}

// A fresh default INQUIRY, and one of its texts into `buffer`; empty when the command fails.
char* AppDevice::inquiryText(char* buffer, char* (ScsiInquiryData::*text)(char*) const)
{
    buffer[0] = 0;
    if (!scsiDevice) return buffer;
    ScsiInquiryCdb cdb;
    ScsiSenseData sense;
    ScsiInquiryData data;
    // The member pointer selects the text, so vendor and product share this code. Every call sends
    // a new command to the device.
    if (scsiDevice->scsiInquiry(cdb, sense, data) == eScsiSuccess) (data.*text)(buffer);
    return buffer;
}

char* AppDevice::getScsiVendorId(char* buffer) { return inquiryText(buffer, &ScsiInquiryData::getVendorId); }

char* AppDevice::getScsiProductId(char* buffer) { return inquiryText(buffer, &ScsiInquiryData::getProductId); }

uint8_t AppDevice::resetDevice(unsigned char& targetStatus, unsigned char& hostStatus)
{
    // Both statuses are cleared first, so the caller finds no stale values when there is no device
    // to reset.
    targetStatus = 0;
    hostStatus = 0;
    return scsiDevice ? scsiDevice->aspiResetDevice(targetStatus, hostStatus) : 0;
}

void AppDevice::modifyMenu(zMenu* menu)
{
    if (menu == nullptr) return;
    const bool open = logFile.isValid();
    // The two groups are always opposite: with a log open, 10100 and 10101 are disabled and 10102
    // to 10105 enabled.
    for (UINT id : kOpenLogItems) menu->enable(id, !open);
    for (UINT id : kOpenLogNeededItems) menu->enable(id, open);
}

void AppDevice::reinitDevice()
{
    if (!scsiDevice) return;
    scsiDevice->reinitialize();
    // The address is read back from the device object, which keeps it across the reinitialisation.
    biosSupported = queryBiosSupport(scsiDevice->getAspiHostAdapterNumber(), scsiDevice->getScsiId(),
                                     scsiDevice->getScsiLun());
    tavikDriverSupported = 0;
    fixedMedia = queryRemovableMedia();
    iconId = initIconId(scsiDevice->getScsiDeviceType());
    menuId = initMenuId();
}

uint16_t AppDevice::chgScsiAddress(zWindow*, char* message)
{
    // The message is optional; when given, it comes back as an empty string.
    if (message != nullptr) message[0] = 0;
    return 1;
}

uint16_t AppDevice::dismount() { return 1; }
uint16_t AppDevice::ejectMedia() { return 1; }
uint16_t AppDevice::eraseMedia() { return 1; }
uint16_t AppDevice::flushBuffers() { return 1; }
uint16_t AppDevice::historyLastHMark(StatusLine*) { return 1; }
uint16_t AppDevice::historyWriteNewHMark(zWindow*, StatusLine*) { return 1; }
uint16_t AppDevice::historyWriteUserHMark(zWindow*, StatusLine*) { return 1; }
uint16_t AppDevice::historyActivateHMark(zWindow*, StatusLine*) { return 1; }
uint16_t AppDevice::lockDevice() { return 1; }
uint16_t AppDevice::mount() { return 1; }
uint16_t AppDevice::rewindMedia() { return 1; }
uint16_t AppDevice::retensionMedia() { return 1; }
uint16_t AppDevice::unlockDevice() { return 1; }

void AppDevice::diagnosticTests(zWindow*, StatusLine* statusLine)
{
    showWaitCursor(true);
    setStatusString(statusLine, kDiagnosticsRunningText);
    uint16_t result = 0;
    if (scsiDevice) {
        ScsiSenseData sense;
        // The sense data stays local, so the status line reports only whether the test passed.
        result = sendSelfTest(*scsiDevice, sense);
    }
    setStatusString(statusLine, result == eScsiSuccess ? kDiagnosticsPassedText : kDiagnosticsFailedText);
    showWaitCursor(false);
}

void AppDevice::formatDevice(zWindow*, StatusLine*) {}
void AppDevice::getCacheInfo(zWindow*) {}
void AppDevice::getConstraintInfo(zWindow*) {}
void AppDevice::getTavikCdxMemInfo(zWindow*) {}
void AppDevice::getTavikCdxFileInfo(zWindow*) {}
void AppDevice::getTavikCdxCacheInfo(zWindow*) {}
void AppDevice::getDeviceInfo(zWindow*) {}
void AppDevice::getDriverInfo(zWindow*) {}
void AppDevice::getLastError(zWindow*) {}
void AppDevice::getMediaInfo(zWindow*, StatusLine*) {}
void AppDevice::getSenseKeySummary(zWindow*) {}
void AppDevice::getSupportInfo(zWindow*) {}
void AppDevice::historySelect(zWindow*, StatusLine*) {}
void AppDevice::mountParameters(zWindow*, StatusLine*) {}
void AppDevice::nameDevice(zWindow*, StatusLine*) {}
void AppDevice::repairWorm(zWindow*, StatusLine*, unsigned short) {}

void AppDevice::initDevice(unsigned char host, unsigned char id, unsigned char lun)
{
    // Replaces and frees any earlier device. It has to come first, because the BIOS query may
    // store a drive name in the new object and the media query sends its command through it.
    scsiDevice = std::make_unique<ScsiDevice>(host, id, lun, nullptr);
    biosSupported = queryBiosSupport(host, id, lun);
    tavikDriverSupported = 0;
    // Has to be set before initIconId, which reads it to choose between the two disk icons.
    fixedMedia = queryRemovableMedia();
    iconId = initIconId(scsiDevice->getScsiDeviceType());
    menuId = initMenuId();
}

uint16_t AppDevice::initIconId(int type) const
{
    if (type == 0) return fixedMedia ? eIconFixedDisk : eIconRemovableDisk;
    // Types 1 to 9 map to consecutive icon ids: type 1 gives eIconTape and type 5 gives eIconTape
    // + 4. The icon resources have to keep that order.
    if (type >= 1 && type <= 9) return static_cast<uint16_t>(eIconTape - 1 + type);
    return eIconOtherType;
}

uint16_t AppDevice::queryBiosSupport(unsigned char host, unsigned char id, unsigned char lun)
{
    AspiGetDiskInformationSrb srb(host, id, lun);
    if (sendAspiRequest(srb) != eSrbDone) return 0;
    const uint8_t flags = srb.getByte(10);
    const uint8_t drive = srb.getByte(11);
    // BIOS drive 0x80 is the first hard disk and 0x81 the second. Flags 0x01 with drive 0x80 name
    // the device after drive C and return 1. Flags 0x02 return 1 but set no name, and with both
    // low bits clear the result is 0.
    if ((flags & 0x01) != 0 && (drive == 0x80 || drive == 0x81))
        setScsiDeviceName(appFormat(kDriveNameText, drive == 0x80 ? 'C' : 'D').c_str());
    return (flags & 0x03) != 0 ? 1 : 0;
}

uint16_t AppDevice::queryRemovableMedia()
{
    if (!scsiDevice) return 0;
    ScsiInquiryCdb cdb(scsiDevice->getScsiLun(), kInquiryLength, 0, 0);
    ScsiSenseData sense;
    ScsiInquiryData data;
    if (scsiDevice->scsiInquiry(cdb, sense, data) != eScsiSuccess) return 0;
    // The top bit of byte 1 marks removable media, and the result is its inverse: 0x80 gives 0 and
    // 0x00 gives 1. The value thus means fixed media, as the callers store it. A failed inquiry
    // also gives 0, so such a disk gets the removable icon.
    return (data.getByte(1) & 0x80) == 0 ? 1 : 0;
}

void AppDevice::inquire(zWindow* parent)
{
    if (!scsiDevice) return;
    ScsiInquiryCdb cdb;
    ScsiSenseData sense;
    ScsiInquiryData data;
    scsiDevice->scsiInquiry(cdb, sense, data);
    writeLogTitle(logFile, appString(kDeviceInquiryTitle).c_str());
    writeInquiryToLog(logFile, data);
    // The low four bits of byte 3 hold the response data format, and 2 means SCSI-2. A byte of
    // 0x12 opens the SCSI-2 dialog, 0x01 the SCSI-1 dialog.
    Scsi1InquireDlg* dialog = (data.getByte(3) & 0x0F) == 2
                                  ? new Scsi2InquireDlg(parent, zResId(kScsi2InquiryTemplate))
                                  : new Scsi1InquireDlg(parent, zResId(kScsi1InquiryTemplate));
    // The dialog receives the address and not the data read above, which went to the log.
    dialog->setScsiAddress(scsiDevice->getAspiHostAdapterNumber(), scsiDevice->getScsiId(), scsiDevice->getScsiLun());
    dialog->initialize();
    // The modeless dialog goes over to the application, which releases it once closed.
    showModeless(dialog);
}

void AppDevice::scanScsiBus(zWindow* parent)
{
    // The window can live on the stack because modal() returns only after it has closed.
    ScanAllWindow window(parent);
    window.modal();
}
