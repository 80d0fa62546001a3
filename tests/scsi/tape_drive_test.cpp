// The tape drive against the simulated tape drives: drive information, the capability gates,
// the single commands and every composite.
#include "scsi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/arena.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/tape_image.h"
#include "platform/scsibus/tape_target.h"
#include "scsi/device_fixture.h"
#include "support/sim_pc.h"
#include "support/temp_dos_drive.h"

namespace {

// Each target differs in one trait that a test relies on: SIM LOOSE has no line in the drive
// table, SIM QIC has no setmarks, SIM EJECT takes its own eject command and SIM RO is
// write-protected. The product names must match the table lines exactly.
constexpr char kTapePc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:1]
Kind = tape
Vendor = TAVIK
Product = SIM LOOSE
Image = loose.tap

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = tape.tap

[Target 0:3]
Kind = tape
Vendor = TAVIK
Product = SIM DAT
Image = dat.tap

[Target 0:4]
Kind = tape
Vendor = TAVIK
Product = SIM QIC
Setmarks = no
Image = qic.tap

[Target 0:5]
Kind = tape
Vendor = TAVIK
Product = SIM EJECT
EjectCommand = yes
Image = eject.tap

[Target 0:6]
Kind = tape
Vendor = TAVIK
Product = SIM RO
ReadOnly = yes
Image = ro.tap
)";

constexpr uint64_t kTapeBytes = 4 * 1024 * 1024;

// Each line holds the drive type, the quoted vendor and product padded to 8 and 16 characters, and
// the capability mask. Only SIM TAPE's mask can be chosen, so a test can restrict drive 2 without
// affecting the others. A set bit takes something away, so 0 is a drive without restrictions.
std::string table(int32_t tapeMask)
{
    return "1\"TAVIK   SIM TAPE        \"" + std::to_string(tapeMask) +
           "\n2\"TAVIK   SIM DAT         \"0\n"
           "3\"TAVIK   SIM QIC         \"2\n"
           "10\"TAVIK   SIM EJECT       \"0\n"
           "4\"TAVIK   SIM RO          \"0\n";
}

// This is the DOS path of the file that the tests write through c, and both names must stay in
// step.
constexpr char kTable[] = "C:\\TAPEDRV.DAT";

class TapeDriveTest : public ::testing::Test {
protected:
    // The table has to exist before a drive is built, since the constructor reads it. The trace is
    // needed by mark and sentSince, which would otherwise see no commands.
    TapeDriveTest()
    {
        c.writeHostFile("TAPEDRV.DAT", table(0));
        scsibus::bus().trace().enable(true);
    }
    // Memory taken by hogMemory goes back while pc, which is destroyed after this body, still
    // exists.
    ~TapeDriveTest() override
    {
        for (uint16_t segment : hogged)
            dos::arena().release(segment);
    }

    // The commands that reached target `id` since `mark` (an index into the trace).
    std::vector<std::vector<uint8_t>> sentSince(size_t mark, uint8_t id) const
    {
        // Command 2 is the ASPI request that executes a SCSI command, so resets and adapter
        // queries are left out. Each entry is cut to its real length, which lets tests compare
        // 6-byte and 10-byte blocks exactly.
        std::vector<std::vector<uint8_t>> cdbs;
        const auto& entries = scsibus::bus().trace().entries();
        for (size_t i = mark; i < entries.size(); ++i)
            if (entries[i].srbCommand == 2 && entries[i].target == id)
                cdbs.emplace_back(entries[i].cdb.begin(), entries[i].cdb.begin() + entries[i].cdbLength);
        return cdbs;
    }
    // Take this right before the commands under test, since everything traced later counts as
    // theirs.
    static size_t mark() { return scsibus::bus().trace().entries().size(); }
    static std::vector<uint8_t> opcodes(const std::vector<std::vector<uint8_t>>& cdbs)
    {
        std::vector<uint8_t> ops;
        for (const auto& cdb : cdbs)
            ops.push_back(cdb[0]);
        return ops;
    }

    // Fixed blocks whose first word is their number.
    static void writeBlocks(TapeDrive& drive, uint32_t first, uint32_t count)
    {
        // The length comes from the drive object, so writing follows whatever tapeSetBlockSize
        // last recorded. The number in the first word is what nextBlock returns, which lets a test
        // tell where the tape stands.
        const uint32_t size = drive.getBlockSize();
        ScsiData data(count * size, eConventionalMemory);
        for (uint32_t i = 0; i < count; ++i)
            data.setWordM(i * size, static_cast<uint16_t>(first + i));
        ASSERT_EQ(drive.tapeWrite(data, 1), eScsiSuccess);
    }
    // Reading moves the tape one block on, and later counts have to allow for that. A failed read
    // gives -1, which no block number can equal.
    static int nextBlock(TapeDrive& drive)
    {
        ScsiData data(drive.getBlockSize(), eConventionalMemory);
        return drive.tapeRead(data, 1, 0) == eScsiSuccess ? data.getWordM(0) : -1;
    }
    // Leaves conventional memory without room for the skip's 8192-byte buffer.
    void hogMemory()
    {
        // Each round takes the largest free piece except for about 4096 bytes, until no piece
        // reaches 8192. A piece of 100000 bytes is left with about 4096. Small buffers such as the
        // one in nextBlock still fit, but a skip can no longer read through and has to position.
        while (dos::arena().largestFree() >= 8192)
            hogged.push_back(dos::arena().allocate(dos::arena().largestFree() - 4096));
    }
    // Outcomes queue up: several calls in a row hit as many later commands with this opcode, and
    // an unused one stays armed for the next call.
    static void force(uint8_t opcode, uint8_t key)
    {
        scsibus::ForcedOutcome outcome;
        outcome.hasSense = true;
        outcome.sense.key = key;
        scsibus::CommandMatch match;
        match.opcode = opcode;
        scsibus::bus().faults().forceNextCommand(outcome, match);
    }

