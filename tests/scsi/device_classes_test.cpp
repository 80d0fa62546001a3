/*
 * Checks the SCSI device classes for tape, disk and CD-ROM: which device types they accept, which
 * request flags they set and when data reaches the caller. A call carries a CDB to a target on the
 * simulated bus and comes back as a result code, sense data and perhaps data. Much depends on the
 * kind of ScsiData: one made over an address is a view of PC memory, one made from a length and a
 * memory type owns its buffer. Posted requests run when they are pumped, and their blocks stay
 * with Completions until released.
 */
#include "scsi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scsibus/aspi_manager.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/cd_image_writer.h"
#include "platform/scsibus/target.h"
#include "scsi/device_fixture.h"
#include "support/sim_pc.h"

namespace {

using device_fixture::additionalSenseCode;
using device_fixture::Completions;
using device_fixture::Recording;
using device_fixture::senseKey;

constexpr char kDeviceKinds[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:0]
Vendor = TAVIK
Product = UNIT
Kind = disk
Image = disk.img

[Target 0:1]
Vendor = TAVIK
Product = UNIT
Kind = other
Type = 1

[Target 0:2]
Vendor = TAVIK
Product = UNIT
Kind = other
Type = 4

[Target 0:3]
Vendor = TAVIK
Product = UNIT
Kind = other
Type = 5

[Target 0:4]
Vendor = TAVIK
Product = UNIT
Kind = other
Type = 8
)";

TEST(DeviceClasses, EachClassKnowsTheTypesItServes)
{
    test_support::SimPc pc(kDeviceKinds);
    struct Case {
        uint8_t target;
        uint16_t type;
        bool sequential, randomAccess, dataCdrom;
    };
    // In these rows sequential access takes type 1 alone, the two CD-ROM classes take 4 and 5, and
    // random access refuses none, not even 255, the type reported where no target answers.
    const Case cases[] = {
        {0, 0, false, true, false},  // direct-access disk
        {1, 1, true, true, false},   // tape
        {2, 4, false, true, true},   // write-once
        {3, 5, false, true, true},   // CD-ROM
        {4, 8, false, true, false},  // medium changer
        {6, 255, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << int(c.target));
        const ScsiSequentialAccessDevice tape(0, c.target, 0, nullptr);
        const ScsiRandomAccessDevice disk(0, c.target, 0, nullptr);
        const ScsiDataCdromDevice cdrom(0, c.target, 0, nullptr);
        const ScsiAudioCdromDevice audio(0, c.target, 0, nullptr);
        EXPECT_EQ(tape.getScsiDeviceType(), c.type);
        EXPECT_EQ(tape.isValid(), c.sequential);
        EXPECT_EQ(disk.isValid(), c.randomAccess);
        EXPECT_EQ(cdrom.isValid(), c.dataCdrom);
        EXPECT_EQ(audio.isValid(), c.dataCdrom);
        // Through the base the class's own rule still decides.
        const ScsiDevice& base = tape;
        // isValid is virtual, so a caller holding only a ScsiDevice gets the tape's answer.
        EXPECT_EQ(base.isValid(), c.sequential);
    }
    // A valid type on an adapter the manager does not serve is still invalid.
    EXPECT_FALSE(ScsiSequentialAccessDevice(1, 1, 0, nullptr).isValid());
}

// A tape for the copy-back rules: its reads deliver part of what was asked and end at a
// filemark; READ BLOCK LIMITS and READ POSITION succeed; REQUEST BLOCK ADDRESS sends its
// bytes and then fails.
class FilemarkTape : public scsibus::Target {
public:
    static constexpr uint32_t kDelivered = 100;

    explicit FilemarkTape(const pc::TargetProfile& profile) : Target(profile)
    {
        // READ, READ REVERSE and RECOVER BUFFERED DATA share one handler. It starts the data with
        // the opcode, so the tests can tell which command produced it.
        handle(0x08, &FilemarkTape::readToFilemark);
        handle(0x0F, &FilemarkTape::readToFilemark);
        handle(0x14, &FilemarkTape::readToFilemark);
        handle(0x05, &FilemarkTape::readBlockLimits);
        handle(0x34, &FilemarkTape::readPosition);
        handle(0x02, &FilemarkTape::failingBlockAddress);
    }

