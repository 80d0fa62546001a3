/*
 * Runs ScsiDevice against a simulated PC and compares the result code of a call, the sense record
 * it fills and, where it matters, the requests that really went out. A device is built from
 * adapter, target and LUN, and its constructor already issues an INQUIRY, so faults meant for that
 * command must be armed before the object exists. The simulated bus is shared state reached
 * through scsibus::bus(), and an armed fault strikes the next fitting call once. Posted requests
 * stay pending until a test pumps them, after which the completion routine holds the request block
 * until somebody releases it.
 */
#include "scsi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dlls/busgate/busgate.h"
#include "platform/dos/arena.h"
#include "platform/dos/dpmi_memory.h"
#include "platform/scsibus/aspi_manager.h"
#include "platform/scsibus/bus.h"
#include "scsi/device_fixture.h"
#include "support/sim_pc.h"

namespace {

using device_fixture::additionalSenseCode;
using device_fixture::Completions;
using device_fixture::Recording;
using device_fixture::senseKey;

// The tests expect this same value back from getDpmiError, which shows that the refusal code is
// carried through unchanged and not replaced by a general error.
constexpr uint16_t kRefusal = 0x0BAD;

class ScsiDeviceTest : public ::testing::Test {
protected:
    // A destructor body runs before the members are destroyed, so request blocks left in the
    // static list are released while the simulated PC still exists, and none of them shows up in
    // the next test.
    ~ScsiDeviceTest() override { Completions::releaseAll(); }

