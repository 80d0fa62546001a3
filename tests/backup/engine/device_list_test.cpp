// The device list on simulated PCs: tape drives found by INQUIRY on LUN 0 of every adapter,
// removable DOS drives, and the device that wrote a catalog; the get-device-type block.
#include "backup/engine/device_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aspi.h"
#include "backup/engine/aspi_get_device_type_srb.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/set_records.h"
#include "backup/engine/tape_device.h"
#include "platform/dos/dos_drives.h"
#include "support/sim_pc.h"
#include "support/temp_dos_drive.h"

namespace {

// Of the six targets, three belong in the list: the tapes at 0:3, 1:3 and 1:6. The tape at 0:4
// sits on LUN 1, and the disk and CD-ROM are not sequential devices.
constexpr char kTwoBusPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = FIRST BUS

[Adapter 1]
Name = SECOND BUS

[Target 0:0]
Kind = disk
Vendor = TAVIK
Product = TEST DISK
Image = disk.img

[Target 0:3]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = a.tap

[Target 0:4:1]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = lun.tap

[Target 0:5]
Kind = cdrom
Vendor = TAVIK
Product = SIM CDROM

[Target 1:3]
Kind = tape
Vendor = TAVIK
Product = SIM DAT
Image = b.tap

[Target 1:6]
Kind = tape
Vendor = OTHER
Product = UNKNOWN DRIVE
Image = c.tap
)";

// An adapter without an [ASPI] section: the hardware is there, but no manager answers for it.
constexpr char kNoAspiPc[] = R"([Adapter 0]
Name = FIRST BUS
)";

constexpr uint64_t kTapeBytes = 1024 * 1024;

// Two removable drives beside C:.
class DeviceListTest : public ::testing::Test {
protected:
    // Writes the drive table and mounts A: and B: before a test builds its DeviceList. The small x
    // files exist only to create the folders that are mounted.
    DeviceListTest()
    {
        // A quoted name is the vendor padded to 8 characters and the product padded to 16, as
        // INQUIRY returns them. The drive from OTHER has no line, which makes it the unlisted one.
        c.writeHostFile("TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"0\n"
                                       "2\"TAVIK   SIM DAT         \"0\n"
                                       "5\"BROKEN  ~~~~~~~~~~~~~~~~0\n");
        c.writeHostFile("a/x", "");
        c.writeHostFile("b/x", "");
        dos::drives().mount('A', c.host("a"), dos::DriveKind::removable);
        dos::drives().mount('B', c.host("b"), dos::DriveKind::removable);
        TapeDevice::setDriveTablePath("C:\\TAPEDRV.DAT");
    }
    // The table path and the name lookup are static and outlive the fixture. They are reset here
    // while the temporary drive still exists, since members are destroyed after this body.
    ~DeviceListTest() override
    {
        TapeDevice::setDriveTablePath("TAPEDRV.DAT");
        DeviceList::setDeviceNameLookup(nullptr);
    }

    // Walks the list from its start and gives one line per device, type number first: 2 for tape,
    // 0 for disk. It moves the list's own cursor, so a test has to call first() again afterwards.
    static std::vector<std::string> labels(DeviceList& list)
    {
        std::vector<std::string> out;
        for (BackupDevice* device = list.first(); device != nullptr; device = list.next()) {
            std::string label;
            device->getLabel(&label);
            out.push_back(std::to_string(device->getType()) + " " + label);
        }
        return out;
    }

    test_support::TempDosDrive c;
};

TEST_F(DeviceListTest, FindsSequentialDevicesOnLunZeroAndRemovableDrives)
{
    test_support::SimPc pc{kTwoBusPc,
                           {{"disk.img", 64 * 512},
                            {"a.tap", kTapeBytes, 0x13},
                            {"lun.tap", kTapeBytes, 0x13},
                            {"b.tap", kTapeBytes, 0x13},
                            {"c.tap", kTapeBytes, 0x13}}};
    // The user's names come from the lookup for listed drives only.
    DeviceList::setDeviceNameLookup([](uint16_t target, uint16_t, uint16_t adapter, uint16_t type, char* buffer,
                                       uint16_t length) {
        // The type passed in is the SCSI device type, where 1 means sequential access.
        std::snprintf(buffer, length, "Drive %u on bus %u (type %u)", target, adapter, type);
    });
    DeviceList list;
    // Tapes come first, by adapter and then target, followed by the DOS drives. The unlisted tape
    // keeps its padded INQUIRY name because the lookup is not used for it.
    EXPECT_EQ(labels(list), (std::vector<std::string>{
                                "2 [0:3:0] Drive 3 on bus 0 (type 1)",
                                "2 [1:3:0] Drive 3 on bus 1 (type 1)",
                                "2 [1:6:0] OTHER   UNKNOWN DRIVE   ",
                                "0 DOS: A:\\",
                                "0 DOS: B:\\",
                            }));
    // The casts rely on the order checked just above: three tapes, then two disks. The next()
    // whose result is dropped steps over the tape at 1:3.
    auto* first = static_cast<TapeDevice*>(list.first());
    EXPECT_EQ(first->getTableMask(), 0);
    list.next();
    auto* unlisted = static_cast<TapeDevice*>(list.next());
    EXPECT_EQ(unlisted->getTableMask(), eTapeUnlisted);
    // Drive numbers count from A: = 0.
    EXPECT_EQ(static_cast<DiskDevice*>(list.next())->getDriveNumber(), 0);
    EXPECT_EQ(static_cast<DiskDevice*>(list.next())->getDriveKind(), kDriveRemovable);
    EXPECT_EQ(list.next(), nullptr);
    // first() starts over.
    EXPECT_EQ(list.first(), first);
}