    static pc::TargetProfile profile()
    {
        pc::TargetProfile p;
        p.id = 6;
        p.peripheralType = 1;
        p.removable = true;
        p.vendor = "TAVIK";
        p.product = "FILEMARK TAPE";
        return p;
    }

private:
    void readToFilemark(scsibus::Request& request)
    {
        std::vector<uint8_t> bytes(kDelivered);
        for (uint32_t i = 0; i < kDelivered; ++i)
            bytes[i] = static_cast<uint8_t>(request.opcode() + i);
        request.sendData(bytes.data(), kDelivered);
        scsibus::Sense sense;
        sense.filemark = true;
        // The information field carries the residue, asked minus delivered, with the 24-bit
        // transfer length taken from CDB bytes 2 to 4. Asking for 512 would give 412.
        sense.informationValid = true;
        sense.information = ((request.cdbByte(2) << 16) | request.cdbWord(3)) - kDelivered;
        // The condition is set after the data has been sent, so 100 valid bytes have gone out even
        // though the command fails.
        request.checkCondition(sense);
    }
    void readBlockLimits(scsibus::Request& request)
    {
        // Byte 0 is reserved, bytes 1 to 3 hold the largest block, 004000h or 16384, and bytes 4
        // and 5 the smallest, 0200h or 512.
        const uint8_t limits[6] = {0x00, 0x00, 0x40, 0x00, 0x02, 0x00};
        request.sendData(limits, sizeof limits);
    }
    void readPosition(scsibus::Request& request)
    {
        // Bit 80h says beginning of partition. The block number is big-endian in bytes 4 to 7, so
        // setting byte 7 makes it 9.
        uint8_t position[20] = {0x80};
        position[7] = 9;
        request.sendData(position, sizeof position);
    }
    void failingBlockAddress(scsibus::Request& request)
    {
        const uint8_t address[3] = {1, 2, 3};
        request.sendData(address, sizeof address);
        request.checkCondition(scsibus::kUnrecoveredReadError);
    }
};

class CopyBackTest : public ::testing::Test {
protected:
    // pc is already built when this body runs. The adapter takes ownership of the tape, at the
    // same ID 6 that its profile names.
    CopyBackTest() { scsibus::bus().adapter(0)->attach(6, 0, std::make_unique<FilemarkTape>(FilemarkTape::profile())); }
    // Runs before pc is destroyed, so that completed request blocks are released while the
    // simulated PC still exists.
    ~CopyBackTest() override { Completions::releaseAll(); }

    static bool allZero(const ScsiData& data)
    {
        for (uint32_t i = 0; i < data.getLength(); ++i)
            if (data.getByte(i) != 0)
                return false;
        return true;
    }

    test_support::SimPc pc;
};

TEST_F(CopyBackTest, SequentialReadsDeliverTheirDataWhateverTheResult)
{
    ScsiSequentialAccessDevice tape(0, 6, 0, nullptr);
    ASSERT_TRUE(tape.isValid());
    using Read = std::function<uint16_t(ScsiSequentialAccessDevice&, ScsiSenseData&, ScsiData&)>;
    // Each entry pairs a call with the opcode it sends, which is also the first data byte expected
    // back. The lambdas hide that each command has its own method and CDB class.
    const std::pair<uint8_t, Read> reads[] = {
        {0x08, [](auto& t, auto& s, auto& d) { return t.scsiRead(ScsiSeqReadCdb(), s, d); }},
        {0x0F, [](auto& t, auto& s, auto& d) { return t.scsiReadReverse(ScsiReadReverseCdb(), s, d); }},
        {0x14, [](auto& t, auto& s, auto& d) { return t.scsiRecoverBufferedData(ScsiRecoverBufferedDataCdb(), s, d); }},
    };
    for (const auto& [opcode, read] : reads) {
        SCOPED_TRACE(testing::Message() << "opcode " << int(opcode));
        ScsiSenseData sense;
        ScsiData data(512, eConventionalMemory);
        EXPECT_EQ(read(tape, sense, data), eScsiFailed);
        EXPECT_EQ(sense.getByte(2), 0x80);  // filemark, no sense key
        EXPECT_EQ(data.getByte(0), opcode);
        // Index 99 is the last byte delivered: for READ, 8 + 99 = 107. Index 100 keeps its zero
        // and the length stays 512, so the buffer's length does not tell how much arrived.
        EXPECT_EQ(data.getByte(FilemarkTape::kDelivered - 1), static_cast<uint8_t>(opcode + FilemarkTape::kDelivered - 1));
        EXPECT_EQ(data.getByte(FilemarkTape::kDelivered), 0);
        EXPECT_EQ(data.getLength(), 512u);
    }
}