    test_support::SimPc pc;
};

// INQUIRY at construction: the identity of what answers, and the type of what does not.
TEST_F(ScsiDeviceTest, IdentifiesTheUnitAtConstruction)
{
    struct Case {
        const char* what;
        uint8_t adapter, target, lun;
        uint16_t type;
        const char* name;
    };
    // The last rows separate two failures: eAbsentDevice is the answer to an INQUIRY that found
    // nobody, while eUnknownDeviceType is what remains when no INQUIRY went out. Product names
    // keep the padding of their 16-byte field, so "TEST DISK" is followed by seven blanks.
    const Case cases[] = {
        {"disk", 0, 0, 0, 0, "TEST DISK       "},
        {"processor", 0, 3, 0, 3, "TEST PROCESSOR  "},
        {"scanner at lun 1", 1, 2, 1, 6, "FLATBED         "},
        {"no device at the id", 0, 5, 0, eAbsentDevice, ""},
        {"no such lun", 0, 0, 1, eAbsentDevice, ""},
        {"no such adapter", 4, 0, 0, eAbsentDevice, ""},
        {"target 8 is never sent", 0, 8, 0, eUnknownDeviceType, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScsiDevice device(c.adapter, c.target, c.lun, nullptr);
        EXPECT_EQ(device.getScsiDeviceType(), c.type);
        char name[32];
        EXPECT_STREQ(device.getDeviceName(name, sizeof name), c.name);
        // The expected version follows from the row's type: 2 for types below 31, otherwise 0, so
        // that an address where nothing answered claims no version.
        EXPECT_EQ(device.getAnsiVersion(), c.type < 31 ? 2 : 0);
    }
}

TEST_F(ScsiDeviceTest, AGivenNameReplacesTheProductName)
{
    // Giving a name does not save the INQUIRY: the type 0 checked below still comes from the
    // device, and only the product name is set aside.
    const ScsiDevice device(0, 0, 0, "Boot disk");
    char name[32];
    EXPECT_STREQ(device.getDeviceName(name, sizeof name), "Boot disk");
    EXPECT_EQ(device.getScsiDeviceType(), 0);
}

TEST_F(ScsiDeviceTest, AFailedInquiryWithACheckConditionLeavesTheTypeUnknown)
{
    scsibus::ForcedOutcome outcome;
    outcome.hasSense = true;
    outcome.sense = scsibus::kInvalidFieldInCdb;
    // The last value of the match is the INQUIRY opcode 12h. Arming has to come before the
    // constructor, because that is where the command is sent.
    scsibus::bus().faults().forceNextCommand(outcome, {0, 0, 0, 0x12});
    const ScsiDevice device(0, 0, 0, nullptr);
    // A check condition proves that a unit is there, so the type must be unknown and not absent.
    EXPECT_EQ(device.getScsiDeviceType(), eUnknownDeviceType);
}

TEST(ScsiDeviceWithoutAspi, SendsNothingAndIsInvalid)
{
    // This profile has a drive but no ASPI manager and no adapter. The test does without the
    // fixture because the fixture would start its own PC with a working bus.
    test_support::SimPc pc("[Drives]\nC = drive_c\n", {});
    // The unknown type alone could also come from a failed call, so the call counter is compared
    // to prove that none was made.
    const unsigned calls = busgate::callAspiCount();
    const ScsiDevice device(0, 0, 0, nullptr);
    EXPECT_EQ(busgate::callAspiCount(), calls);
    EXPECT_EQ(device.getScsiDeviceType(), eUnknownDeviceType);
    EXPECT_FALSE(device.isValid());
}

TEST_F(ScsiDeviceTest, IsValidOnlyForAnAddressTheManagerServes)
{
    // Targets and LUNs run from 0 to 7, so 8 is the first refused value of each, and with two
    // adapters number 2 is the first refused adapter.
    struct Case {
        uint8_t adapter, target, lun;
        bool valid;
    };
    // The small PC has two adapters; validity does not depend on the type.
    const Case cases[] = {{0, 0, 0, true}, {1, 6, 7, true}, {2, 0, 0, false}, {0, 8, 0, false}, {0, 0, 8, false}};
    for (const Case& c : cases) {
        // A uint8_t would be streamed as a character, hence the casts to int.
        SCOPED_TRACE(testing::Message() << int(c.adapter) << ":" << int(c.target) << ":" << int(c.lun));
        EXPECT_EQ(ScsiDevice(c.adapter, c.target, c.lun, nullptr).isValid(), c.valid);
    }
}

// Every result with what the sense record says about it.
TEST_F(ScsiDeviceTest, ResultsCarryTheirSenseData)
{
    ScsiDevice disk(0, 0, 0, nullptr);
    ScsiDevice processor(0, 3, 0, nullptr);
    // One record serves all the steps, so each check also shows that the statuses of the command
    // before it were overwritten.
    ScsiSenseData sense;

    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiSuccess);
    EXPECT_EQ(sense.getSrbStatus(), 1);
    EXPECT_EQ(sense.getTargetStatus(), 0);
    EXPECT_EQ(senseKey(sense), 0);

    // A command the processor does not know ends in a check condition with its sense.
    ScsiData page(64, eConventionalMemory);
    EXPECT_EQ(processor.scsiModeSense(ScsiModeSenseCdb(6, 0, 64, 0, 0x3F, 0, 0), sense, page), eScsiFailed);
    // The error is split over the fields: ASPI status 4 for an error, target status 2 for CHECK
    // CONDITION, and sense key 5 with code 20h for an illegal request with an unknown opcode. Host
    // adapter status 0 rules out a transfer problem.
    EXPECT_EQ(sense.getSrbStatus(), 4);
    EXPECT_EQ(sense.getTargetStatus(), 2);
    EXPECT_EQ(sense.getHostAdapterStatus(), 0);
    EXPECT_EQ(senseKey(sense), 5);
    EXPECT_EQ(additionalSenseCode(sense), 0x20);
    EXPECT_EQ(sense.getDpmiError(), 0);

    // More data than the buffer holds: the host adapter reports the overrun.
    ScsiData four(4, eConventionalMemory);
    EXPECT_EQ(disk.scsiLogSense(ScsiLogSenseCdb(0, 64, 0, 1, 0x02, 0, 0, 0), sense, four), eScsiFailed);
    // 12h is the ASPI code for a data overrun. The target status stays 0 because the device itself
    // raised no objection, so a caller who looks only there misses the failure.
    EXPECT_EQ(sense.getHostAdapterStatus(), 0x12);
    EXPECT_EQ(sense.getTargetStatus(), 0);

    // Refused by the access DLL: the refusal code is the DPMI error.
    scsibus::bus().faults().refuseNextCall(kRefusal);
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiDpmiError);
    EXPECT_EQ(sense.getDpmiError(), kRefusal);

    // The next command clears the DPMI error again.
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiSuccess);
    EXPECT_EQ(sense.getDpmiError(), 0);
}