    // The drive with the table is declared before pc and therefore outlives it.
    test_support::TempDosDrive c;
    // The third value is the density code of the cartridge: 11h for the DAT tape and 13h for the
    // others.
    test_support::SimPc pc{kTapePc,
                           {{"loose.tap", kTapeBytes, 0x13},
                            {"tape.tap", kTapeBytes, 0x13},
                            {"dat.tap", kTapeBytes, 0x11},
                            {"qic.tap", kTapeBytes, 0x13},
                            {"eject.tap", kTapeBytes, 0x13},
                            {"ro.tap", kTapeBytes, 0x13}}};
    std::vector<uint16_t> hogged;
};

TEST_F(TapeDriveTest, DriveInformationFromTableAndBlockDescriptor)
{
    // A frame is its data blocks plus its parity blocks, for the DAT drive 14 + 2 = 16, and its
    // physical block of 1024 bytes holds two logical ones. A mask of -1 marks a drive that the
    // table does not list, and such a drive is not valid.
    const struct {
        uint8_t id;
        int32_t type, mask;
        uint8_t density;
        uint32_t ecc, data, frame, physical;
        bool valid;
    } cases[] = {
        {1, 0, -1, 0x13, 0, 1, 1, 512, false},  // not in the table
        {2, 1, 0, 0x13, 0, 1, 1, 512, true},
        {3, 2, 0, 0x11, 2, 14, 16, 1024, true},
        {4, 3, 2, 0x13, 0, 1, 1, 512, true},
    };
    for (const auto& t : cases) {
        TapeDrive drive(0, t.id, 0, "tape", kTable);
        EXPECT_EQ(drive.getDriveType(), t.type) << int(t.id);
        EXPECT_EQ(drive.getDriveMask(), t.mask) << int(t.id);
        EXPECT_EQ(drive.getDensityCode(), t.density) << int(t.id);
        EXPECT_EQ(drive.getBlockSize(), 512u) << int(t.id);
        EXPECT_EQ(drive.getNumberOfBlocks(), kTapeBytes / 512) << int(t.id);
        EXPECT_EQ(drive.getFrameEccBlocks(), t.ecc) << int(t.id);
        EXPECT_EQ(drive.getFrameDataBlocks(), t.data) << int(t.id);
        EXPECT_EQ(drive.getFrameBlocks(), t.frame) << int(t.id);
        EXPECT_EQ(drive.getPhysicalBlockSize(), t.physical) << int(t.id);
        EXPECT_EQ(drive.isValid(), t.valid) << int(t.id);
    }
    // Without a table path the drive stays unlisted, and a reinitialisation keeps the path.
    TapeDrive anonymous(0, 2, 0, nullptr, nullptr);
    EXPECT_EQ(anonymous.getDriveMask(), -1);
    TapeDrive listed(0, 2, 0, nullptr, kTable);
    // The listed drive has already read the old table, so the new mask can only arrive through
    // reinitialize, and only if the path was kept.
    c.writeHostFile("TAPEDRV.DAT", table(0x0400));
    listed.reinitialize();
    EXPECT_EQ(listed.getDriveMask(), 0x0400);

    // With bit 08h a drive counts only while its cartridge reports a density code.
    c.writeHostFile("TAPEDRV.DAT", table(0x0008));
    EXPECT_TRUE(TapeDrive(0, 2, 0, nullptr, kTable).isValid());
    // The cartridge is replaced by one with density code 0. The restart is needed so that the
    // target opens the new image.
    std::filesystem::remove(pc.file("tape.tap"));
    scsibus::TapeCartridge undefined;
    undefined.density = 0;
    std::string error;
    ASSERT_TRUE(scsibus::TapeImage::create(pc.file("tape.tap"), undefined, error)) << error;
    pc.restartBus();
    TapeDrive dense(0, 2, 0, nullptr, kTable);
    EXPECT_EQ(dense.getDensityCode(), 0);
    EXPECT_FALSE(dense.isValid());
    // With mask 0 the same cartridge is accepted, so the density code counts only when bit 08h
    // asks for it.
    c.writeHostFile("TAPEDRV.DAT", table(0));
    dense.reinitialize();
    EXPECT_TRUE(dense.isValid());
}