TEST_F(CopyBackTest, SequentialRecordsAreDeliveredOnlyOnSuccess)
{
    ScsiSequentialAccessDevice tape(0, 6, 0, nullptr);
    ScsiSenseData sense;
    ScsiData limits(6, eConventionalMemory);
    EXPECT_EQ(tape.scsiReadBlockLimits(ScsiReadBlockLimitsCdb(), sense, limits), eScsiSuccess);
    EXPECT_EQ(limits.getDwordM(0) & 0xFFFFFF, 0x4000u);
    EXPECT_EQ(limits.getWordM(4), 0x0200);

    ScsiReadPositionData position;
    EXPECT_EQ(tape.scsiReadPosition(ScsiReadPositionCdb(), sense, position), eScsiSuccess);
    EXPECT_EQ(position.getByte(0), 0x80);
    EXPECT_EQ(position.getDwordM(4), 9u);

    ScsiData address(3, eConventionalMemory);
    EXPECT_EQ(tape.scsiRequestBlockAddress(ScsiRequestBlockAddressCdb(), sense, address), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 3);
    // The tape did send 1, 2, 3, but unlike the reads above this command copies its data back only
    // when it succeeds.
    EXPECT_TRUE(allZero(address));
}

TEST_F(CopyBackTest, APostedReadLeavesTheDataInTheRequestBlock)
{
    ScsiSequentialAccessDevice tape(0, 6, 0, nullptr);
    ScsiSenseData sense;
    ScsiData data(512, eConventionalMemory);
    // With a post routine the call returns at once; the tape's answer arrives when the posted
    // requests are pumped.
    EXPECT_EQ(tape.scsiRead(ScsiSeqReadCdb(), sense, data, &Completions::post), eScsiPending);
    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    ASSERT_EQ(Completions::received.size(), 1u);
    // The caller's buffer is not filled even after completion. The post routine has to take the
    // bytes from the request block, here 08h + 1 = 09h, and the sense data as well.
    EXPECT_TRUE(allZero(data));
    EXPECT_EQ(Completions::received.front()->getDataBlock().getByte(1), 0x09);
    EXPECT_EQ(Completions::received.front()->getSenseData().getByte(2), 0x80);
}

// The random-access and CD-ROM reads never copy back: only a view receives the data.
TEST_F(CopyBackTest, RandomAccessReadsFillViewsOnly)
{
    ScsiRandomAccessDevice disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    const uint32_t address = pc.allocate(512);
    // Built on an address, this ScsiData is a view of PC memory, whereas the one made further down
    // from a length and a memory type owns its buffer.
    ScsiData view(512, address, 0);
    for (uint32_t i = 0; i < 512; ++i)
        view.setByte(i, static_cast<uint8_t>(i * 7));
    ASSERT_EQ(disk.scsiWrite(ScsiWriteCdb(10, 3, 1, 0, 0, 0, 0, 0, 0), sense, view), eScsiSuccess);

    // The read succeeds and still leaves the owned buffer at zero, so success alone does not mean
    // that the caller has the data.
    ScsiData owned(512, eConventionalMemory);
    EXPECT_EQ(disk.scsiRead(ScsiReadCdb(10, 3, 1, 0, 0, 0, 0, 0), sense, owned), eScsiSuccess);
    EXPECT_TRUE(allZero(owned));
    ScsiData capacity(8, eConventionalMemory);
    EXPECT_EQ(disk.scsiReadCapacity(ScsiReadCapacityCdb(), sense, capacity), eScsiSuccess);
    EXPECT_TRUE(allZero(capacity));

    // Clears the memory under the view, so the pattern seen afterwards must have come from the
    // disk. The last byte is 511 * 7 = 3577, or 249 in eight bits.
    std::memset(pc.at(address, 512), 0, 512);
    EXPECT_EQ(disk.scsiRead(ScsiReadCdb(6, 3, 1, 0, 0, 0, 0, 0), sense, view), eScsiSuccess);
    EXPECT_EQ(view.getByte(1), 7);
    EXPECT_EQ(view.getByte(511), static_cast<uint8_t>(511 * 7));
}