TEST_F(ScsiDeviceTest, AnInvalidRequestIsNotSentAndLeavesTheSenseUntouched)
{
    ScsiDevice device(0, 8, 0, nullptr);
    ScsiSenseData sense;
    // These are marker values that a sent command would overwrite. Finding them intact afterwards
    // proves that the refusal happened before the record was touched.
    sense.setByte(2, 0x0B);
    sense.setSrbStatus(0x44);
    const unsigned calls = busgate::callAspiCount();
    EXPECT_EQ(device.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiInvalidSrb);
    // The second request carries data, so the check covers both the path with a buffer and the one
    // without.
    ScsiData data(16, eConventionalMemory);
    EXPECT_EQ(device.scsiWriteBuffer(ScsiWriteBufferCdb(0, 2, 0, 0, 16, 0), sense, data), eScsiInvalidSrb);
    EXPECT_EQ(busgate::callAspiCount(), calls);
    EXPECT_EQ(sense.getByte(2), 0x0B);
    EXPECT_EQ(sense.getSrbStatus(), 0x44);
}

// A request refused at once never reaches a completion routine; the command releases it
// (a leak here fails the sanitizer build).
TEST_F(ScsiDeviceTest, APostedRequestRefusedAtOnceIsReleasedByTheCommand)
{
    ScsiDevice invalid(0, 8, 0, nullptr);
    ScsiDevice disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    ScsiData data(512, eConventionalMemory);
    // The two requests are refused at different points: target 8 fails the device's own address
    // check, while the MODE SENSE gets as far as the access DLL.
    EXPECT_EQ(invalid.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense, &Completions::post), eScsiInvalidSrb);
    scsibus::bus().faults().refuseNextCall(kRefusal);
    EXPECT_EQ(disk.scsiModeSense(ScsiModeSenseCdb(6, 0, 255, 0, 0x3F, 0, 0), sense, data, &Completions::post),
              eScsiDpmiError);
    EXPECT_EQ(sense.getDpmiError(), kRefusal);
    // Nothing may be left in the queue, since a later completion would work on a block that the
    // command has already released.
    EXPECT_EQ(scsibus::pumpPostedRequests(), 0u);
    EXPECT_TRUE(Completions::received.empty());
}

TEST_F(ScsiDeviceTest, APostedRequestIsHandedToItsCompletionRoutine)
{
    ScsiDevice disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    ScsiInquiryData inquiry;
    EXPECT_EQ(disk.scsiInquiry(ScsiInquiryCdb(), sense, inquiry, &Completions::post), eScsiPending);
    EXPECT_TRUE(Completions::received.empty());
    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    ASSERT_EQ(Completions::received.size(), 1u);
    AspiIoSrb* srb = Completions::received.front();
    EXPECT_EQ(srb->getCommandStatus(), 1);
    // 09h is the data-in direction 08h plus the posting bit 01h.
    EXPECT_EQ(srb->getFlags(), 0x09);
    char vendor[9];
    // The caller's record is still empty after completion. With a posted command the data arrive
    // in the request block, and the completion routine has to fetch them from getDataBlock.
    EXPECT_STREQ(inquiry.getVendorId(vendor), "");
    ScsiInquiryData received;
    received = srb->getDataBlock();
    EXPECT_STREQ(received.getVendorId(vendor), "TAVIK   ");
}

TEST_F(ScsiDeviceTest, FlagsFollowTheDirectionAndTheDataLength)
{
    Recording<ScsiDevice> disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    ScsiData empty(0, eConventionalMemory);
    ScsiData block(16, eConventionalMemory);
    // Emptying the list makes indices 0 to 4 match the five commands that follow.
    disk.requests.clear();
    disk.scsiWriteBuffer(ScsiWriteBufferCdb(0, 2, 0, 0, 0, 0), sense, empty);
    disk.scsiWriteBuffer(ScsiWriteBufferCdb(0, 2, 0, 0, 16, 0), sense, block);
    disk.scsiReadBuffer(ScsiReadBufferCdb(0, 2, 0, 0, 16, 0), sense, block);
    disk.scsiSendDiagnostic(ScsiSendDiagnosticCdb(0, 0, 0, 1, 0, 0, 0), sense);
    disk.scsiReserve(ScsiReserveCdb(0, 0, 0, 0, 0, 0, 0), sense);
    ASSERT_EQ(disk.requests.size(), 5u);
    // 08h means data in, 10h data out, and both bits together mean no data phase. The first WRITE
    // BUFFER has a zero-length buffer, so it gets 18h although its command is a write.
    EXPECT_EQ(disk.requests[0].flags, 0x18);
    EXPECT_EQ(disk.requests[1].flags, 0x10);
    EXPECT_EQ(disk.requests[1].dataLength, 16u);
    EXPECT_EQ(disk.requests[2].flags, 0x08);
    EXPECT_EQ(disk.requests[3].flags, 0x18);
    EXPECT_EQ(disk.requests[4].flags, 0x18);
    EXPECT_EQ(disk.requests[4].dataLength, 0u);
}