TEST_F(TapeDriveTest, ReadinessRetriesOnlyUnitAttention)
{
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    // One call makes at most five attempts. Six attentions therefore fail the first call and leave
    // one for the second, which needs two commands.
    for (int i = 0; i < 6; ++i)
        force(0x00, 0x6);
    size_t before = mark();
    EXPECT_EQ(drive.isDriveReady(), eScsiFailed);
    EXPECT_EQ(sentSince(before, 2).size(), 5u);
    before = mark();
    EXPECT_EQ(drive.isDriveReady(), eScsiSuccess);  // the sixth attention, then ready
    EXPECT_EQ(sentSince(before, 2).size(), 2u);

    // Key 2, not ready, is no passing state like a unit attention, so the call gives up after one
    // command and keeps the sense data for getLastError.
    force(0x00, 0x2);
    before = mark();
    EXPECT_EQ(drive.isDriveReady(), eScsiFailed);
    EXPECT_EQ(sentSince(before, 2).size(), 1u);
    EXPECT_EQ(drive.getLastError().getByte(2) & 0x0F, 0x2);

    force(0x00, 0x6);
    force(0x00, 0x6);
    before = mark();
    EXPECT_EQ(drive.isDriveReady(), eScsiSuccess);
    EXPECT_EQ(sentSince(before, 2).size(), 3u);
}

TEST_F(TapeDriveTest, CapabilityMaskWithholdsCommands)
{
    using Op = uint16_t (*)(TapeDrive&);
    // Lock and unlock share bit 0200h, as both are the same SCSI command.
    const struct {
        int32_t bit;
        const char* what;
        Op op;
    } cases[] = {
        {0x0080, "seek block", [](TapeDrive& d) { return d.tapeSeekBlock(5); }},
        {0x0100, "eject", [](TapeDrive& d) { return d.tapeEject(); }},
        {0x0200, "lock", [](TapeDrive& d) { return d.tapeLock(); }},
        {0x0200, "unlock", [](TapeDrive& d) { return d.tapeUnlock(); }},
        {0x0400, "retension", [](TapeDrive& d) { return d.tapeRetension(0); }},
    };
    for (const auto& t : cases) {
        c.writeHostFile("TAPEDRV.DAT", table(t.bit));
        TapeDrive drive(0, 2, 0, nullptr, kTable);
        // A withheld command never ran, so the sense data of the command before it must survive.
        const ScsiSenseData before = drive.getLastError();
        const size_t sent = mark();
        EXPECT_EQ(t.op(drive), eTapeWithheld) << t.what;
        EXPECT_TRUE(sentSince(sent, 2).empty()) << t.what;
        EXPECT_EQ(drive.getLastError().getByte(2), before.getByte(2)) << t.what;

        // Every other bit lets the command through.
        c.writeHostFile("TAPEDRV.DAT", table(0x07FF & ~t.bit));
        TapeDrive allowed(0, 2, 0, nullptr, kTable);
        // Only withholding is excluded here. The drive itself may still fail the command, for
        // instance a seek to block 5 on an empty tape.
        EXPECT_NE(t.op(allowed), eTapeWithheld) << t.what;
    }
}

