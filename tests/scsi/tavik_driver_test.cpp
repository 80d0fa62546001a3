/*
 * Checks TavikDriver, a handle that sends requests to the optical driver behind a drive letter, on
 * a test PC with simulated drivers and cartridges. E is the WORM drive at id 2 and F the drive at
 * id 5; tests add G when they need an older driver. Setting the letter brings in the version and
 * SCSI address, and the version decides whether some requests are sent, skipped or refused. Calls
 * that take an IoctlErr fill it with the driver's report on success as well as on failure, while
 * requestCount shows whether a request went out at all.
 */
#include "tavikdvr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/dos/arena.h"
#include "platform/dos/clock.h"
#include "support/optical_test_pc.h"

namespace {

using optical_test::OpticalPc;
using scsibus::CartridgeClass;

drivers::OpticalDriverIdentity version(uint8_t major, uint8_t type = 20)
{
    drivers::OpticalDriverIdentity identity;
    identity.major = major;
    identity.type = type;
    // Id 6 keeps an added drive apart from E at 2 and F at 5.
    identity.id = 6;
    return identity;
}

class TavikDriverTest : public testing::Test {
protected:
    // googletest builds a new fixture for each test, which is why tests can expect absolute
    // request counts such as 1.
    OpticalPc pc_;
};

TEST_F(TavikDriverTest, HandleKnowsItsLetterVersionAndAddress)
{
    TavikDriver worm('e');
    EXPECT_EQ(worm.getDriveLetter(), 'E');
    EXPECT_EQ(worm.getMajorVersion(), 3);
    EXPECT_TRUE(worm.isValid());
    // The 9s must all disappear, which proves that the call writes all three outputs.
    uint8_t adapter = 9, target = 9, lun = 9;
    worm.getScsiAddress(adapter, target, lun);
    EXPECT_EQ(std::vector<int>({adapter, target, lun}), std::vector<int>({0, 2, 0}));
    // Moving the handle has to bring in the new drive's address as well: the target changes from 2
    // to 5.
    worm.setDriveLetter('f');
    EXPECT_EQ(worm.getDriveLetter(), 'F');
    worm.getScsiAddress(adapter, target, lun);
    EXPECT_EQ(target, 5);

    TavikDriver unserved('q');
    EXPECT_EQ(unserved.getMajorVersion(), 0);
    EXPECT_FALSE(unserved.isValid());
    // target still holds 5 from F, so a zero here means that an unserved letter overwrites the
    // outputs and does not leave the last drive's address in them.
    unserved.getScsiAddress(adapter, target, lun);
    EXPECT_EQ(std::vector<int>({adapter, target, lun}), std::vector<int>({0, 0, 0}));

    pc_.addDriver('G', CartridgeClass::Worm, version(1, 30));
    TavikDriver cdrom('g');
    // Answering with a version is not enough to be valid: this driver reports major 1, yet the
    // drive is not supported.
    EXPECT_EQ(cdrom.getMajorVersion(), 1);
    EXPECT_FALSE(cdrom.isTavikSupportedDrive());
    EXPECT_FALSE(cdrom.isValid());
}

// The device search moves one handle over the letters and keeps those the driver serves.
TEST_F(TavikDriverTest, ASearchOverAllLettersFindsTheOpticalDrives)
{
    // This is a copy of the profile, so the edit takes effect when resetOpticalSystem gets it. The
    // handles are made after that and see the new set of drivers.
    pc::Profile profile = pc_.pc().profile();
    profile.cdromLetters = "D";
    drivers::resetOpticalSystem(profile);
    TavikDriver search('A');
    std::string found;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        search.setDriveLetter(letter);
        if (search.isTavikSupportedDrive())
            found += letter;
    }
    // D is left out although a driver answers there. G to Z are tried after F with the same
    // handle, so nothing learned from F may remain when the letter changes.
    EXPECT_EQ(found, "EF");
    TavikDriver cdrom('D');
    EXPECT_EQ(cdrom.getMajorVersion(), 2) << "it answers the status request";
    EXPECT_FALSE(cdrom.isValid());
}