TEST(DeviceClassFlags, VerifySendsDataOnlyWhenItCompares)
{
    test_support::SimPc pc;
    Recording<ScsiSequentialAccessDevice> tape(0, 0, 0, nullptr);
    Recording<ScsiRandomAccessDevice> disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    ScsiData data(512, eConventionalMemory);
    ScsiData empty(0, eConventionalMemory);
    // Drops whatever was recorded while the objects were built, so that index 0 below is the first
    // verify.
    tape.requests.clear();
    disk.requests.clear();

    ScsiSeqVerifyCdb seqVerify;
    tape.scsiVerify(seqVerify, sense, data);
    seqVerify.setByteCompareBit(1);
    tape.scsiVerify(seqVerify, sense, data);
    tape.scsiWrite(ScsiSeqWriteCdb(), sense, empty);
    tape.scsiWrite(ScsiSeqWriteCdb(), sense, data);
    tape.scsiRead(ScsiSeqReadCdb(), sense, data);
    ASSERT_EQ(tape.requests.size(), 5u);
    // ASPI direction bits: 08h is data in, 10h data out, and both together, 18h, no transfer.
    // Without byte compare the verify sends nothing, so its length is 0 although a 512-byte buffer
    // was passed.
    EXPECT_EQ(tape.requests[0].flags, 0x18);
    EXPECT_EQ(tape.requests[0].dataLength, 0u);
    EXPECT_EQ(tape.requests[1].flags, 0x10);
    EXPECT_EQ(tape.requests[1].dataLength, 512u);
    EXPECT_EQ(tape.requests[2].flags, 0x18);
    EXPECT_EQ(tape.requests[3].flags, 0x10);
    EXPECT_EQ(tape.requests[4].flags, 0x08);

    disk.scsiVerify(ScsiVerifyCdb(0, 0, 1, 0, 0, 0, 0), sense, data);
    disk.scsiVerify(ScsiVerifyCdb(0, 0, 1, 0, 1, 0, 0), sense, data);
    disk.scsiStartStopUnit(ScsiStartStopUnitCdb(0, 0, 0, 1, 0), sense, &Completions::post);
    ASSERT_EQ(disk.requests.size(), 3u);
    EXPECT_EQ(disk.requests[0].flags, 0x18);
    EXPECT_EQ(disk.requests[1].flags, 0x10);
    // 18h for no data plus 01h, the posting flag, set because a completion routine was given.
    EXPECT_EQ(disk.requests[2].flags, 0x19);
    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    Completions::releaseAll();
}

// Every command of the random-access class reaches the simulated disk, which answers as a
// SCSI-2 direct-access device does.
class DiskCommandsTest : public ::testing::Test {
protected:
    // Members are built in the order of their declarations, so pc can already allocate the 512
    // bytes that buffer views. Keep pc first.
    DiskCommandsTest() : buffer(512, pc.allocate(512), 0) {}

    test_support::SimPc pc;
    ScsiRandomAccessDevice disk{0, 0, 0, nullptr};
    ScsiSenseData sense;
    ScsiData buffer;
};