TEST_F(TapeDriveTest, SingleCommandsLayTheirFields)
{
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    const uint32_t buffer = pc.allocate(1024);
    // Dividing by 4 spreads 0 to 255 over the two blocks: the first ends with 127 and the second
    // runs from 128 to 255, so one byte tells which block was read.
    for (uint32_t i = 0; i < 1024; ++i)
        pc.at(buffer, 1024)[i] = static_cast<uint8_t>(i / 4);
    size_t at = mark();
    ASSERT_EQ(drive.tapeWrite(buffer, 1024, 1), eScsiSuccess);
    EXPECT_EQ(drive.getLastBlockCount(), 2u);
    ASSERT_EQ(drive.tapeWriteFilemarks(1, 1), eScsiSuccess);
    ASSERT_EQ(drive.tapeRewind(), eScsiSuccess);
    ASSERT_EQ(drive.tapeVerify(1, 1, 1), eScsiSuccess);
    const uint32_t back = pc.allocate(512);
    ASSERT_EQ(drive.tapeRead(back, 512, 1, 0), eScsiSuccess);
    // VERIFY passed over the first block, so this is the second one, which ends with 1023 / 4 =
    // 255.
    EXPECT_EQ(pc.at(back, 512)[511], 255);
    uint32_t address = 0;
    ASSERT_EQ(drive.tapeRequestBlockAddress(address), eScsiSuccess);
    EXPECT_EQ(address, 2u);
    ASSERT_EQ(drive.tapeReadReverse(back, 512, 1, 0), eScsiSuccess);
    EXPECT_EQ(pc.at(back, 512)[0], 255);  // the block, back to front
    EXPECT_EQ(drive.tapeSpace(-1, 0), eScsiSuccess);
    // The reverse read went from address 2 to 1, and the space of -1 leads back to 0. One filemark
    // forward then crosses both blocks and the mark, which is why the position read below is 3.
    EXPECT_EQ(drive.tapeSpace(1, 1), eScsiSuccess);
    uint32_t maximum = 0;
    uint16_t minimum = 0;
    EXPECT_EQ(drive.tapeReadBlockLimits(maximum, minimum), eScsiSuccess);
    EXPECT_EQ(minimum, 1);
    ScsiReadPositionData position;
    EXPECT_EQ(drive.tapeReadPosition(position), eScsiSuccess);
    EXPECT_EQ(position.getByte(7), 3);
    EXPECT_EQ(drive.tapeLoad(0, 1), eScsiSuccess);
    EXPECT_EQ(drive.tapeLock(), eScsiSuccess);
    // The preceding lock has to be in force here. The refusal carries code 53h, and the unlock
    // after it keeps the drive usable.
    EXPECT_EQ(drive.tapeUnload(0, 0, 1), eScsiFailed);  // removal is prevented
    EXPECT_EQ(drive.getLastError().getByte(12), 0x53);
    EXPECT_EQ(drive.tapeUnlock(), eScsiSuccess);
    EXPECT_EQ(drive.tapeErase(1, 0), eScsiSuccess);

    // The comparison also fixes the order and shows that nothing extra was sent. The count of -1
    // appears as FF FF FF, the 24-bit two's complement, and the refused unload is in the list
    // because it did reach the drive.
    const std::vector<std::vector<uint8_t>> expected = {
        {0x0A, 0x01, 0, 0, 2, 0}, {0x10, 0x01, 0, 0, 1, 0}, {0x01, 0, 0, 0, 0, 0},    {0x13, 0x05, 0, 0, 1, 0},
        {0x08, 0x01, 0, 0, 1, 0}, {0x02, 0, 0, 0, 3, 0},    {0x0F, 0x01, 0, 0, 1, 0}, {0x11, 0x00, 0xFF, 0xFF, 0xFF, 0},
        {0x11, 0x01, 0, 0, 1, 0}, {0x05, 0, 0, 0, 0, 0},    {0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0x1B, 0, 0, 0, 0x03, 0}, {0x1E, 0, 0, 0, 1, 0},    {0x1B, 0, 0, 0, 0x04, 0}, {0x1E, 0, 0, 0, 0, 0},
        {0x19, 0x01, 0, 0, 0, 0}};  // Long is bit 0 of the ERASE command block
    EXPECT_EQ(sentSince(at, 2), expected);

    // A fixed transfer without a known block length has no count: nothing is sent.
    drive.tapeSetBlockSize(0);
    at = mark();
    EXPECT_EQ(drive.tapeRead(back, 512, 1, 0), eScsiInvalidSrb);
    EXPECT_TRUE(sentSince(at, 2).empty());
}

// A command without a parameter list announces no data phase and carries no buffer.
TEST_F(TapeDriveTest, AnEmptyBufferIsSentAsNone)
{
    device_fixture::Recording<TapeDrive> drive(0, 2, 0, nullptr, kTable);
    drive.requests.clear();
    EXPECT_EQ(drive.tapeLogResetParameters(1, 0), eScsiSuccess);
    // The result is not checked, since only the shape of the request matters: a VERIFY without
    // byte comparison has nothing to transfer.
    drive.tapeVerify(1, 1, 0);
    ASSERT_EQ(drive.requests.size(), 2u);
    for (const device_fixture::SentRequest& sent : drive.requests) {
        EXPECT_EQ(sent.flags, 0x18) << int{sent.cdb[0]};
        EXPECT_EQ(sent.dataLength, 0u) << int{sent.cdb[0]};
    }
}

TEST_F(TapeDriveTest, MarksFollowTheMaskAndTheAnsiVersion)
{
    // Bit 1 of byte 1 asks for setmarks and bit 0 for an immediate return. Mask bit 1 removes the
    // second and mask bit 2 the first, so 3 leaves 00h. The unlisted drive has mask -1, in which
    // all bits are set, and so gets plain filemarks as well.
    const struct {
        int32_t mask;
        uint8_t byte1;
    } cases[] = {{0, 0x03}, {0x0001, 0x02}, {0x0002, 0x01}, {0x0003, 0x00}, {-1, 0x00}};
    for (const auto& t : cases) {
        c.writeHostFile("TAPEDRV.DAT", t.mask == -1 ? "" : table(t.mask));
        TapeDrive drive(0, 2, 0, nullptr, kTable);
        const size_t at = mark();
        drive.tapeWriteMarks(2);
        const auto sent = sentSince(at, 2);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x10, t.byte1, 0, 0, 2, 0})) << t.mask;
    }
}

// A drive that answers INQUIRY as an ANSI version 1 device.
class FirstVersionDrive : public TapeDrive {
public:
    using TapeDrive::TapeDrive;
    uint16_t scsiInquiry(const ScsiInquiryCdb& cdb, ScsiSenseData& sense, ScsiInquiryData& data,
                         PostRoutine post) override
    {
        // The real INQUIRY runs first and only the version byte is changed afterwards, so the
        // drive keeps its name and its table line. This works because the identification waits for
        // the data.
        const uint16_t result = TapeDrive::scsiInquiry(cdb, sense, data, post);
        data.setByte(2, 0x01);
        return result;
    }
};