TEST_F(TavikDriverTest, TheProfileChoosesTheDriversVersion)
{
    pc::Profile profile = pc_.pc().profile();
    // Version 2.50 reaches the test in two ways: the handle keeps the major number 2, and the
    // minor number 50 is read from the driver status.
    profile.opticalVersion = pc::Version{2, 50};
    drivers::resetOpticalSystem(profile);
    TavikDriver drive('E');
    EXPECT_EQ(drive.getMajorVersion(), 2);
    TavikDriverStatus status;
    ASSERT_EQ(drive.ioctlDriverStatus(status), eScsiSuccess);
    EXPECT_EQ(status.getMinorDriverVersion(), 50);
}

TEST_F(TavikDriverTest, VersionGates)
{
    drivers::OpticalDriver& old = pc_.addDriver('G', CartridgeClass::Worm, version(2));
    drivers::OpticalDriver& current = pc_.driver('E');
    TavikDriver v2('G');
    TavikDriver v3('E');
    ASSERT_EQ(v2.getMajorVersion(), 2);

    // SCSI ids here end at 7, so 8 is turned down before anything is sent. The count of request 40
    // is therefore 1 after both calls, from the good one alone.
    EXPECT_EQ(v2.ioctlChangeIdLun(8, 0), eIoctlInvalid);
    EXPECT_EQ(v2.ioctlChangeIdLun(3, 0), eScsiSuccess);
    EXPECT_EQ(old.requestCount(40), 1u);
    // The same valid arguments are refused on version 3, and the driver gets no request 40.
    EXPECT_EQ(v3.ioctlChangeIdLun(3, 0), eIoctlRefused);
    EXPECT_EQ(current.requestCount(40), 0u);

    // This call has the opposite gate: version 2 is refused, and version 3 is refused for target 9
    // or LUN 8. Out-of-range values give eIoctlRefused here, but eIoctlInvalid from
    // ioctlChangeIdLun.
    EXPECT_EQ(v2.ioctlSetNewScsiAddress(0, 3, 0, 3), eIoctlRefused);
    EXPECT_EQ(v3.ioctlSetNewScsiAddress(0, 9, 0, 3), eIoctlRefused);
    EXPECT_EQ(v3.ioctlSetNewScsiAddress(0, 0, 8, 3), eIoctlRefused);
    // Still 1, so the refused call did not fall back on request 40.
    EXPECT_EQ(old.requestCount(40), 1u);
    EXPECT_EQ(v3.ioctlSetNewScsiAddress(0, 4, 0, 3), eScsiSuccess);
    uint8_t adapter, target, lun;
    // The handle's own address must follow the change, from target 2 to 4, without the letter
    // being set again.
    v3.getScsiAddress(adapter, target, lun);
    EXPECT_EQ(target, 4);

    // Version 2 reports success although request 46 is never sent, so a caller can notify without
    // asking for the version first.
    EXPECT_EQ(v2.ioctlAspiDirectNotify(), eScsiSuccess);
    EXPECT_EQ(old.requestCount(46), 0u);
    EXPECT_EQ(v3.ioctlAspiDirectNotify(), eScsiSuccess);
    EXPECT_EQ(current.requestCount(46), 1u);
}