TEST_F(DiskCommandsTest, AnswersEveryCommandTheClassSends)
{
    using Command = std::function<uint16_t(ScsiRandomAccessDevice&, ScsiSenseData&, ScsiData&)>;
    struct Case {
        const char* name;
        Command command;
        uint8_t key = 0;  // 0: the command succeeds
        uint8_t asc = 0;
    };
    // The rows share one disk and one buffer, so their order counts. Block 1, written by the first
    // row, is what the byte-comparing verify checks, and the buffer must still hold the same
    // pattern then; rows that overwrite it with other data come later. The disk has 64 blocks, so
    // 63 is the last good address and 64 gives sense 5/21h.
    const Case cases[] = {
        {"write 6", [](auto& d, auto& s, auto& b) { return d.scsiWrite(ScsiWriteCdb(6, 1, 1, 0, 0, 0, 0, 0, 0), s, b); }},
        {"write 12", [](auto& d, auto& s, auto& b) { return d.scsiWrite(ScsiWriteCdb(12, 2, 1, 0, 0, 0, 0, 0, 0), s, b); }},
        {"read 12", [](auto& d, auto& s, auto& b) { return d.scsiRead(ScsiReadCdb(12, 2, 1, 0, 0, 0, 0, 0), s, b); }},
        {"read past the end", [](auto& d, auto& s, auto& b) { return d.scsiRead(ScsiReadCdb(10, 64, 1, 0, 0, 0, 0, 0), s, b); }, 5, 0x21},
        {"write and verify", [](auto& d, auto& s, auto& b) {
             ScsiWriteCdb cdb(10, 4, 1, 0, 0, 0, 0, 0, 0);
             // WRITE AND VERIFY has the layout of the 10-byte write, so changing the opcode to 2Eh
             // is enough.
             cdb.setByte(0, 0x2E);
             return d.scsiWrite(cdb, s, b);
         }},
        {"seek 6", [](auto& d, auto& s, auto&) { return d.scsiSeek(ScsiSeekCdb(6, 63, 0, 0), s); }},
        {"seek 10 past the end", [](auto& d, auto& s, auto&) { return d.scsiSeek(ScsiSeekCdb(10, 64, 0, 0), s); }, 5, 0x21},
        {"verify the medium", [](auto& d, auto& s, auto& b) { return d.scsiVerify(ScsiVerifyCdb(0, 0, 64, 0, 0, 0, 0), s, b); }},
        {"verify the bytes", [](auto& d, auto& s, auto& b) { return d.scsiVerify(ScsiVerifyCdb(0, 1, 1, 0, 1, 0, 0), s, b); }},
        {"verify other bytes", [](auto& d, auto& s, auto& b) { return d.scsiVerify(ScsiVerifyCdb(0, 5, 1, 0, 1, 0, 0), s, b); }, 0xE, 0x1D},
        {"prevent removal", [](auto& d, auto& s, auto&) {
             ScsiPreventAllowRemovalCdb cdb;
             cdb.setPreventBit(1);
             return d.scsiPreventAllowMediaRemoval(cdb, s);
         }},
        {"start unit", [](auto& d, auto& s, auto&) { return d.scsiStartStopUnit(ScsiStartStopUnitCdb(0, 0, 0, 1, 0), s); }},
        {"self test", [](auto& d, auto& s, auto&) { return d.scsiSendDiagnostic(ScsiSendDiagnosticCdb(0, 0, 0, 1, 0, 0, 0), s); }},
        {"receive diagnostic", [](auto& d, auto& s, auto& b) { return d.scsiReceiveDiagnostic(ScsiReceiveDiagnosticCdb(0, 5, 0), s, b); }},
        {"reserve", [](auto& d, auto& s, auto&) { return d.scsiReserve(ScsiReserveCdb(0, 0, 0, 0, 0, 0, 0), s); }},
        {"reserve an extent", [](auto& d, auto& s, auto&) { return d.scsiReserve(ScsiReserveCdb(1, 0, 0, 0, 8, 0, 0), s); }, 5, 0x24},
        {"release", [](auto& d, auto& s, auto&) { return d.scsiRelease(ScsiReleaseCdb(0, 0, 0, 0, 0, 0), s); }},
        {"log pages", [](auto& d, auto& s, auto& b) { return d.scsiLogSense(ScsiLogSenseCdb(0, 64, 0, 1, 0, 0, 0, 0), s, b); }},
        {"log page 2Fh", [](auto& d, auto& s, auto& b) { return d.scsiLogSense(ScsiLogSenseCdb(0, 64, 0, 1, 0x2F, 0, 0, 0), s, b); }, 5, 0x24},
        {"log reset", [](auto& d, auto& s, auto&) {
             ScsiData none(0, eConventionalMemory);
             return d.scsiLogSelect(ScsiLogSelectCdb(0, 0, 1, 1, 0, 0), s, none);
         }},
        {"log saved", [](auto& d, auto& s, auto&) {
             ScsiData none(0, eConventionalMemory);
             return d.scsiLogSelect(ScsiLogSelectCdb(0, 0, 1, 0, 1, 0), s, none);
         }, 5, 0x24},
        {"mode sense 10", [](auto& d, auto& s, auto& b) { return d.scsiModeSense(ScsiModeSenseCdb(10, 0, 255, 0, 0x3F, 0, 0), s, b); }},
        {"mode sense of page 2", [](auto& d, auto& s, auto& b) { return d.scsiModeSense(ScsiModeSenseCdb(6, 0, 255, 0, 0x02, 0, 0), s, b); }, 5, 0x24},
        {"rezero unit", [](auto& d, auto& s, auto&) { return d.scsiRezeroUnit(ScsiRezeroUnitCdb(), s); }, 5, 0x20},
        {"read long", [](auto& d, auto& s, auto& b) { return d.scsiReadLong(ScsiReadLongCdb(0, 0, 512, 0, 0, 0), s, b); }, 5, 0x20},
        {"relative address", [](auto& d, auto& s, auto& b) { return d.scsiRead(ScsiReadCdb(12, 0, 1, 0, 0, 1, 0, 0), s, b); }, 5, 0x24},
    };
    // Starts at 1 and wraps to 0 at index 255. Block 5, which no row writes, does not match it and
    // so yields the miscompare, 0Eh/1Dh.
    for (uint32_t i = 0; i < 512; ++i)
        buffer.setByte(i, static_cast<uint8_t>(i + 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t result = c.command(disk, sense, buffer);
        EXPECT_EQ(result, c.key == 0 ? eScsiSuccess : eScsiFailed);
        // One sense object serves all rows, so a success after a failure also proves that the old
        // sense data is gone: after the read past the end, 5/21h, the next row expects 0/0.
        EXPECT_EQ(senseKey(sense), c.key);
        EXPECT_EQ(additionalSenseCode(sense), c.asc);
    }
}

TEST_F(DiskCommandsTest, TransfersOfEveryFormMeetOnTheImage)
{
    for (uint32_t i = 0; i < 512; ++i)
        buffer.setByte(i, static_cast<uint8_t>(i ^ 0x5A));
    ASSERT_EQ(disk.scsiWrite(ScsiWriteCdb(12, 9, 1, 0, 1, 0, 0, 0, 0), sense, buffer), eScsiSuccess);
    // Clears the view's memory, so the bytes checked next come from the disk: a 12-byte write is
    // read back by a 6-byte command. 511 ^ 5Ah is A5h in eight bits.
    std::memset(buffer.getDataPointer(), 0, 512);
    ASSERT_EQ(disk.scsiRead(ScsiReadCdb(6, 9, 1, 0, 0, 0, 0, 0), sense, buffer), eScsiSuccess);
    EXPECT_EQ(buffer.getByte(0), 0x5A);
    EXPECT_EQ(buffer.getByte(511), static_cast<uint8_t>(511 ^ 0x5A));

    ScsiData capacity(8, pc.allocate(8), 0);
    ASSERT_EQ(disk.scsiReadCapacity(ScsiReadCapacityCdb(), sense, capacity), eScsiSuccess);
    // READ CAPACITY returns the address of the last block, not the number of blocks: 63 for 64
    // blocks.
    EXPECT_EQ(capacity.getDwordM(0), test_support::kSmallPcDiskBlocks - 1);
    EXPECT_EQ(capacity.getDwordM(4), 512u);
}

TEST_F(DiskCommandsTest, ModePagesChangeWhereTheyMayAndNowhereElse)
{
    // 4 bytes of header, 8 of block descriptor and 12 of caching page make 24. The mode data
    // length does not count itself, hence 23.
    ScsiData page(24, pc.allocate(24), 0);
    ASSERT_EQ(disk.scsiModeSense(ScsiModeSenseCdb(6, 0, 24, 0, 0x08, 0, 0), sense, page), eScsiSuccess);
    EXPECT_EQ(page.getByte(0), 23);      // mode data length
    EXPECT_EQ(page.getByte(3), 8);       // block descriptor length
    EXPECT_EQ(page.getDwordM(4) & 0xFFFFFF, test_support::kSmallPcDiskBlocks);
    EXPECT_EQ(page.getDwordM(8) & 0xFFFFFF, 512u);
    EXPECT_EQ(page.getByte(12), 0x88);   // caching page, savable
    EXPECT_EQ(page.getByte(13), 0x0A);
    EXPECT_EQ(page.getByte(14), 0x00);

    // Turn on the write cache: header and block descriptor as sensed, then the page.
    page.setByte(0, 0);
    // Bit 80h, savable, has a meaning in MODE SENSE data only. In a MODE SELECT list it is
    // reserved and is cleared, like the length byte.
    page.setByte(12, 0x08);
    page.setByte(14, 0x04);
    ASSERT_EQ(disk.scsiModeSelect(ScsiModeSelectCdb(6, 0, 24, 1, 0, 0), sense, page), eScsiSuccess);
    // A field the disk does not let change is refused, and the whole list with it.
    page.setByte(14, 0x00);
    // This list would also turn the write cache off. The cache bit read back as 04h below shows
    // that none of it was applied.
    page.setByte(15, 0x01);
    EXPECT_EQ(disk.scsiModeSelect(ScsiModeSelectCdb(6, 0, 24, 1, 0, 0), sense, page), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 5);
    EXPECT_EQ(additionalSenseCode(sense), 0x26);

    ScsiData page10(28, pc.allocate(28), 0);
    ASSERT_EQ(disk.scsiModeSense(ScsiModeSenseCdb(10, 0, 28, 0, 0x08, 1, 0), sense, page10), eScsiSuccess);
    // The 10-byte form has an 8-byte header: 8 + 12 less the 2 bytes of the length field is 18,
    // and the page begins at byte 8.
    EXPECT_EQ(page10.getWordM(0), 18);   // no block descriptor
    EXPECT_EQ(page10.getWordM(6), 0);
    EXPECT_EQ(page10.getByte(8), 0x88);
    EXPECT_EQ(page10.getByte(10), 0x04);
    // The saved values are still the defaults, since the change was not saved.
    ASSERT_EQ(disk.scsiModeSense(ScsiModeSenseCdb(10, 0, 28, 3, 0x08, 1, 0), sense, page10), eScsiSuccess);
    EXPECT_EQ(page10.getByte(10), 0x00);
}

TEST_F(DiskCommandsTest, AStoppedDiskIsNotReadyUntilStarted)
{
    ASSERT_EQ(disk.scsiStartStopUnit(ScsiStartStopUnitCdb(0, 0, 0, 0, 0), sense), eScsiSuccess);
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 2);
    EXPECT_EQ(additionalSenseCode(sense), 0x04);
    EXPECT_EQ(disk.scsiRead(ScsiReadCdb(10, 0, 1, 0, 0, 0, 0, 0), sense, buffer), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 2);
    ASSERT_EQ(disk.scsiStartStopUnit(ScsiStartStopUnitCdb(0, 0, 0, 1, 0), sense), eScsiSuccess);
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiSuccess);
}