TEST_F(TapeDriveTest, AnAnsiVersionOneDriveGetsNeitherImmedNorPageFormat)
{
    FirstVersionDrive drive(0, 2, 0, nullptr, kTable);
    drive.reinitialize();  // the identification of a constructed object asks through the override
    ASSERT_EQ(drive.getAnsiVersion(), 1);
    const size_t at = mark();
    drive.tapeWriteMarks(1);
    drive.tapeSetBlockSize(1024);
    const auto sent = sentSince(at, 2);
    // The three are WRITE FILEMARKS, then the MODE SENSE and MODE SELECT of tapeSetBlockSize. The
    // last has 00h where a SCSI-2 drive gets the page format bit 10h.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x10, 0x02, 0, 0, 1, 0}));
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{0x15, 0x00, 0, 0, 12, 0}));
}

TEST_F(TapeDriveTest, BlockSizeIsRecordedWhateverModeSelectSays)
{
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    size_t at = mark();
    // The drive's current parameters are read, changed and sent back. The 12 bytes are a 4-byte
    // header and an 8-byte block descriptor.
    EXPECT_EQ(drive.tapeSetBlockSize(1024), eScsiSuccess);
    EXPECT_EQ(drive.getBlockSize(), 1024u);
    const auto sent = sentSince(at, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x1A, 0, 0, 0, 12, 0}));
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0x15, 0x10, 0, 0, 12, 0}));  // PF for a SCSI-2 drive
    drive.reinitialize();
    EXPECT_EQ(drive.getBlockSize(), 1024u);  // the drive took it

    // A refused MODE SELECT still changes the recorded length, so from here on the object and the
    // drive may disagree until a reinitialize.
    force(0x15, 0x5);
    EXPECT_EQ(drive.tapeSetBlockSize(2048), eScsiFailed);
    EXPECT_EQ(drive.getBlockSize(), 2048u);
    // When the MODE SENSE already fails, there is nothing to send back, and the length recorded
    // before stays.
    force(0x1A, 0x5);
    EXPECT_EQ(drive.tapeSetBlockSize(512), eScsiFailed);
    EXPECT_EQ(drive.getBlockSize(), 2048u);  // no MODE SELECT was sent
}

TEST_F(TapeDriveTest, WriteProtection)
{
    uint16_t flag = 1;
    TapeDrive open(0, 2, 0, nullptr, kTable);
    EXPECT_EQ(open.tapeWriteProtected(flag), eScsiSuccess);
    EXPECT_EQ(flag, 0);
    TapeDrive locked(0, 6, 0, nullptr, kTable);
    EXPECT_EQ(locked.tapeWriteProtected(flag), eScsiSuccess);
    EXPECT_EQ(flag, 0x80);
    // More than one failure is armed so that a repeated attempt would fail too. The flag drops
    // from 80h to 0 on the error, so a caller must look at the result before taking 0 to mean
    // writable.
    for (int i = 0; i < 5; ++i)
        force(0x00, 0x2);
    EXPECT_EQ(locked.tapeWriteProtected(flag), eScsiFailed);
    EXPECT_EQ(flag, 0);
}

TEST_F(TapeDriveTest, ReadThroughSkipMeetsFilemarkAndEndOfData)
{
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    writeBlocks(drive, 0, 40);
    drive.tapeWriteFilemarks(1, 0);
    drive.tapeRewind();
    uint32_t skipped = 99;
    size_t at = mark();
    // A count of 0 succeeds without any command, but it still has to overwrite the 99.
    EXPECT_EQ(drive.tapeSkip(0, skipped, eSkipBlocks), 0);
    EXPECT_EQ(skipped, 0u);
    EXPECT_TRUE(sentSince(at, 2).empty());

    at = mark();
    EXPECT_EQ(drive.tapeSkip(20, skipped, eSkipBlocks), 0);
    EXPECT_EQ(skipped, 20u);
    // The skip buffer of 8192 bytes holds 16 blocks of 512, so 20 blocks need two reads.
    EXPECT_EQ(opcodes(sentSince(at, 2)), (std::vector<uint8_t>{0x08, 0x08}));  // 16 blocks, then 4
    EXPECT_EQ(nextBlock(drive), 20);
    EXPECT_EQ(drive.tapeSkip(30, skipped, eSkipBlocks), eSkipFilemark);
    // nextBlock consumed block 20, which leaves 21 to 39, that is 19 blocks, before the filemark.
    // The mark itself is not counted but is passed, so the next skip meets the end of data at
    // once.
    EXPECT_EQ(skipped, 19u);
    EXPECT_EQ(drive.tapeSkip(5, skipped, eSkipBlocks), eSkipEndOfData);
    EXPECT_EQ(skipped, 0u);
}