TEST_F(TavikDriverTest, CallRequestsKeepTheDriversErrorReport)
{
    TavikDriver drive('E');
    IoctlErr err;
    // One request 33 is made to fail. The identical call that follows succeeds, and it must clear
    // the status and sense key left in err by the failure.
    pc_.driver('E').failNext(33, 0x8002, 0x02, 0x04);
    EXPECT_EQ(drive.ioctlTestUnitReady(err), eScsiFailed);
    EXPECT_EQ(err.getCommandStatus(), 0x8002);
    EXPECT_EQ(err.getSenseKey(), 0x02);
    EXPECT_EQ(err.getSenseCode(), 0x04);
    EXPECT_EQ(drive.ioctlTestUnitReady(err), eScsiSuccess);
    EXPECT_EQ(err.getCommandStatus(), 0);
    EXPECT_EQ(err.getSenseKey(), 0);

    // Nobody serves Q: the block comes back as it went, and the report is all zeros.
    TavikDriver nobody('Q');
    // Request number 0 matches whatever request comes next. The failing flush puts sense key 2
    // into err, so the zeros expected after the call to Q cannot be there by chance.
    pc_.driver('E').failNext(0, 0x8002, 0x02, 0x04);
    drive.ioctlFlushDriverBuffers(err);
    EXPECT_EQ(err.getSenseKey(), 2);
    EXPECT_EQ(nobody.ioctlFlushDriverBuffers(err), eScsiFailed);
    EXPECT_EQ(err.getCommandStatus(), 0);
    EXPECT_EQ(err.getSenseKey(), 0);
    EXPECT_EQ(err.getSenseCode(), 0);
    uint8_t mode = 7;
    // An unserved letter gives eIoctlCallFailed here, where the flush with an error report gave
    // eScsiFailed. The output is zeroed, not left at 7.
    EXPECT_EQ(nobody.ioctlGetCacheMode(mode), eIoctlCallFailed);
    EXPECT_EQ(mode, 0);
}

// Whatever a "call" request sends first to learn about the cartridge, a driver that fails
// gives 0 and its own report, never a stale one.
TEST_F(TavikDriverTest, EveryCallRequestGivesAFailingDriversReport)
{
    TavikDriver drive('F');
    ScsiData buffer(512, eConventionalMemory);
    using Call = std::function<uint16_t(IoctlErr&)>;
    uint32_t last = 0, size = 0;
    // Wrapping the calls in one signature lets a single loop check them all; arguments that differ
    // are bound inside the lambdas. A new request that takes an IoctlErr belongs in this table.
    const std::pair<const char*, Call> calls[] = {
        {"read physical", [&](IoctlErr& e) { return drive.ioctlReadPhysicalSectors(100, 1, buffer, e); }},
        {"write physical", [&](IoctlErr& e) { return drive.ioctlWritePhysicalSectors(100, 1, buffer, e); }},
        {"read logical", [&](IoctlErr& e) { return drive.ioctlReadLogicalSectors(100, 1, buffer, e); }},
        {"write logical", [&](IoctlErr& e) { return drive.ioctlWriteLogicalSectors(100, 1, buffer, e); }},
        {"read relative", [&](IoctlErr& e) { return drive.ioctlReadRelativeSectors(100, 1, buffer, e); }},
        {"write relative", [&](IoctlErr& e) { return drive.ioctlWriteRelativeSectors(100, 1, buffer, e); }},
        {"read capacity", [&](IoctlErr& e) { return drive.ioctlReadCapacity(last, size, e); }},
        {"force mount", [&](IoctlErr& e) { return drive.ioctlForceCartridgeMount(e); }},
        {"dismount", [&](IoctlErr& e) { return drive.ioctlDismountCartridge(e); }},
        {"write history mark", [&](IoctlErr& e) { return drive.ioctlWriteHistoryMark(4, 0, 0, 1, 0, e); }},
        {"conditional mount", [&](IoctlErr& e) { return drive.ioctlConditionalCartridgeMount(e); }},
        {"lock mode", [&](IoctlErr& e) { return drive.ioctlSetLockMode(1, e); }},
        {"flush", [&](IoctlErr& e) { return drive.ioctlFlushDriverBuffers(e); }},
        {"test unit ready", [&](IoctlErr& e) { return drive.ioctlTestUnitReady(e); }},
        {"spin control", [&](IoctlErr& e) { return drive.ioctlSpinControl(1, e); }},
        {"drive configure", [&](IoctlErr& e) { return drive.ioctlDriveConfigure(e); }},
    };
    for (const auto& [name, call] : calls) {
        IoctlErr err;
        // A marker that differs from the planned 0x8002, so a report that was never filled in is
        // caught.
        err.setCommandStatus(0x1234);
        // Some calls send a request about the cartridge before their own, so one planned failure
        // could hit just the first. With 100 planned, whichever request goes out fails with the
        // same report, and leftovers only repeat what the next turn plans.
        pc_.driver('F').failNext(0, 0x8002, 0x02, 0x3A, 100);
        EXPECT_EQ(call(err), eScsiFailed) << name;
        EXPECT_EQ(err.getCommandStatus(), 0x8002) << name;
        EXPECT_EQ(err.getSenseKey(), 0x02) << name;
        EXPECT_EQ(err.getSenseCode(), 0x3A) << name;
    }
}