TEST(RemovableDisk, EjectsOnlyWhenRemovalIsAllowed)
{
    test_support::SimPc pc("[ASPI]\nManager = Test ASPI\n\n[Adapter 0]\nName = RV-TEST\nScsiId = 7\n\n"
                           "[Target 0:1]\nKind = disk\nVendor = TAVIK\nProduct = CARTRIDGE\nImage = disk.img\n"
                           "Removable = yes\n");
    ScsiRandomAccessDevice disk(0, 1, 0, nullptr);
    ScsiSenseData sense;
    ScsiPreventAllowRemovalCdb prevent;
    prevent.setPreventBit(1);
    ASSERT_EQ(disk.scsiPreventAllowMediaRemoval(prevent, sense), eScsiSuccess);
    // The third argument is the load/eject bit, the fourth the start bit: eject alone here, both
    // together further down to load the cartridge again.
    const ScsiStartStopUnitCdb eject(0, 0, 1, 0, 0);
    EXPECT_EQ(disk.scsiStartStopUnit(eject, sense), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 5);
    EXPECT_EQ(additionalSenseCode(sense), 0x53);
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiSuccess);

    // A default CDB has the prevent bit clear and so allows removal again.
    ASSERT_EQ(disk.scsiPreventAllowMediaRemoval(ScsiPreventAllowRemovalCdb(), sense), eScsiSuccess);
    ASSERT_EQ(disk.scsiStartStopUnit(eject, sense), eScsiSuccess);
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 2);
    EXPECT_EQ(additionalSenseCode(sense), 0x3A);
    ASSERT_EQ(disk.scsiStartStopUnit(ScsiStartStopUnitCdb(0, 0, 1, 1, 0), sense), eScsiSuccess);
    EXPECT_EQ(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiSuccess);
}