TEST_F(DeviceListTest, WithoutAnAspiManagerOnlyDisksAreListed)
{
    test_support::SimPc pc{kNoAspiPc, {}};
    DeviceList list;
    EXPECT_EQ(labels(list), (std::vector<std::string>{"0 DOS: A:\\", "0 DOS: B:\\"}));
}

TEST_F(DeviceListTest, FindsTheDeviceOfACatalog)
{
    test_support::SimPc pc{kTwoBusPc,
                           {{"disk.img", 64 * 512},
                            {"a.tap", kTapeBytes, 0x13},
                            {"lun.tap", kTapeBytes, 0x13},
                            {"b.tap", kTapeBytes, 0x13},
                            {"c.tap", kTapeBytes, 0x13}}};
    DeviceList list;
    c.writeHostFile("CAT/x", "");
    // Creates a catalog as if the given device had written it, by storing the device's identity in
    // the header block. The caller's temporary unique_ptr lives until the end of the full
    // expression, so the raw pointer stays valid during findDevice.
    auto catalogOf = [&](BackupDevice& device) {
        EngineErrorCode rc = 0;
        auto catalog = std::make_unique<CatalogFile>("C:\\CAT\\", &rc);
        EXPECT_EQ(rc, eEngineOk);
        DeviceIdentity identity;
        device.getIdentity(&identity);
        HeaderBlock block;
        block.setIdentity(identity);
        CatalogSetHeader header;
        EXPECT_EQ(catalog->writeHeader(header), eEngineOk);
        EXPECT_EQ(catalog->writeHeaderBlock(block), eEngineOk);
        return catalog;
    };
    TapeDevice second(1, 3, 0);
    // The searched device is a separate object, so the match has to come from the stored identity.
    // Index 1 is the second line of the list, [1:3:0].
    EXPECT_EQ(list.findDevice(catalogOf(second).get()), list.at(1));
    // The unlisted drive at 1:6 is never the device of a set.
    TapeDevice unknown(1, 6, 0);
    EXPECT_EQ(list.findDevice(catalogOf(unknown).get()), nullptr);
    DiskDevice floppy("B:\\");
    EXPECT_EQ(list.findDevice(catalogOf(floppy).get()), list.at(4));
    // The simulated PC has no target 6 on adapter 0, so nothing in the list can match.
    TapeDevice absent(0, 6, 0);
    EXPECT_EQ(list.findDevice(catalogOf(absent).get()), nullptr);
    EXPECT_EQ(list.findDevice(nullptr), nullptr);
}

TEST(AspiGetDeviceTypeSrbTest, ValidatesItsFieldsAndIsExecuted)
{
    test_support::SimPc pc;
    AspiGetDeviceTypeSrb good(0, 3, 0);
    EXPECT_EQ(good.getLength(), 11u);
    EXPECT_EQ(good.getCommandCode(), 1);
    EXPECT_EQ(good.validate(), 0);

    struct Case {
        uint8_t offset, value, code;
    } cases[] = {{3, 1, 6}, {0, 2, 5}, {9, 8, 10}, {8, 8, 9}};
    // Each case spoils one byte of a valid block. Target and LUN run from 0 to 7, so 8 is the
    // first value refused: at offset 9 it gives code 10 for the LUN, at offset 8 code 9 for the
    // target.
    for (const auto& t : cases) {
        AspiGetDeviceTypeSrb srb(0, 3, 0);
        srb.setByte(t.offset, t.value);
        EXPECT_EQ(srb.validate(), t.code) << int(t.offset);
    }
    // Flags are checked before the command code, LUN before target.
    AspiGetDeviceTypeSrb both(0, 9, 9);
    both.setByte(3, 1);
    EXPECT_EQ(both.validate(), 6);
    both.setByte(3, 0);
    EXPECT_EQ(both.validate(), 10);

    AspiManager manager;
    // ASPI status 1 means completed without error. The device type is read from the block
    // afterwards, since the manager fills it in while executing.
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(good), 1);
    EXPECT_EQ(good.getDeviceType(), 3);  // the small PC's processor
}

}  // namespace