TEST_F(TapeDriveTest, PositioningSkipSeeksLongDistances)
{
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    writeBlocks(drive, 0, 600);
    drive.tapeRewind();
    uint32_t skipped = 0;
    size_t at = mark();
    EXPECT_EQ(drive.tapeSkip(550, skipped, eSkipBlocks), 0);
    EXPECT_EQ(skipped, 550u);
    const auto sent = sentSince(at, 2);
    // The first command asks for the current block address, to which the seek adds the count.
    ASSERT_EQ(sent.size(), 2u);
    // 02 26h is 2 * 256 + 38 = 550, the current address 0 plus the count.
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0x0C, 0, 0x00, 0x02, 0x26, 0}));
    EXPECT_EQ(nextBlock(drive), 550);

    // Without SEEK BLOCK the drive spaces.
    c.writeHostFile("TAPEDRV.DAT", table(0x0080));
    // Bit 0080h withholds SEEK BLOCK, so the same kind of long skip has to use SPACE.
    TapeDrive spacing(0, 2, 0, nullptr, kTable);
    spacing.tapeRewind();
    at = mark();
    EXPECT_EQ(spacing.tapeSkip(520, skipped, eSkipBlocks), 0);
    EXPECT_EQ(skipped, 520u);
    EXPECT_EQ(opcodes(sentSince(at, 2)), (std::vector<uint8_t>{0x11}));
    EXPECT_EQ(nextBlock(spacing), 520);
    EXPECT_EQ(spacing.tapeSkip(600, skipped, eSkipBlocks), eSkipEndOfData);
    // nextBlock moved the tape to 521, so blocks 521 to 599 remain: 79 are counted although 600
    // were asked for.
    EXPECT_EQ(skipped, 79u);
}

TEST_F(TapeDriveTest, FrameArithmeticOfPhysicalAddressing)
{
    TapeDrive dat(0, 3, 0, nullptr, kTable);
    writeBlocks(dat, 0, 64);
    // This comes after the writing, which needs a 32 KB buffer of its own, and it makes even these
    // short skips go by position.
    hogMemory();
    // 512-byte blocks, two to a physical block: {start, count, SEEK BLOCK target, SPACE commands}.
    const struct {
        // The rows can be checked from the end block n = start + count. With d = n / 2, the target
        // is d / 14 * 16 + d % 14, and an odd n needs one more SPACE after the seek. For 26 + 5, n
        // = 31 and d = 15, so the target is 16 + 1 = 17, which is block 30, and the second SPACE
        // reaches 31. The first SPACE in each row shows whether the physical address changes.
        uint32_t start, count, target, spaces;
    } cases[] = {
        {0, 1, 0, 2},    // the address did not change: one block more after the seek
        {1, 1, 1, 1},    // it did: the seek lands behind the block
        {26, 5, 17, 2},  // physical 13, C = 2: the frame's parity blocks are passed
        {2, 30, 18, 1},  // L odd from physical 1: C = 15 crosses into the next frame
        {3, 2, 2, 2},    // L odd, address changed: one block more
        {4, 2, 3, 1},    // L odd, address kept: C grows by one
    };
    for (const auto& t : cases) {
        dat.tapeRewind();
        if (t.start) {
            ASSERT_EQ(dat.tapeSpace(static_cast<int32_t>(t.start), 0), eScsiSuccess);
        }
        uint32_t skipped = 0;
        const size_t at = mark();
        EXPECT_EQ(dat.tapeSkip(t.count, skipped, eSkipBlocks), 0) << t.start << "+" << t.count;
        EXPECT_EQ(skipped, t.count) << t.start << "+" << t.count;
        const auto sent = sentSince(at, 3);
        int spaces = 0;
        // No 24-bit seek address can equal this value, so a row without any seek fails.
        uint32_t target = 0xFFFFFFFF;
        for (const auto& cdb : sent) {
            spaces += cdb[0] == 0x11;
            if (cdb[0] == 0x0C)
                target = static_cast<uint32_t>(cdb[2] << 16 | cdb[3] << 8 | cdb[4]);
        }
        EXPECT_EQ(target, t.target) << t.start << "+" << t.count;
        EXPECT_EQ(spaces, static_cast<int>(t.spaces)) << t.start << "+" << t.count;
        EXPECT_EQ(nextBlock(dat), static_cast<int>(t.start + t.count)) << t.start << "+" << t.count;
    }
}

TEST_F(TapeDriveTest, FrameArithmeticWithWholePhysicalBlocks)
{
    TapeDrive dat(0, 3, 0, nullptr, kTable);
    ASSERT_EQ(dat.tapeSetBlockSize(1024), eScsiSuccess);
    // The drive information is asked again so that it matches the new length of 1024, at which
    // each block fills one physical block.
    dat.reinitialize();
    writeBlocks(dat, 0, 40);
    hogMemory();
    dat.tapeRewind();
    ASSERT_EQ(dat.tapeSpace(13, 0), eScsiSuccess);
    uint32_t skipped = 0;
    const size_t at = mark();
    EXPECT_EQ(dat.tapeSkip(2, skipped, eSkipBlocks), 0);
    EXPECT_EQ(skipped, 2u);
    const auto sent = sentSince(at, 3);
    // No SPACE is needed this time: with one block per physical block, the address alone gives the
    // position inside the frame.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0x0C, 0, 0, 0, 17, 0}));  // 13 + 2, and 2 parity blocks
    EXPECT_EQ(nextBlock(dat), 15);
}

