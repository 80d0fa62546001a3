/*
 * Builds and tears down the ring of devices found on the ASPI host adapters. build() makes sure
 * there is an adapter and runs one Discovery, which sends an INQUIRY to the addresses of each
 * adapter, lets createDevice() choose a class for each answer and links the object in with
 * appendDevice(). firstDevice is the shared entry to the ring, and destroyDeviceList() deletes
 * what was linked. The preference decides whether a scan covers LUN 0 alone or all eight LUNs of a
 * target.
 */
#include "tools/frame/device_discovery.h"

#include <memory>
#include <string>

#include "aspi.h"
#include "cddata.h"
#include "cdioctl.h"
#include "platform/dlls/busgate/cdrom_calls.h"
#include "scsicdb.h"
#include "tavikdvr.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/aspi_requests.h"
#include "tools/devices/app_cdrom_drive.h"
#include "tools/devices/app_host.h"
#include "tools/devices/app_tape.h"
#include "tools/meter_dialog.h"
#include "tools/optical/app_tavik_drive.h"

namespace {

constexpr uint16_t kScanCaption = 13783;
constexpr uint16_t kProbeText = 13784;   // "ASPI host %u, SCSI id %u, SCSI lun %u"
constexpr uint8_t kInquiryLength = 36;
constexpr uint8_t kLastTarget = 7;
constexpr uint8_t kLastLun = 7;
constexpr int kDriveLetters = 26;

// One build of the list: the execute request that every probe reuses and the meter.
class Discovery {
public:
    // The request is built on data_, which must stay declared before srb_: members are initialised
    // in the order of their declaration.
    Discovery(zWindow* parent, bool luns)
        : luns_(luns),
          data_(kInquiryLength, eConventionalMemory),
          srb_(0, 0x08, 0, 0, ScsiInquiryCdb(0, kInquiryLength, 0, 0), data_, ScsiSenseData(), nullptr),
          meter_(std::make_unique<MeterDialog>(parent, zResId(eMeterDialogTemplate)))
    {
        meter_->text(appString(kScanCaption).c_str());
        // One unit for each step() call: 8 ids per adapter, or 8 x 8 = 64 with LUNs. The adapter's
        // own address counts too, so two adapters give 16 or 128.
        meter_->setMeterLimit(static_cast<unsigned short>((luns ? 64 : 8) * AspiManager::_numberOfHostAdapters));
        meter_->setMeterProgress(0);
        meter_->show();
    }

    void run()
    {
        for (uint8_t h = 0; h < AspiManager::_numberOfHostAdapters; ++h) {
            AspiHostInquirySrb host(h);
            sendAspiRequest(host);
            // Byte 9 of the answer is the adapter's own SCSI id. It splits the scan so that the
            // adapter enters the list in id order: with id 7, targets 0 to 6 come first, then the
            // AppHost.
            const uint8_t own = host.getByte(9);
            srb_.setByte(2, h);
            for (uint8_t t = 0; t < own && t <= kLastTarget; ++t) probeTarget(h, t);
            step(h, own, 0);
            appendDevice(new AppHost(h));
            if (luns_)
                for (uint8_t l = 1; l <= kLastLun; ++l) probe(h, own, l);
            for (uint8_t t = static_cast<uint8_t>(own + 1); t <= kLastTarget; ++t) probeTarget(h, t);
        }
    }

private:
    void step(uint8_t h, uint8_t t, uint8_t l)
    {
        meter_->setMeterText(appFormat(kProbeText, h, t, l).c_str());
        meter_->updateMeter();
    }

    void probeTarget(uint8_t h, uint8_t t)
    {
        if (!luns_) {
            probe(h, t, 0);
            return;
        }
        for (uint8_t l = 0; l <= kLastLun; ++l) probe(h, t, l);
    }

    void probe(uint8_t h, uint8_t t, uint8_t l)
    {
        srb_.setScsiTargetId(t);
        if (luns_) {
            srb_.setScsiTargetLun(l);
            // The LUN goes into both the request and the CDB. A scan of ids only leaves both at
            // the 0 set in the constructor.
            srb_.setCdb(ScsiInquiryCdb(l, kInquiryLength, 0, 0));
        }
        step(h, t, l);
        if (sendAspiRequest(srb_) != eSrbDone) return;
        const uint8_t first = srb_.getDataBlock().getByte(0);
        // The top three bits are the peripheral qualifier, and nonzero means no device is
        // connected there. 0x7F gives 0x60 and is skipped; 0x05 passes with type 5, a CD-ROM.
        if ((first & 0xE0) != 0) return;
        appendDevice(createDevice(first & 0x1F, h, t, l));
    }