TEST_F(DiskCommandsTest, TheDataBufferKeepsWhatWasWritten)
{
    for (uint32_t i = 0; i < 16; ++i)
        buffer.setByte(i, static_cast<uint8_t>(0xA0 + i));
    ScsiData sixteen(16, buffer.getRealModeAddress(), 0);
    ASSERT_EQ(disk.scsiWriteBuffer(ScsiWriteBufferCdb(0, 2, 0, 100, 16, 0), sense, sixteen), eScsiSuccess);
    std::memset(buffer.getDataPointer(), 0, 512);
    ScsiData twenty(20, buffer.getRealModeAddress(), 0);
    ASSERT_EQ(disk.scsiReadBuffer(ScsiReadBufferCdb(0, 2, 0, 98, 20, 0), sense, twenty), eScsiSuccess);
    // Reading starts 2 bytes before the written range, at 98 instead of 100, so the 16 bytes
    // appear at indexes 2 to 17, from A0h to AFh.
    EXPECT_EQ(buffer.getByte(1), 0);
    EXPECT_EQ(buffer.getByte(2), 0xA0);
    EXPECT_EQ(buffer.getByte(17), 0xAF);

    ASSERT_EQ(disk.scsiReadBuffer(ScsiReadBufferCdb(0, 3, 0, 0, 4, 0), sense, twenty), eScsiSuccess);
    // Mode 3 returns a descriptor: one byte of offset boundary, here 0, then a three-byte
    // capacity, so the whole reads as 4096.
    EXPECT_EQ(buffer.getDwordM(0), 4096u);
    // 4090 + 16 = 4106 runs past the 4096 bytes of the buffer. The read after it is refused for
    // buffer ID 1.
    EXPECT_EQ(disk.scsiWriteBuffer(ScsiWriteBufferCdb(0, 2, 0, 4090, 16, 0), sense, sixteen), eScsiFailed);
    EXPECT_EQ(additionalSenseCode(sense), 0x24);
    EXPECT_EQ(disk.scsiReadBuffer(ScsiReadBufferCdb(0, 2, 1, 0, 16, 0), sense, sixteen), eScsiFailed);
    EXPECT_EQ(additionalSenseCode(sense), 0x24);
}