TEST_F(TapeDriveTest, SkipsRefuseWhatTheyCannotCount)
{
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    writeBlocks(drive, 0, 8);
    // A short skip reads through its 8192-byte buffer. Length 0 gives no count, and 8193 and 16384
    // are too long for even one block, so all three are refused before a command goes out.
    for (uint32_t size : {0u, 8193u, 16384u}) {
        drive.tapeSetBlockSize(size);
        uint32_t skipped = 7;
        const size_t at = mark();
        EXPECT_EQ(drive.tapeSkip(3, skipped, eSkipBlocks), eSkipError) << size;
        EXPECT_EQ(skipped, 0u);
        EXPECT_TRUE(sentSince(at, 2).empty()) << size;
    }
}

// A long skip positions, which needs no buffer, whatever the block length; a count that
// SPACE's 24 bits would read as negative is refused before anything moves the tape.
TEST_F(TapeDriveTest, LongSkipsTakeAnyBlockLengthAndNeverRunBackwards)
{
    // The length is set through a temporary object, so the drive built next has to learn it from
    // the tape drive itself.
    ASSERT_EQ(TapeDrive(0, 2, 0, nullptr, kTable).tapeSetBlockSize(16384), eScsiSuccess);
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    ASSERT_EQ(drive.getBlockSize(), 16384u);
    uint32_t skipped = 7;
    size_t at = mark();
    EXPECT_EQ(drive.tapeSkip(500, skipped, eSkipBlocks), eSkipSeekFailed) << "the blank tape ends first";
    EXPECT_EQ(opcodes(sentSince(at, 2)), (std::vector<uint8_t>{0x02, 0x0C}));

    at = mark();
    // SPACE takes a signed 24-bit count: 800000h would mean backwards, while 7FFFFFh is the
    // largest forward count and is sent as it stands.
    EXPECT_EQ(drive.tapeSkip(0x800000, skipped, eSkipMarks), eSkipMarkFailed);
    EXPECT_EQ(skipped, 0u);
    EXPECT_TRUE(sentSince(at, 2).empty());
    drive.tapeSkip(0x7FFFFF, skipped, eSkipMarks);
    EXPECT_EQ(sentSince(at, 2), (std::vector<std::vector<uint8_t>>{{0x11, 0x04, 0x7F, 0xFF, 0xFF, 0}}));

    c.writeHostFile("TAPEDRV.DAT", table(0x0080));
    TapeDrive spacing(0, 2, 0, nullptr, kTable);
    at = mark();
    // Without SEEK BLOCK a skip over blocks turns into a SPACE as well, so the same limit holds
    // here.
    EXPECT_EQ(spacing.tapeSkip(0x800000, skipped, eSkipBlocks), eSkipError);
    EXPECT_EQ(skipped, 0u);
    EXPECT_TRUE(sentSince(at, 2).empty());
}

TEST_F(TapeDriveTest, PositioningSkipStopsAtItsFirstFailure)
{
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    writeBlocks(drive, 0, 8);
    drive.tapeRewind();
    TapeDrive dat(0, 3, 0, nullptr, kTable);
    writeBlocks(dat, 0, 8);
    dat.tapeRewind();
    // Three blocks would normally be read through, and taking the memory away forces the
    // positioning path that this test is about.
    hogMemory();
    uint32_t skipped = 9;
    force(0x02, 0x4);
    size_t at = mark();
    EXPECT_EQ(drive.tapeSkip(3, skipped, eSkipBlocks), eSkipError);
    EXPECT_EQ(skipped, 0u);
    EXPECT_EQ(opcodes(sentSince(at, 2)), (std::vector<uint8_t>{0x02}));

    // The DAT drive spaces one block to find out where it stands within a physical block. When
    // that fails, no seek may follow, because its target could not be worked out.
    force(0x11, 0x4);
    at = mark();
    EXPECT_EQ(dat.tapeSkip(3, skipped, eSkipBlocks), eSkipError);
    EXPECT_EQ(opcodes(sentSince(at, 3)), (std::vector<uint8_t>{0x02, 0x11}));
    force(0x02, 0x4);
    at = mark();
    dat.tapeSkip(3, skipped, eSkipBlocks);
    EXPECT_EQ(opcodes(sentSince(at, 3)), (std::vector<uint8_t>{0x02}));
}

// A drive whose mark spaces fail from the `failFrom`th on, with a hardware error.
class FailingSpaces : public TapeDrive {
public:
    using TapeDrive::TapeDrive;
    uint16_t scsiSpace(const ScsiSpaceCdb& cdb, ScsiSenseData& sense, PostRoutine post) override
    {
        // Each SPACE that passes through here is counted, whatever it spaces over. The outcome is
        // armed without a match, so it hits the very next command, which is the SPACE sent below.
        if (++spaces >= failFrom) {
            scsibus::ForcedOutcome outcome;
            outcome.hasSense = true;
            outcome.sense.key = 0x4;
            scsibus::bus().faults().forceNextCommand(outcome);
        }
        return TapeDrive::scsiSpace(cdb, sense, post);
    }
    int spaces = 0;
    // The default is far above what a test sends, so no failure happens until a test lowers it.
    int failFrom = 1000;
};