// The command block reaches the target byte for byte.
TEST_F(ScsiDeviceTest, TheCommandBlockTravelsAsBuilt)
{
    ScsiDevice scanner(1, 2, 1, nullptr);
    // The trace is switched on after the constructor's INQUIRY, which leaves exactly one command
    // block to find below.
    scsibus::bus().trace().enable(true);
    ScsiSenseData sense;
    ScsiInquiryData inquiry;
    EXPECT_EQ(scanner.scsiInquiry(ScsiInquiryCdb(1, 36, 0, 0), sense, inquiry), eScsiSuccess);
    const auto cdbs = scsibus::bus().trace().cdbsOf(1, 2, 1);
    ASSERT_EQ(cdbs.size(), 1u);
    // LUN 1 sits in the top three bits of byte 1, so 1 << 5 gives 20h. The 36 is the allocation
    // length.
    EXPECT_EQ(cdbs[0], (std::vector<uint8_t>{0x12, 0x20, 0, 0, 36, 0}));
    char product[17];
    EXPECT_STREQ(inquiry.getProductId(product), "FLATBED         ");

    // The target sees the LUN bits and the 21-bit address of a 6-byte read as laid out, and
    // refuses the block that lies past the end of its medium.
    ScsiRandomAccessDevice disk(0, 0, 0, nullptr);
    ScsiData block(512, eConventionalMemory);
    // Byte 1 combines LUN 1 (20h) with the top five bits of address 12345h (01h) to 21h, followed
    // by 23h and 45h. The command still goes to 0:0:0, since the device object and not the block
    // decides the address.
    EXPECT_EQ(disk.scsiRead(ScsiReadCdb(6, 0x12345, 1, 0, 0, 0, 1, 0), sense, block), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 5);
    EXPECT_EQ(additionalSenseCode(sense), 0x21);
    ScsiData page(255, eConventionalMemory);
    EXPECT_EQ(disk.scsiModeSense(ScsiModeSenseCdb(6, 0, 255, 1, 0x3F, 0, 0), sense, page), eScsiSuccess);
    // Page control 1 takes the top two bits of byte 2, so 40h and page 3Fh make 7Fh. This was the
    // last command, and the READ is the one before it.
    EXPECT_EQ(scsibus::bus().trace().cdbsOf(0, 0, 0).back(), (std::vector<uint8_t>{0x1A, 0, 0x7F, 0, 0xFF, 0}));
    EXPECT_EQ(scsibus::bus().trace().cdbsOf(0, 0, 0).end()[-2], (std::vector<uint8_t>{0x08, 0x21, 0x23, 0x45, 1, 0}));
}