// The CD-ROM classes reach the simulated CD-ROM drive; like the random-access reads, their
// reads fill a view and never an owned buffer.
TEST(CdromDevices, ReadIntoViewsAndPlay)
{
    test_support::SimPc pc("[ASPI]\nManager = Test ASPI\n\n[Adapter 0]\nName = RV-TEST\nScsiId = 7\n\n"
                           "[Target 0:5]\nKind = cdrom\nVendor = TAVIK\nProduct = TEST CDROM\nImage = disc.cue\n",
                           {});
    scsibus::ToneDiscSpec disc;
    disc.tones = {{2, 440}, {3, 880}};
    std::string error;
    ASSERT_TRUE(scsibus::writeToneDisc(pc.file("disc.cue"), disc, error)) << error;
    // The image did not exist when the PC was built, so the bus is restarted to load it.
    pc.restartBus();

    ScsiAudioCdromDevice cd(0, 5, 0, nullptr);
    ASSERT_TRUE(cd.isValid());
    ScsiSenseData sense;
    ScsiData owned(12, eConventionalMemory);
    EXPECT_EQ(cd.scsiReadTableOfContents(ScsiReadTocCdb(0, 0, 1, 12, 0), sense, owned), eScsiSuccess);
    EXPECT_EQ(owned.getByte(2), 0);
    ScsiData view(12, pc.allocate(12), 0);
    EXPECT_EQ(cd.scsiReadTableOfContents(ScsiReadTocCdb(0, 0, 1, 12, 0), sense, view), eScsiSuccess);
    EXPECT_EQ(view.getByte(2), 1);  // first track
    EXPECT_EQ(view.getByte(3), 2);  // last track
    // Plays from 0:02:00, the first sector of the disc, to 0:04:00. It comes before the pause,
    // which needs audio in progress.
    EXPECT_EQ(cd.scsiPlayAudioMsf(ScsiPlayAudioMsfCdb(0, 0, 2, 0, 0, 4, 0, 0), sense), eScsiSuccess);
    EXPECT_EQ(cd.scsiPauseResume(ScsiPauseResumeCdb(0, 0, 0), sense), eScsiSuccess);
}

// Devices other than disks know INQUIRY and TEST UNIT READY, and refuse the rest.
TEST(OtherDevices, AnswerIdentityAndReadinessOnly)
{
    test_support::SimPc pc;
    // Random access accepts other device types too, as the first test shows, so the READ really
    // goes out and it is the target that refuses it with 20h, invalid operation code.
    ScsiRandomAccessDevice processor(0, 3, 0, nullptr);
    ScsiSenseData sense;
    EXPECT_EQ(processor.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense), eScsiSuccess);
    ScsiData data(512, pc.allocate(512), 0);
    EXPECT_EQ(processor.scsiRead(ScsiReadCdb(10, 0, 1, 0, 0, 0, 0, 0), sense, data), eScsiFailed);
    EXPECT_EQ(senseKey(sense), 5);
    EXPECT_EQ(additionalSenseCode(sense), 0x20);
}

}  // namespace