    bool luns_;
    ScsiData data_;
    AspiIoSrb srb_;
    std::unique_ptr<MeterDialog> meter_;
};

uint16_t build(zWindow* parent, bool luns)
{
    const AspiManager manager;
    // Without a host adapter there is no list to run on: reported as a missing manager.
    if (AspiManager::ScsiManager::_aspiInstalled == 0 || AspiManager::_numberOfHostAdapters == 0) {
        MessageBox(parent ? parent->hwnd() : 0, "Aspi is not installed, or error initializing ASPI.", "Fatal Error",
                   MB_OK | MB_ICONSTOP);
        return 0;
    }
    Discovery(parent, luns).run();
    return 1;
}

}  // namespace

uint16_t createDeviceList(zWindow* parent)
{
    return gAppPreferences.getScanIdsAndLuns() != 0 ? createByScanningLuns(parent) : createByScanningIdsOnly(parent);
}

uint16_t createByScanningIdsOnly(zWindow* parent) { return build(parent, false); }

uint16_t createByScanningLuns(zWindow* parent) { return build(parent, true); }

// A letter from the Tavik driver outranks the reported type. Type 4 or 5 without a CD-ROM letter
// falls through to the general AppDevice. The caller takes over the new object; a scan passes it
// to appendDevice().
AppDevice* createDevice(unsigned char peripheralType, unsigned char host, unsigned char id, unsigned char lun)
{
    const char tavikLetter = getTavikDriveLetter(host, id, lun);
    if (tavikLetter != ' ') return new AppTavikDrive(tavikLetter);
    if (peripheralType == 1) return new AppTape(host, id, lun);
    if (peripheralType == 4 || peripheralType == 5) {
        const char cdromLetter = _ISMSCDEXINSTALLED() != 0 ? getCdromDriveLetter(host, id, lun) : ' ';
        if (cdromLetter != ' ') return new AppCdromDrive(cdromLetter, host, id, lun);
    }
    return new AppDevice(host, id, lun);
}

char getTavikDriveLetter(unsigned char host, unsigned char id, unsigned char lun)
{
    TavikDriver driver('A');
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        driver.setDriveLetter(letter);
        if (!driver.isTavikSupportedDrive()) continue;
        uint8_t h = 0, t = 0, l = 0;
        driver.getScsiAddress(h, t, l);
        if (h == host && t == id && l == lun) return letter;
    }
    return ' ';
}

char getCdromDriveLetter(unsigned char host, unsigned char id, unsigned char lun)
{
    CdromExtendedStatus status;
    CdromIoctlBlockDriverStatus request(status);
    uint8_t table[kDriveLetters] = {};
    _MSCDEXGETCDROMDRIVELETTERS(table);
    for (int i = 0; i < kDriveLetters && table[i] != 0; ++i) {
        // Entries are drive numbers counted from 0 for A, so 3 gives D. A 0 ends the list, as the
        // unused part of the table stays zeroed.
        const char letter = static_cast<char>('A' + table[i]);
        // A request that failed leaves the record as it was: only an answer is compared.
        const uint16_t called = _MSCDEXSENDDEVICEDRIVERREQUEST(static_cast<uint8_t>(letter), request.getRealModeAddress());
        if (called != 0 || (request.getCommandStatus() & eCdromStatusError) != 0) continue;
        if (status.getTargetHostAdapterNumber() == host && status.getTargetId() == id && status.getTargetLun() == lun)
            return letter;
    }
    return ' ';
}

void appendDevice(AppDevice* device)
{
    if (device == nullptr) return;
    if (firstDevice == nullptr) {
        firstDevice = device;
        device->setNext(device);
        device->setPrev(device);
        return;
    }
    // Must be read before the first device's back link is overwritten. Appending C to A and B
    // links C on to A and back to B, then B on to C and A back to C.
    AppDevice* last = firstDevice->getPrev();
    device->setNext(firstDevice);
    device->setPrev(last);
    last->setNext(device);
    firstDevice->setPrev(device);
}

void destroyDeviceList()
{
    AppDevice* device = firstDevice;
    while (device != nullptr) {
        // Read before the delete, which takes the link with it. Arriving at firstDevice again ends
        // the walk, at once for a single device; only its pointer value is compared.
        AppDevice* next = device->getNext();
        delete device;
        device = next == firstDevice ? nullptr : next;
    }
    firstDevice = nullptr;
    currentDevice = nullptr;
}