// REQUEST SENSE returns sense bytes as data. They travel through conventional memory, never
// through the heap record's real-mode address of 0, which is the interrupt vector table.
TEST_F(ScsiDeviceTest, RequestSenseDeliversTheDeviceSenseAsData)
{
    ScsiDevice disk(0, 0, 0, nullptr);
    uint8_t resetsFor = 0, hostStatus = 0;
    // The reset leaves a unit attention pending, which gives REQUEST SENSE something definite to
    // deliver: key 6 with code 29h.
    ASSERT_EQ(disk.aspiResetDevice(resetsFor, hostStatus), 1);
    uint8_t vectors[18];
    // 18 bytes is the length of a sense record, so a transfer to address 0 would change just the
    // bytes saved here.
    std::memcpy(vectors, dos::arena().atLinear(0, sizeof vectors), sizeof vectors);

    ScsiSenseData sense;
    ScsiSenseData deviceSense;
    // These values must be gone afterwards: the statuses describe a command, and the bytes
    // delivered into deviceSense arrive as plain data.
    deviceSense.setSrbStatus(9);
    deviceSense.setTargetStatus(9);
    deviceSense.setDpmiError(9);
    EXPECT_EQ(disk.scsiRequestSense(ScsiRequestSenseCdb(), sense, deviceSense), eScsiSuccess);
    EXPECT_EQ(deviceSense.getByte(0), 0x70);
    EXPECT_EQ(senseKey(deviceSense), 6);
    EXPECT_EQ(additionalSenseCode(deviceSense), 0x29);
    EXPECT_EQ(deviceSense.getSrbStatus(), 0);
    EXPECT_EQ(deviceSense.getTargetStatus(), 0);
    EXPECT_EQ(deviceSense.getDpmiError(), 0);
    EXPECT_EQ(std::memcmp(vectors, dos::arena().atLinear(0, sizeof vectors), sizeof vectors), 0);
    // The unit attention was consumed.
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiSuccess);
}

// Heap buffers and protected-mode views have no real-mode address: their bytes travel through
// conventional memory, and what the device sends ends up where a direct transfer puts it.
TEST_F(ScsiDeviceTest, BuffersWithoutARealModeAddressTravelThroughConventionalMemory)
{
    ScsiRandomAccessDevice disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    uint8_t vectors[512];
    std::memcpy(vectors, dos::arena().atLinear(0, sizeof vectors), sizeof vectors);

    ScsiData heap(16, eHeapMemory);
    for (uint32_t i = 0; i < 16; ++i)
        heap.setByte(i, static_cast<uint8_t>(0xC0 + i));
    ASSERT_EQ(disk.scsiWriteBuffer(ScsiWriteBufferCdb(0, 2, 0, 0, 16, 0), sense, heap), eScsiSuccess);
    ScsiData readBack(16, pc.allocate(16), 0);
    ASSERT_EQ(disk.scsiReadBuffer(ScsiReadBufferCdb(0, 2, 0, 0, 16, 0), sense, readBack), eScsiSuccess);
    // 0xC0 + 15 = 0xCF, so the last byte made both trips, out of the heap and back into a
    // real-mode buffer.
    EXPECT_EQ(readBack.getByte(15), 0xCF);

    const uint32_t block = pc.allocate(512);
    std::memset(pc.at(block, 512), 0x3C, 512);
    ScsiData realMode(512, block, 0);
    ASSERT_EQ(disk.scsiWrite(ScsiWriteCdb(10, 2, 1, 0, 0, 0, 0, 0, 0), sense, realMode), eScsiSuccess);
    // The block is wiped so that any 3Ch found below can only have come from the READ.
    std::memset(pc.at(block, 512), 0, 512);
    const uint16_t selector = AllocSelector(0);
    ASSERT_NE(selector, 0);
    // The selector covers the same memory as the real-mode block, which lets the test check the
    // result through both views. The limit is the last valid offset, 511, and not the length.
    SetSelectorBase(selector, dos::linearFromRealMode(block));
    SetSelectorLimit(selector, 511);
    ScsiData protectedMode(512, dos::makeFarPointer(selector, 0), 1);
    EXPECT_EQ(disk.scsiRead(ScsiReadCdb(10, 2, 1, 0, 0, 0, 0, 0), sense, protectedMode), eScsiSuccess);
    EXPECT_EQ(protectedMode.getByte(0), 0x3C);
    EXPECT_EQ(pc.at(block, 512)[511], 0x3C);
    FreeSelector(selector);

    EXPECT_EQ(std::memcmp(vectors, dos::arena().atLinear(0, sizeof vectors), sizeof vectors), 0);
}