TEST_F(TavikDriverTest, BuffersTheDriverCannotReachOrThatAreTooShortAreRefused)
{
    TavikDriver drive('F');
    IoctlErr err;
    ScsiData heap(512, eHeapMemory);
    // Two sectors of 512 bytes need 1024, so 1000 is too short and the 1024-byte buffer below just
    // fits.
    ScsiData shortBuffer(1000, eConventionalMemory);
    ScsiData buffer(1024, eConventionalMemory);
    drivers::OpticalDriver& driver = pc_.driver('F');
    EXPECT_EQ(drive.ioctlWriteLogicalSectors(100, 1, heap, err), eIoctlInvalid);
    EXPECT_EQ(drive.ioctlReadPhysicalSectors(100, 2, shortBuffer, err), eIoctlInvalid);
    // Zero for both request numbers shows that the buffers are checked before the driver is
    // called.
    EXPECT_EQ(driver.requestCount(30) + driver.requestCount(1), 0u);
    EXPECT_EQ(drive.ioctlWriteLogicalSectors(100, 2, buffer, err), eScsiSuccess);

    // Planned before status is declared, so that its memory cannot be had. The call must then end
    // in eIoctlInvalid and not pass the driver a missing buffer.
    dos::arena().failNextAllocations(1);
    TavikDriverStatus status;
    EXPECT_EQ(drive.ioctlDriverStatus(status), eIoctlInvalid);

    // A mark made without a size is too small to receive what the switch returns, while one of 512
    // bytes is accepted. The second call is there to show that request 32 goes out, so its result
    // is not checked.
    TavikHistoryMark small;
    TavikHistoryMark large(512, eConventionalMemory);
    EXPECT_EQ(drive.ioctlSwitchHistoryMark(64, small), eIoctlInvalid);
    EXPECT_EQ(driver.requestCount(32), 0u);
    drive.ioctlSwitchHistoryMark(64, large);
    EXPECT_EQ(driver.requestCount(32), 1u);
}

TEST_F(TavikDriverTest, SectorsRecordsAndCapacityFromTheCartridge)
{
    TavikDriver drive('E');
    IoctlErr err;
    ScsiData buffer(512, eConventionalMemory);
    EXPECT_EQ(drive.ioctlReadLogicalSectors(200, 1, buffer, err), eScsiFailed);
    EXPECT_EQ(err.getSenseKey(), 8) << "a never-written sector is blank";

    std::memset(buffer.getDataPointer(), 0x5A, 512);
    EXPECT_EQ(drive.ioctlWriteLogicalSectors(200, 1, buffer, err), eScsiSuccess);
    EXPECT_EQ(drive.ioctlWriteLogicalSectors(200, 1, buffer, err), eScsiFailed) << "WORM sectors are written once";
    // Clearing the buffer first means that the 0x5A in its last byte can only come from the
    // cartridge.
    std::memset(buffer.getDataPointer(), 0, 512);
    EXPECT_EQ(drive.ioctlReadLogicalSectors(200, 1, buffer, err), eScsiSuccess);
    EXPECT_EQ(buffer.getByte(511), 0x5A);

    uint32_t last = 0, size = 0;
    EXPECT_EQ(drive.ioctlReadCapacity(last, size, err), eScsiSuccess);
    // Capacity is given as the number of the last sector, counted from 0, hence one less than the
    // sector total.
    EXPECT_EQ(last, optical_test::kSectors - 1);
    EXPECT_EQ(size, 512u);

    TavikParametersRecord parameters;
    ASSERT_EQ(drive.ioctlGetCurrentParametersRecord(parameters), eScsiSuccess);
    EXPECT_EQ(parameters.getMediaType(), 3);
    EXPECT_EQ(parameters.getLogicalSectorSize(), 512);
    EXPECT_EQ(parameters.getInitialHistoryMarkSector(), 64u);

    uint32_t minimum = 0, maximum = 0;
    EXPECT_EQ(drive.ioctlGetLbaInfo(minimum, maximum), eScsiSuccess);
    // This is a physical sector number. Logical sector 200 lies 65 further on, at 265, so the next
    // free one is 266.
    EXPECT_EQ(minimum, 266u) << "the write moved the next available sector";
    EXPECT_EQ(maximum, 511u) << "the last writable sector";
    // The position can also be moved back, here from 266 to 150, and the next LBA query must show
    // it.
    EXPECT_EQ(drive.ioctlSetNextAvailableDataSector(150), eScsiSuccess);
    drive.ioctlGetLbaInfo(minimum, maximum);
    EXPECT_EQ(minimum, 150u);

    TavikTimeStamp stamp;
    // Room for the 11 characters of a DOS volume label and the closing zero.
    char volume[12];
    ASSERT_EQ(drive.ioctlGetCurrentTimeStamp(stamp), eScsiSuccess);
    EXPECT_EQ(stamp.getYear(), 0) << "never formatted: no date";
    stamp.getVolumeId(volume);
    EXPECT_STREQ(volume, "") << "and no boot sector with a label";
}