TEST_F(TapeDriveTest, EndOfDataBehindTheLastMark)
{
    TapeDrive drive(0, 2, 0, nullptr, kTable);
    writeBlocks(drive, 0, 10);
    drive.tapeWriteMarks(1);
    writeBlocks(drive, 10, 10);
    drive.tapeWriteMarks(1);
    drive.tapeRewind();
    EXPECT_EQ(drive.tapeEndOfData(), 1);
    uint32_t address = 0;
    drive.tapeRequestBlockAddress(address);
    // 10 blocks, a mark, 10 blocks and a mark occupy addresses 0 to 21, so the end of data is at
    // 22.
    EXPECT_EQ(address, 22u);

    // Filemarks on a drive without setmarks.
    TapeDrive qic(0, 4, 0, nullptr, kTable);
    writeBlocks(qic, 0, 5);
    EXPECT_EQ(qic.tapeWriteMarks(1), eScsiSuccess);
    writeBlocks(qic, 5, 5);
    qic.tapeRewind();
    EXPECT_EQ(qic.tapeEndOfData(), 1);  // the last mark skip meets the blank
    qic.tapeRequestBlockAddress(address);
    // 5 + 1 + 5 = 11: the data behind the last mark are passed too, although no mark closes them.
    EXPECT_EQ(address, 11u);
}

TEST_F(TapeDriveTest, EndOfDataNeverWritesAfterAFailedMarkSkip)
{
    FailingSpaces drive(0, 2, 0, nullptr, kTable);
    writeBlocks(drive, 0, 4);
    drive.tapeWriteMarks(1);
    writeBlocks(drive, 4, 4);
    drive.tapeWriteMarks(1);
    writeBlocks(drive, 8, 4);
    drive.tapeRewind();
    // The first SPACE succeeds and the second fails, which stops the search behind the first mark,
    // with more data ahead.
    drive.failFrom = 2;
    const size_t at = mark();
    EXPECT_EQ(drive.tapeEndOfData(), eSkipMarkFailed);
    // The sequence ends with the failed SPACE. Any write after it would land in the middle of the
    // recorded data and cut off the sets that follow.
    EXPECT_EQ(opcodes(sentSince(at, 2)), (std::vector<uint8_t>{0x11, 0x08, 0x11}));
    // The last set is still there.
    drive.failFrom = 1000;
    drive.tapeRewind();
    uint32_t skipped = 0;
    // Two marks lead to the third set, and reading 8 there proves that it was not overwritten.
    EXPECT_EQ(drive.tapeSkip(2, skipped, eSkipMarks), 0);
    EXPECT_EQ(nextBlock(drive), 8);
}

TEST_F(TapeDriveTest, EjectByDriveType)
{
    TapeDrive vendor(0, 5, 0, nullptr, kTable);
    size_t at = mark();
    EXPECT_EQ(vendor.tapeEject(), eScsiSuccess);
    // SIM EJECT is listed as type 10 and gets the opcode DFh, while the drive of type 1 below gets
    // the standard unload 1Bh.
    EXPECT_EQ(sentSince(at, 5), (std::vector<std::vector<uint8_t>>{{0xDF, 0, 0, 0, 0, 0}}));
    // The cartridge is really out: the drive reports code 3Ah, medium not present.
    EXPECT_EQ(vendor.tapeTestUnitReady(), eScsiFailed);
    EXPECT_EQ(vendor.getLastError().getByte(12), 0x3A);

    TapeDrive plain(0, 2, 0, nullptr, kTable);
    at = mark();
    EXPECT_EQ(plain.tapeEject(), eScsiSuccess);
    EXPECT_EQ(sentSince(at, 2), (std::vector<std::vector<uint8_t>>{{0x1B, 0, 0, 0, 0, 0}}));

    // Posted, the vendor command's request block goes to the completion routine.
    std::string error;
    // The first eject left this drive empty, so its image is put back before the posted eject. The
    // cast relies on target 5 being a tape in kTapePc.
    ASSERT_TRUE(static_cast<scsibus::TapeTarget*>(scsibus::bus().adapter(0)->unit(5, 0))
                    ->changeCartridge(pc.file("eject.tap"), error))
        << error;
    TapeDrive posted(0, 5, 0, nullptr, kTable);
    EXPECT_EQ(posted.tapeEject(device_fixture::Completions::post), eScsiPending);
    EXPECT_TRUE(device_fixture::Completions::received.empty());
    scsibus::bus().pumpPosted();
    ASSERT_EQ(device_fixture::Completions::received.size(), 1u);
    EXPECT_EQ(device_fixture::Completions::received[0]->getCdb().getByte(0), 0xDF);
    // This fixture does not release completed blocks in its destructor, so the test has to do it
    // here.
    device_fixture::Completions::releaseAll();
}

}  // namespace