TEST_F(ScsiDeviceTest, ResetReportsItsStatusesAndIsPostedOrRefused)
{
    ScsiDevice disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    // The start value FFh makes the zeros written by the reset visible.
    uint8_t targetStatus = 0xFF, hostStatus = 0xFF;
    EXPECT_EQ(disk.aspiResetDevice(targetStatus, hostStatus), 1);
    EXPECT_EQ(targetStatus, 0);
    EXPECT_EQ(hostStatus, 0);
    // The first command after a reset meets the unit attention, key 6, and fails even though the
    // disk is ready.
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 6);

    // A lambda can use a static local without capturing it, and without captures it still converts
    // to a plain function pointer.
    static AspiSrbHeader* completed = nullptr;
    const auto post = [](AspiSrbHeader* srb) { completed = srb; };
    // 0 is the ASPI pending status, so the outcome is read later from the block handed to the
    // routine.
    EXPECT_EQ(disk.aspiResetDevice(targetStatus, hostStatus, post), 0);
    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->getCommandStatus(), 1);
    // After completion the block belongs to the receiver of the callback.
    delete completed;

    // A posted reset refused at once is released here, without a completion.
    completed = nullptr;
    scsibus::bus().faults().refuseNextCall(kRefusal);
    EXPECT_EQ(disk.aspiResetDevice(targetStatus, hostStatus, post), 4);
    EXPECT_EQ(scsibus::pumpPostedRequests(), 0u);
    EXPECT_EQ(completed, nullptr);

    ScsiDevice absent(0, 5, 0, nullptr);
    // 82h is the ASPI status for a target that does not answer.
    EXPECT_EQ(absent.aspiResetDevice(targetStatus, hostStatus), 0x82);
}

TEST_F(ScsiDeviceTest, TheNameIsCopiedWithinTheCallersBuffer)
{
    ScsiDevice disk(0, 0, 0, nullptr);
    disk.setDeviceName("Backup disk");
    EXPECT_EQ(disk.getDeviceNameLength(), 11);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // A size of 5 leaves room for four characters and the terminator, and buffer[5] stays
    // untouched.
    EXPECT_STREQ(disk.getDeviceName(buffer, 5), "Back");
    EXPECT_EQ(buffer[5], '#');
    std::memset(buffer, '#', sizeof buffer);
    // With size 0 not even a terminator may be written.
    disk.getDeviceName(buffer, 0);
    EXPECT_EQ(buffer[0], '#');
    disk.setDeviceName(nullptr);
    EXPECT_STREQ(disk.getDeviceName(buffer, sizeof buffer), "");
}

TEST_F(ScsiDeviceTest, CopiesTakeTheIdentityWithoutAskingAgain)
{
    ScsiDevice processor(0, 3, 0, "CPU");
    const unsigned calls = busgate::callAspiCount();
    ScsiDevice copy(processor);
    EXPECT_EQ(busgate::callAspiCount(), calls);
    EXPECT_EQ(copy.getScsiId(), 3);
    EXPECT_EQ(copy.getScsiDeviceType(), 3);
    char name[8];
    EXPECT_STREQ(copy.getDeviceName(name, sizeof name), "CPU");

    // This object starts as the scanner at 1:2:1, so the adapter, LUN and name checks below fail
    // if the assignment leaves one of them behind.
    ScsiDevice other(1, 2, 1, nullptr);
    other = processor;
    EXPECT_EQ(other.getAspiHostAdapterNumber(), 0);
    EXPECT_EQ(other.getScsiLun(), 0);
    EXPECT_STREQ(other.getDeviceName(name, sizeof name), "CPU");
    EXPECT_TRUE(other.isValid());
}

TEST_F(ScsiDeviceTest, ReinitializeAsksAgain)
{
    ScsiDevice disk(0, 0, 0, "Mine");
    pc.restartBus();
    scsibus::ForcedOutcome outcome;
    outcome.srbStatus = 0x82;
    // The forced outcome serves one INQUIRY only: the first reinitialize finds nobody, and the
    // second one finds the disk again.
    scsibus::bus().faults().forceNextCommand(outcome, {0, 0, 0, 0x12});
    disk.reinitialize();
    EXPECT_EQ(disk.getScsiDeviceType(), eAbsentDevice);
    disk.reinitialize();
    EXPECT_EQ(disk.getScsiDeviceType(), 0);
    char name[32];
    // The name given at construction is lost, because reinitialize takes the product name from the
    // device.
    EXPECT_STREQ(disk.getDeviceName(name, sizeof name), "TEST DISK       ");
}

}  // namespace