// The time stamp record is the cartridge's: the moment of its first checkpoint, whenever it is
// asked for. History marks carry the driver's clock, which runs on from a time a program set.
TEST_F(TavikDriverTest, TheFormatDateStaysWithTheCartridgeAndMarksCarryTheDriversClock)
{
    TavikDriver drive('E');
    IoctlErr err;
    dos::DateTime start;
    start.year = 1994;
    start.month = 10;
    start.day = 24;
    start.hour = 10;
    // The clock has to be set before the first mark is written, because that mark fixes the date
    // the cartridge keeps.
    dos::clock().setVirtual(start);
    ASSERT_EQ(drive.ioctlWriteHistoryMark(4, 0, 0, 1, 0, err), eScsiSuccess);
    // Three days in milliseconds, 259,200,000. The clock now stands at 27 October, but the time
    // stamp must still give the 24th.
    dos::clock().advance(3 * 86400 * 1000);
    TavikTimeStamp stamp;
    ASSERT_EQ(drive.ioctlGetCurrentTimeStamp(stamp), eScsiSuccess);
    EXPECT_EQ(std::vector<int>({stamp.getYear(), stamp.getMonth(), stamp.getDay(), stamp.getHour()}),
              std::vector<int>({1994, 10, 24, 10}));

    // The arguments are packed decimal with the century first: 0x19 and 0x95 make 1995, then 14
    // March, 10:20:30. Advancing 5000 ms brings the seconds to 35 in the next mark.
    EXPECT_EQ(drive.ioctlSetTime(0x19, 0x95, 0x03, 0x14, 0x10, 0x20, 0x30), eScsiSuccess);
    dos::clock().advance(5000);
    ASSERT_EQ(drive.ioctlWriteHistoryMark(4, 0, 0, 2, 0, err), eScsiSuccess);
    TavikHistoryMark mark;
    ASSERT_EQ(drive.ioctlGetCurrentHistoryMark(mark), eScsiSuccess);
    mark.getTimeStamp(stamp);
    EXPECT_EQ(std::vector<int>({stamp.getYear(), stamp.getMonth(), stamp.getDay(), stamp.getMinute(),
                                stamp.getSeconds()}),
              std::vector<int>({1995, 3, 14, 20, 35}));
    ASSERT_EQ(drive.ioctlGetCurrentTimeStamp(stamp), eScsiSuccess);
    EXPECT_EQ(stamp.getYear(), 1994);
    // The clock is shared by the whole program, so it is handed back to the host's time for the
    // tests that follow.
    dos::clock().followHost();
}

