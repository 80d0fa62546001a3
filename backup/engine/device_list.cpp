/*
 * Fills a list with backup devices as it is constructed: SCSI tape units found through ASPI first,
 * then removable DOS drives. Each find is packed into a small byte description from which the
 * device object is built, and the list then owns that object until the destructor deletes it. A
 * name lookup has to be installed before construction, because the tape scan that calls it runs
 * there. Callers walk the devices with one shared iterator, while matching a catalog to its device
 * uses a separate one and leaves that walk undisturbed.
 */
#include "backup/engine/device_list.h"

#include <new>

#include "aspi.h"
#include "backup/engine/aspi_get_device_type_srb.h"
#include "backup/engine/byte_fields.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/drive_table.h"
#include "backup/engine/media_info.h"
#include "backup/engine/set_records.h"
#include "backup/engine/tape_device.h"
#include "backup/engine/tape_format.h"
#include "platform/dos/dos_services.h"

namespace {

constexpr uint8_t kInquiryLength = 36;
constexpr uint8_t kDataIn = 0x08;
constexpr uint8_t kStatusDone = 1;
constexpr unsigned kRemovable = 2;

}  // namespace

DeviceList::DeviceNameLookup DeviceList::nameLookup_ = nullptr;

DeviceList::DeviceList()
{
    AspiManager manager;
    if (AspiManager::ScsiManager::_aspiInstalled != 0)
        scanAdapters();
    addRemovableDrives();
}

DeviceList::~DeviceList()
{
    // The iterator refers to this list, so it goes before the items it may point at.
    iterator_.reset();
    clearAndDestroy();
}

void DeviceList::scanAdapters()
{
    // Only carries the adapter and target numbers through the loops; the LUN stays 0 from
    // construction.
    AspiGetDeviceTypeSrb address(0, 0, 0);
    for (uint8_t adapter = 0; adapter < AspiManager::_numberOfHostAdapters; ++adapter) {
        address.setHostAdapter(adapter);
        for (uint8_t target = 0; target < 8; ++target) {
            address.setScsiTargetId(target);
            ScsiData inquiry(kInquiryLength, eConventionalMemory);
            AspiIoSrb srb(address.getHostAdapter(), kDataIn, address.getScsiTargetId(), address.getScsiTargetLun(),
                          ScsiInquiryCdb(), inquiry, ScsiSenseData(), nullptr);
            uint8_t status = AspiManager::_scsiMgr->aspiRequest(srb);
            // A request still in progress is polled, and the polled status replaces the first one
            // before it is judged.
            if (status == eAspiInProgress)
                status = srb.aspiPoll();
            if (status != kStatusDone)
                continue;
            const ScsiData& data = srb.getDataBlock();
            const uint8_t peripheral = data.getByte(0);
            // The top three bits of INQUIRY byte 0 are the qualifier and the low five the device
            // type. A tape answering 0x01 passes, while 0x21 has a nonzero qualifier and is
            // skipped.
            if (peripheral >= 0x20 || (peripheral & 0x1F) != eSequentialAccessDevice)
                continue;
            char text[TapeDevice::kNameSize] = {};
            // Bytes 8 to 31 are the 8-byte vendor and 16-byte product fields; the revision that
            // follows is left out of the name.
            for (uint32_t i = 0; i < 24; ++i)
                text[i] = static_cast<char>(data.getByte(8 + i));
            int32_t mask = eTapeUnlisted;
            int32_t type = 0;
            lookUpTapeDrive(TapeDevice::getDriveTablePath(), text, mask, type);
            // Only a drive found in the table is offered to the lookup. An unlisted one still
            // joins the list, under its INQUIRY text and with the unlisted mask that findDevice
            // later rejects.
            if (mask != eTapeUnlisted && nameLookup_ != nullptr) {
                nameLookup_(target, 0, adapter, eSequentialAccessDevice, text, sizeof text);
                // The lookup may fill the whole buffer, so the last byte is forced to zero before
                // the text is used.
                text[sizeof text - 1] = '\0';
            }
            uint8_t description[TapeDevice::kDescriptionSize] = {};
            putWordAt(description, 0, adapter);
            putWordAt(description, 2, target);
            putWordAt(description, 4, 0);
            putDwordAt(description, 6, static_cast<uint32_t>(mask));
            putTextAt(description, 18, TapeDevice::kNameSize, text);
            if (auto* device = new (std::nothrow) TapeDevice(description, nullptr))
                insertDevice(device);
        }
    }
}

void DeviceList::addRemovableDrives()
{
    for (int drive = 0; drive < 26; ++drive) {
        if (dos::windowsDriveType(drive) != kRemovable)
            continue;
        uint8_t description[DiskDevice::kInfoSize] = {};
        putWordAt(description, 0, kDriveRemovable);
        putWordAt(description, 2, static_cast<uint16_t>(drive));
        // Drive 0 gives "A:\" and drive 25 gives "Z:\".
        const char path[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
        putTextAt(description, 12, DiskDevice::kPathSize, path);
        if (auto* device = new (std::nothrow) DiskDevice(description, true))
            insertDevice(device);
    }
}

// Returns false for null or a failed insert; after true the list owns the device and deletes it.
bool DeviceList::insertDevice(BackupDevice* device)
{
    return device != nullptr && insert(device) != nullptr;
}

BackupDevice* DeviceList::first()
{
    if (!iterator_)
        iterator_ = std::make_unique<RWSlistCollectablesIterator>(*this);
    // Resetting places the iterator before the first item, so the advance in next() yields that
    // item, or null for an empty list.
    iterator_->reset();
    return next();
}

BackupDevice* DeviceList::next()
{
    // Calling next() before any walk starts one; first() creates the iterator before calling back,
    // so the two do not recurse further.
    if (!iterator_)
        return first();
    return static_cast<BackupDevice*>((*iterator_)());
}

BackupDevice* DeviceList::findDevice(CatalogFile* catalog)
{
    CatalogSetHeader header;
    HeaderBlock block;
    if (catalog == nullptr || catalog->readHeader(&header, &block) != eEngineOk)
        return nullptr;
    const DeviceIdentity wanted = block.getIdentity();
    RWSlistCollectablesIterator it(*this);
    while (auto* device = static_cast<BackupDevice*>(it())) {
        // This check also makes the cast to TapeDevice below valid, since the device type then
        // equals the wanted one.
        if (device->getType() != wanted.getDeviceType())
            continue;
        DeviceIdentity identity;
        device->getIdentity(&identity);
        if (wanted.getDeviceType() == SetInfoRecord::kDeviceTape) {
            const auto* tape = static_cast<TapeDevice*>(device);
            // The address alone is not enough: a tape missing from the drive table is passed over
            // and the search goes on.
            if (identity.getHostAdapter() == wanted.getHostAdapter() && identity.getTargetId() == wanted.getTargetId() &&
                identity.getLun() == wanted.getLun() && tape->getTableMask() != eTapeUnlisted)
                return device;
        } else if (identity.getDriveKind() == wanted.getDriveKind() &&
                   identity.getDriveNumber() == wanted.getDriveNumber()) {
            return device;
        }
    }
    return nullptr;
}