TEST_F(TavikDriverTest, RelativeSectorsCountFromTheFormatArea)
{
    // The format area starts at 300, so relative sector 5 is physical sector 300 + 5 = 305.
    ASSERT_TRUE(pc_.target(5).cartridge()->setFormatArea(1, 300));
    TavikDriver drive('F');
    IoctlErr err;
    ScsiData buffer(512, eConventionalMemory);
    buffer.setByte(0, 0x77);
    EXPECT_EQ(drive.ioctlWriteRelativeSectors(5, 1, buffer, err), eScsiSuccess);
    EXPECT_TRUE(pc_.target(5).cartridge()->isWritten(305));
    buffer.setByte(0, 0);
    // Reading by physical number checks the translation independently; a relative read would
    // repeat the same offset and hide a mistake in it.
    EXPECT_EQ(drive.ioctlReadPhysicalSectors(305, 1, buffer, err), eScsiSuccess);
    EXPECT_EQ(buffer.getByte(0), 0x77);
}

TEST_F(TavikDriverTest, HistoryMarksDecideWhatIsReadable)
{
    TavikDriver drive('E');
    IoctlErr err;
    ScsiData buffer(512, eConventionalMemory);
    ASSERT_EQ(drive.ioctlWritePhysicalSectors(100, 1, buffer, err), eScsiSuccess);
    // 300 does not fit in one byte, so reading the number back also checks its upper half.
    ASSERT_EQ(drive.ioctlWriteHistoryMark(4, 0, 0, 300, 1, err), eScsiSuccess);
    TavikDriverStatus status;
    drive.ioctlDriverStatus(status);
    // Kept in a variable because status is read again after the second mark, and the older mark's
    // place is needed for the switch.
    const uint32_t first = status.getCurrentHistoryMarkSector();
    EXPECT_EQ(first, 63u) << "the area grows down from the initial sector";

    TavikHistoryMark mark;
    ASSERT_EQ(drive.ioctlGetCurrentHistoryMark(mark), eScsiSuccess);
    // The id has nine characters, and the tenth place is for the closing zero.
    char id[10];
    mark.getHistoryMarkId(id);
    EXPECT_STREQ(id, "Tavik/ckp");
    EXPECT_EQ(mark.getHistoryMarkNumber(), 300);
    // The write to physical sector 100 came before this mark, so it records 101 as the next free
    // sector.
    EXPECT_EQ(mark.getNextAvailableDataSector(), 101u);
    uint8_t major, minor, revision;
    mark.getDriverVersion(major, minor, revision);
    EXPECT_EQ(major, 3);

    ASSERT_EQ(drive.ioctlWritePhysicalSectors(150, 1, buffer, err), eScsiSuccess);
    // This mark is written after sector 150, so the data is covered by the newest mark and the
    // read below succeeds.
    ASSERT_EQ(drive.ioctlWriteHistoryMark(0, 0, 0, 0, 0, err), eScsiSuccess);
    drive.ioctlDriverStatus(status);
    EXPECT_EQ(status.getCurrentHistoryMarkSector(), 62u);
    EXPECT_EQ(drive.ioctlReadPhysicalSectors(150, 1, buffer, err), eScsiSuccess);

    TavikHistoryMark switched(512, eConventionalMemory);
    // The first mark is at 63 and the newest at 62, so the distance passed is 1. status must have
    // been read after the second mark, or the difference would be wrong.
    ASSERT_EQ(drive.ioctlSwitchHistoryMark(first - status.getLastHistoryMarkSector(), switched), eScsiSuccess)
        << "named by its distance from the newest mark";
    EXPECT_EQ(switched.getNextAvailableDataSector(), 101u);
    // The older mark ends at 101, so sector 150, readable a moment ago, now counts as blank and
    // gives sense key 8. Sector 100 lies before that limit and can still be read.
    EXPECT_EQ(drive.ioctlReadPhysicalSectors(150, 1, buffer, err), eScsiFailed) << "written after the older mark";
    EXPECT_EQ(err.getSenseKey(), 8);
    EXPECT_EQ(drive.ioctlReadPhysicalSectors(100, 1, buffer, err), eScsiSuccess);
}

}  // namespace
