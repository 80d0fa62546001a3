// The tape device on simulated tape drives: readiness, sets written in frames and read back,
// with parity repairing damaged bytes, a set spanning two cartridges, the end-of-medium test
// hook, and cartridges of several sets that a reader of the image layout alone can list.
#include "backup/engine/tape_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "backup/engine/catalog_file.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/media_info.h"
#include "device_driver.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/host_adapter.h"
#include "platform/scsibus/tape_target.h"
#include "support/sim_pc.h"
#include "support/temp_dos_drive.h"

namespace {

// Target 2 has a cartridge image in its drive. Target 3 names no image and so stands for a drive
// without a tape.
constexpr char kTapePc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = tape.tap

[Target 0:3]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
)";

constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kWrite = 0x0A;
constexpr uint8_t kRewind = 0x01;

// The same size and seed give the same bytes, so a test can build the expected data again instead
// of keeping it.
std::vector<uint8_t> pattern(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream is closed at the end of the statement, so the image is complete on disk
    // before the caller restarts the bus.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Where a run of the payload lies in the image.
size_t locate(const std::vector<uint8_t>& image, const std::vector<uint8_t>& payload, size_t at)
{
    // Compares 16 bytes, enough to be distinctive in random data. The caller must keep `at` at
    // least 16 below the payload's size.
    const auto it = std::search(image.begin(), image.end(), payload.begin() + static_cast<long>(at),
                                payload.begin() + static_cast<long>(at) + 16);
    return it == image.end() ? std::string::npos : static_cast<size_t>(it - image.begin());
}

// Gives each test a simulated tape drive and helpers to write and read whole sets. The drive table
// path, the settings and the transfer buffer belong to the TapeDevice class and not to one device,
// so the constructor sets them up and the destructor puts them back.
class TapeDeviceTest : public ::testing::Test {
protected:
    TapeDeviceTest()
    {
        // The quoted text is the vendor padded to 8 characters and the product padded to 16; the
        // spaces are part of it.
        c.writeHostFile("TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"0\n");
        TapeDevice::setDriveTablePath("C:\\TAPEDRV.DAT");
        TapeDevice::setSettings(0, 0, 0);
        EXPECT_EQ(TapeDevice::allocTransferBuffer(), 0);
    }
    ~TapeDeviceTest() override
    {
        TapeDevice::freeTransferBuffer();
        TapeDevice::setDriveTablePath("TAPEDRV.DAT");
        // Without this, the loop count set by one test would go on reporting full volumes in the
        // tests run after it.
        TapeDevice::setSettings(0, 0, 0);
    }

    // Remembers how long the bus trace is now, so that sent() can count from here on. The trace
    // must be enabled before the commands that are to be counted.
    static size_t mark() { return scsibus::bus().trace().entries().size(); }
    static size_t sent(size_t since, uint8_t opcode)
    {
        size_t count = 0;
        const auto& entries = scsibus::bus().trace().entries();
        // Entries with another SRB command are passed over, so that a byte which happens to equal
        // the opcode is not counted.
        for (size_t i = since; i < entries.size(); ++i)
            if (entries[i].srbCommand == 2 && entries[i].cdb[0] == opcode)
                ++count;
        return count;
    }
    void changeCartridge(const std::string& name)
    {
        std::string error;
        // The cast holds because kTapePc makes target 2 a tape. A failed ASSERT leaves just this
        // helper; the calling test goes on.
        ASSERT_TRUE(static_cast<scsibus::TapeTarget*>(scsibus::bus().adapter(0)->unit(2, 0))
                        ->changeCartridge(pc.file(name), error))
            << error;
    }

    static void describe(TapeDevice& device, uint16_t ecc, uint16_t setTime)
    {
        // A device starts without a descriptor, so one is handed over the first time and updated
        // after that. Sets written by these tests differ in their set time, by which a set is
        // found again. The volume numbers go back to 1 on each call, but a set start given earlier
        // is not touched.
        if (device.getMediaInfo() == nullptr)
            device.exchangeMediaInfo(std::make_unique<MediaInfo>());
        MediaInfo& media = *device.getMediaInfo();
        media.setTapeName("DAILY");
        media.setSetName("SET");
        media.setEccFlag(ecc);
        media.setVolumeNumber(1);
        media.setSetVolume(1);
        media.setTapeDateTime(0x2A6F, 0x6000);
        media.setSetDateTime(0x2A6F, setTime);
    }

    // A set of one file: formats first when asked, then appends.
    static void writeSet(TapeDevice& device, const std::vector<uint8_t>& payload, bool format)
    {
        // Formatting writes a new tape header, so a set to be appended behind others must skip it.
        if (format) {
            ASSERT_EQ(device.prepareNewSet(), 0);
        }
        // Mode 2 opens a set for writing; readSet uses mode 0 for reading.
        ASSERT_EQ(device.openSet(2, 0), 0);
        ASSERT_EQ(device.writeSetStart(), 0);
        FileRecordData record;
        record.setName("DATA.BIN");
        record.setSize(static_cast<uint32_t>(payload.size()));
        ASSERT_EQ(device.writeFile(record), 0);
        for (size_t at = 0; at < payload.size(); at += 4096) {
            uint32_t written = 0;
            // The last piece is shorter: 60000 bytes go out as 14 pieces of 4096 and one of 2656.
            const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(4096, payload.size() - at));
            ASSERT_EQ(device.writeData(payload.data() + at, piece, &written), 0);
            ASSERT_EQ(written, piece);
        }
        // The end record goes into the set first, then finishSet and closeSet complete it.
        ASSERT_EQ(device.writeSetEnd(), 0);
        ASSERT_EQ(device.finishSet(), 0);
        ASSERT_EQ(device.closeSet(1, 0), 0);
    }

    // Finds the set the device's descriptor names and reads its file's data into a buffer of
    // exactly its size (the last piece ends inside a block).
    static EngineErrorCode readSet(TapeDevice& device, size_t size, std::vector<uint8_t>& data)
    {
        // Zeroed first and exactly as long as the file: bytes that are not delivered stay zero and
        // show up when the caller compares.
        data.assign(size, 0);
        if (const EngineErrorCode rc = device.openSet(0, 0))
            return rc;
        // The opened set stands before the file record. Stepping over it makes the next read begin
        // at the file's first data byte.
        if (const EngineErrorCode rc = device.skipRecord())
            return rc;
        for (size_t at = 0; at < size; at += 4096) {
            uint32_t got = 0;
            const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(4096, size - at));
            if (const EngineErrorCode rc = device.readData(data.data() + at, piece, &got))
                return rc;
        }
        return 0;
    }

    test_support::TempDosDrive c;
    test_support::SimPc pc{kTapePc, {{"tape.tap", 4 * 1024 * 1024, 0x13}, {"second.tap", 1024 * 1024, 0x13}}};
};

TEST_F(TapeDeviceTest, CheckReadySendsFiveTestUnitReadyAndClassifiesTheTape)
{
    TapeDevice device(0, 2, 0, "SIM");
    ASSERT_EQ(device.checkReady(), 0);
    EXPECT_EQ(device.getBlockSize(), 1024u);
    // Enabled after the first checkReady, which also opens the drive, so that just the second call
    // is counted.
    scsibus::bus().trace().enable(true);
    const size_t before = mark();
    EXPECT_EQ(device.checkReady(), 0);
    EXPECT_EQ(sent(before, kTestUnitReady), 5u);
    std::string label;
    device.getLabel(&label);
    // The label shows adapter, target and unit before the name given to the constructor.
    EXPECT_EQ(label, "[0:2:0] SIM");

    // A tape of 2048-byte blocks is refused as an invalid tape.
    ASSERT_EQ(device.getDrive()->tapeSetBlockSize(2048), eScsiSuccess);
    device.getDrive()->initDriveInfo("C:\\TAPEDRV.DAT");
    c.writeHostFile("TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"8\n");
    TapeDevice dense(0, 2, 0);
    EXPECT_EQ(dense.checkReady(), 156);

    // No cartridge: "no tape" stays 33 whatever the block size says.
    TapeDevice empty(0, 3, 0);
    EXPECT_EQ(empty.checkReady(), 33);
}

// The backup program's Rewind Tape may be the first thing a device is asked.
TEST_F(TapeDeviceTest, ARewindAskedFirstOpensTheDriveAndRewinds)
{
    TapeDevice device(0, 2, 0, "SIM");
    scsibus::bus().trace().enable(true);
    const size_t before = mark();
    // No checkReady comes first: rewind has to open the drive itself. The count below also shows
    // that opening adds no second REWIND.
    EXPECT_EQ(device.rewind(1), 0);
    EXPECT_EQ(sent(before, kRewind), 1u);
}

TEST_F(TapeDeviceTest, SetsReadBackFrameForFrameWithAndWithoutParity)
{
    for (uint16_t ecc : {0, 1}) {
        SCOPED_TRACE(ecc);
        TapeDevice device(0, 2, 0);
        describe(device, ecc, 0x1000);
        // The parity flag doubles as the seed, so the two rounds write different data and bytes
        // left from the first cannot pass for the second.
        const auto payload = pattern(60000, ecc);
        scsibus::bus().trace().enable(true);
        const size_t before = mark();
        writeSet(device, payload, true);
        // 63488 bytes of records and data in frames of 15360 or 16384 bytes, the close record in
        // one more: one WRITE a frame.
        const size_t frames = ecc == 1 ? 6 : 5;
        // Worked out: 60000 bytes take 59 blocks of 1024, and set header, file record and set end
        // add 3, so 62 blocks or 63488 bytes. With parity a frame carries 15 of them, giving 5
        // frames; without it 16, giving 4. The close record adds one frame to either.
        EXPECT_EQ(sent(before, kWrite), frames + 1);  // and the tape header
        std::vector<uint8_t> back;
        ASSERT_EQ(readSet(device, payload.size(), back), 0);
        EXPECT_EQ(back, payload);
        EXPECT_EQ(device.framesCarryParity(), ecc == 1);

        // Formatting named format version 1 on the tape and in the descriptor alike, so a
        // later run reads the tape with the frames it was written in.
        EXPECT_EQ(device.getMediaInfo()->getFormatVersion(), 1);
        TapeDevice later(0, 2, 0);
        MediaInfo header;
        // This device has no descriptor of its own, so what it returns was read from the tape.
        ASSERT_EQ(later.readMediaHeader(&header), 0);
        EXPECT_EQ(header.getFormatVersion(), 1);
        EXPECT_EQ(header.getEccFlag(), ecc);
        EXPECT_STREQ(header.tapeName(), "DAILY");
    }
    // Nothing has been written to this cartridge, so there is no header to find and the read gives
    // 31.
    changeCartridge("second.tap");
    TapeDevice blank(0, 2, 0);
    MediaInfo none;
    EXPECT_EQ(blank.readMediaHeader(&none), 31);
}

TEST_F(TapeDeviceTest, AFileEndingWithAParityFrameLeavesTheReaderWhereTheWriterCountedTheNext)
{
    TapeDevice device(0, 2, 0);
    describe(device, 1, 0x1000);
    ASSERT_EQ(device.prepareNewSet(), 0);
    ASSERT_EQ(device.openSet(2, 0), 0);
    ASSERT_EQ(device.writeSetStart(), 0);
    // Set header and file record take two blocks of the first frame; the data fill the rest.
    const auto payload = pattern(15360 - 2 * 1024, 5);
    // The size is exact: 2 record blocks and 13 data blocks make the 15 that a parity frame
    // carries.
    FileRecordData first;
    first.setName("FILL.BIN");
    first.setSize(static_cast<uint32_t>(payload.size()));
    ASSERT_EQ(device.writeFile(first), 0);
    uint32_t written = 0;
    ASSERT_EQ(device.writeData(payload.data(), static_cast<uint32_t>(payload.size()), &written), 0);
    // Positions count blocks, parity included: the contents are blocks 0 to 14 and the parity is
    // 15, so the next record lies at 16. A count without the parity block would give 15 and the
    // reader would miss the record.
    const uint32_t next = device.getPosition();
    EXPECT_EQ(next, 16u);   // behind the frame's parity block
    FileRecordData second;
    second.setName("NEXT.BIN");
    second.setSize(100);
    ASSERT_EQ(device.writeFile(second), 0);
    ASSERT_EQ(device.writeData(payload.data(), 100, &written), 0);
    ASSERT_EQ(device.writeSetEnd(), 0);
    ASSERT_EQ(device.finishSet(), 0);
    ASSERT_EQ(device.closeSet(1, 0), 0);

    std::vector<uint8_t> back;
    ASSERT_EQ(readSet(device, payload.size(), back), 0);
    EXPECT_EQ(back, payload);
    // The reader has taken just the last data block, yet it must already count the parity block as
    // passed, as the writer did.
    EXPECT_EQ(device.getPosition(), next);
    // A seek to the place where the device already stands must succeed too.
    EXPECT_EQ(device.seek(next), 0);
    std::vector<uint8_t> record(1024);
    uint32_t got = 0;
    // Reads the file record as plain bytes; its name begins at byte 88.
    ASSERT_EQ(device.readData(record.data(), 1024, &got), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 88, 8), "NEXT.BIN");
}

TEST_F(TapeDeviceTest, ParityRepairsOneByteAColumnAndReportsTwo)
{
    TapeDevice device(0, 2, 0);
    describe(device, 1, 0x1000);
    const auto payload = pattern(40000, 7);
    writeSet(device, payload, true);
    // Both kinds of damage start from this copy, so the second case does not inherit the first
    // one's changes.
    const auto clean = readFile(pc.file("tape.tap"));
    // The second frame starts at payload byte 13312: its bytes 14000 and 14512 share a column,
    // 14513 lies in the next one.
    const size_t a = locate(clean, payload, 14000);
    const size_t b = locate(clean, payload, 14512);
    // 14512 - 14000 = 512 keeps the first two places in one column, while 14513 is one byte
    // further. Damaging 14000 and 14513 therefore puts one error in each of two columns, which can
    // be repaired; 14000 and 14512 put two errors in one.
    const size_t d = locate(clean, payload, 14513);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);

    auto damaged = clean;
    damaged[a] ^= 0x5A;
    damaged[d] ^= 0xC3;
    writeFile(pc.file("tape.tap"), damaged);
    // Restarted after the image is written, so that the simulated drive works with the damaged
    // file. A new device is then made for reading.
    pc.restartBus();
    {
        TapeDevice reader(0, 2, 0);
        describe(reader, 1, 0x1000);
        std::vector<uint8_t> back;
        ASSERT_EQ(readSet(reader, payload.size(), back), 0);
        EXPECT_EQ(back, payload);
    }

    damaged = clean;
    damaged[a] ^= 0x5A;
    // The two masks differ, so the errors do not cancel when the column is combined by exclusive
    // or.
    damaged[b] ^= 0x11;
    writeFile(pc.file("tape.tap"), damaged);
    pc.restartBus();
    TapeDevice reader(0, 2, 0);
    describe(reader, 1, 0x1000);
    ASSERT_EQ(reader.openSet(0, 0), 0);
    ASSERT_EQ(reader.skipRecord(), 0);
    // The damaged frame is refused; what was handed out before it is the file's own data.
    std::vector<uint8_t> back(payload.size() + 4096);
    size_t at = 0;
    EngineErrorCode rc = 0;
    while (rc == 0 && at < payload.size()) {
        uint32_t got = 0;
        rc = reader.readData(back.data() + at, 4096, &got);
        // Added before the result is looked at: the failing call still hands out the bytes in
        // front of the damaged frame.
        at += got;
    }
    EXPECT_EQ(rc, 5);
    // Three whole pieces, 12288 bytes, and 1024 from the fourth: all the file data of the first
    // frame, whose other two blocks are the set header and the file record.
    EXPECT_EQ(at, 13312u);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + static_cast<long>(at), payload.begin()));
}

TEST_F(TapeDeviceTest, LoopCountReportsTheFifthFrameAndEveryFourthAfter)
{
    // With a count of 3, a volume is reported full at the fifth frame and then at every fourth, so
    // at 5, 9 and 13. No cartridge is really full.
    TapeDevice::setSettings(3, 0, 0);
    TapeDevice device(0, 2, 0);
    describe(device, 0, 0x1000);
    ASSERT_EQ(device.prepareNewSet(), 0);
    ASSERT_EQ(device.openSet(2, 0), 0);
    ASSERT_EQ(device.writeSetStart(), 0);
    FileRecordData record;
    record.setName("BIG.BIN");
    record.setSize(16 * 16384);
    ASSERT_EQ(device.writeFile(record), 0);
    // One full frame without parity. The two record blocks already waiting shift the data, but
    // each call still completes exactly one frame, so n counts the frames.
    const auto frame = pattern(16384, 3);
    std::vector<int> full;
    for (int n = 1; n <= 14; ++n) {
        if (n == 9) {
            // A WRITE that fails keeps its own error, and the count goes on.
            scsibus::ForcedOutcome outcome;
            outcome.hasSense = true;
            outcome.sense.key = 3;
            scsibus::CommandMatch match;
            match.opcode = kWrite;
            // Must be set up before the call that writes the frame. Frame 9 would have been
            // reported full; the write error 49 takes its place, and the next report comes at 13
            // as if 9 had been counted.
            scsibus::bus().faults().forceNextCommand(outcome, match);
        }
        uint32_t written = 0;
        const EngineErrorCode rc = device.writeData(frame.data(), 16384, &written);
        if (n == 9)
            EXPECT_EQ(rc, 49);
        else if (rc == 37) {
            full.push_back(n);
            // Everything behind a full volume waits for the next one.
            ASSERT_EQ(device.writeData(frame.data(), 512, &written), 37);
            // No cartridge is changed here: the next volume is simply begun on the same one.
            ASSERT_EQ(device.nextVolume(0), 0);
        } else
            EXPECT_EQ(rc, 0) << n;
    }
    EXPECT_EQ(full, (std::vector<int>{5, 13}));
    device.closeSet(1, 1);
}

TEST_F(TapeDeviceTest, ASetSpansTwoCartridges)
{
    std::string error;
    std::filesystem::remove(pc.file("tape.tap"));
    scsibus::TapeCartridge small;
    // 1024 KiB is 1048576 bytes, less than the payload of 1300000, so the set cannot fit on one
    // cartridge but does fit on two.
    small.capacityKib = 1024;
    ASSERT_TRUE(scsibus::TapeImage::create(pc.file("tape.tap"), small, error)) << error;
    // The drive gets the new, smaller image when the bus starts again.
    pc.restartBus();

    TapeDevice device(0, 2, 0);
    describe(device, 1, 0x2000);
    const auto payload = pattern(1300000, 11);
    ASSERT_EQ(device.prepareNewSet(), 0);
    ASSERT_EQ(device.openSet(2, 0), 0);
    ASSERT_EQ(device.writeSetStart(), 0);
    FileRecordData record;
    record.setName("SPAN.BIN");
    record.setSize(static_cast<uint32_t>(payload.size()));
    ASSERT_EQ(device.writeFile(record), 0);
    int changes = 0;
    for (size_t at = 0; at < payload.size(); at += 4096) {
        uint32_t written = 0;
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(4096, payload.size() - at));
        EngineErrorCode rc = device.writeData(payload.data() + at, piece, &written);
        // Checked before the result on purpose: even with 37 the piece has been taken, so the loop
        // goes on behind it and must not send it again.
        ASSERT_EQ(written, piece);
        if (rc == 37) {
            ++changes;
            // The change has two halves: nextVolume(1) ends the old cartridge while it is still in
            // the drive, and nextVolume(0) begins the new one, after checkReady has accepted it.
            ASSERT_EQ(device.nextVolume(1), 0) << std::hex << int(device.getSenseData().getByte(2)) << " "
                                               << int(device.getSenseData().getByte(12)) << " " << at;
            changeCartridge("second.tap");
            ASSERT_EQ(device.checkReady(), 0);
            rc = device.nextVolume(0);
        }
        ASSERT_EQ(rc, 0) << at;
    }
    ASSERT_EQ(device.writeSetEnd(), 0);
    ASSERT_EQ(device.finishSet(), 0);
    ASSERT_EQ(device.closeSet(1, 0), 0);
    EXPECT_EQ(changes, 1);
    // describe() set 1; the device raised the number itself when it went on to the second
    // cartridge.
    EXPECT_EQ(device.getMediaInfo()->getVolumeNumber(), 2u);

    // Back to the first cartridge, and on to the second when it ends.
    changeCartridge("tape.tap");
    // Writing left the descriptor at volume 2, but the set is now opened on the first cartridge.
    device.getMediaInfo()->setVolumeNumber(1);
    std::vector<uint8_t> back(payload.size());
    ASSERT_EQ(device.openSet(0, 0), 0);
    ASSERT_EQ(device.skipRecord(), 0);
    size_t at = 0;
    size_t firstVolumeBytes = 0;
    int volumes = 1;
    while (at < payload.size()) {
        uint32_t got = 0;
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(4096, payload.size() - at));
        const EngineErrorCode rc = device.readData(back.data() + at, piece, &got);
        // Counted before the result is examined, so bytes that come together with the end of the
        // volume are not lost.
        at += got;
        if (rc == 7) {
            ++volumes;
            // Kept for the rebuild below, which expects the second cartridge to hold the rest of
            // the file.
            firstVolumeBytes = at;
            changeCartridge("second.tap");
            ASSERT_EQ(device.checkReady(), 0);
            ASSERT_EQ(device.openNextVolume(), 0);
            // The piece cut short is not repeated: the next round asks from the new `at`, on the
            // second cartridge.
            continue;
        }
        ASSERT_EQ(rc, 0) << at;
    }
    EXPECT_EQ(volumes, 2);
    EXPECT_TRUE(back == payload);

    // A catalog rebuild that starts on the second cartridge learns the split file's bytes
    // there exactly, parity blocks left out, and skips them.
    engine_test::TestOperation rebuild(kOperationRebuild);
    device.setOperation(&rebuild);
    // second.tap is still in the drive from the read above, so this goes to the start of the
    // continuation and not of the set.
    ASSERT_EQ(device.rewind(0), 0);
    ASSERT_EQ(device.openNextVolume(), 0);
    EXPECT_EQ(device.getFileSize(), payload.size() - firstVolumeBytes);
    EXPECT_EQ(rebuild.status.text.getName(), "SPAN.BIN");
    EXPECT_EQ(device.getByteCount(), 1u);
}

TEST_F(TapeDeviceTest, AnIndependentReaderListsACartridgeOfSeveralSets)
{
    TapeDevice device(0, 2, 0);
    for (uint16_t n = 0; n < 3; ++n) {
        describe(device, 1, static_cast<uint16_t>(0x1000 + n));
        // Just the first set formats; the others are appended. Their frames follow from the sizes:
        // 20000 bytes are 20 blocks, plus 3 for the records, so 2 frames and one for the close
        // record, 48 blocks in all. 30000 and 40000 bytes give 33 and 43 blocks, 3 frames and one
        // more, 64 blocks each.
        writeSet(device, pattern(20000 + 10000 * n, n), n == 0);
    }
    const std::string out = pc.file("listing.txt");
    const std::string command = "python3 " TAVIK_SOURCE_DIR "/tests/backup/engine/tools/list_tape.py " +
                                pc.file("tape.tap") + " > " + out;
    // Needs python3 on the path. The script reads the image file directly, so it does not share an
    // error with the device code.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The tape header, then three sets of whole frames, each behind its mark; the set-close
    // record goes into a frame of its own behind the padded end of the set.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "file records=5 bytes=5120 first=0000",
                         "file records=48 bytes=49152 first=0500",
                         "file records=64 bytes=65536 first=0500",
                         "file records=64 bytes=65536 first=0500",
                     }));

    // Each set is found again by its date and time and the mark it begins behind.
    for (uint16_t n = 0; n < 3; ++n) {
        describe(device, 1, static_cast<uint16_t>(0x1000 + n));
        // The first mark follows the tape header, so set 0 begins behind mark 1. It is given in
        // each round because describe() leaves the value of the round before.
        device.getMediaInfo()->setSetStart(n + 1u);
        std::vector<uint8_t> back;
        ASSERT_EQ(readSet(device, 20000 + 10000 * n, back), 0) << n;
        EXPECT_TRUE(back == pattern(20000 + 10000 * n, n)) << n;
    }
}

TEST_F(TapeDeviceTest, RebuildsTheCatalogOfASetFromTheTape)
{
    TapeDevice device(0, 2, 0);
    describe(device, 1, 0x3000);
    ASSERT_EQ(device.prepareNewSet(), 0);
    ASSERT_EQ(device.openSet(2, 0), 0);
    ASSERT_EQ(device.writeSetStart(), 0);
    DriveEntry drive(kDriveFixed, 2);
    drive.setLabel("SYSTEM");
    // Written before the files, so the drive record takes block 1 of the set, behind the set
    // header in block 0.
    ASSERT_EQ(device.writeDrive(&drive), 0);
    for (const auto& [name, size] : {std::pair<const char*, uint32_t>{"A.TXT", 5000}, {"B.DAT", 30000}}) {
        FileRecordData record;
        record.setName(name);
        record.setSize(size);
        ASSERT_EQ(device.writeFile(record), 0);
        const auto data = pattern(size, size);
        uint32_t written = 0;
        // The whole file goes in one call; the 30000 bytes of B.DAT are more than one frame holds.
        ASSERT_EQ(device.writeData(data.data(), size, &written), 0);
    }
    ASSERT_EQ(device.writeSetEnd(), 0);
    ASSERT_EQ(device.finishSet(), 0);
    ASSERT_EQ(device.closeSet(1, 0), 0);

    // The file itself is not used; writing it leaves the folder CAT in place for the catalog.
    c.writeHostFile("CAT/x", "");
    EngineErrorCode rc = 0;
    CatalogFile catalog("C:\\CAT\\", &rc);
    ASSERT_EQ(rc, 0);
    CatalogSetHeader header;
    HeaderBlock block;
    // The header and the header block must stand in the catalog before the rebuild adds its
    // records behind them.
    ASSERT_EQ(catalog.writeHeader(header), 0);
    ASSERT_EQ(catalog.writeHeaderBlock(block), 0);
    engine_test::TestOperation rebuild(kOperationRebuild);
    rebuild.setCatalogFile(&catalog);
    device.setOperation(&rebuild);
    ASSERT_EQ(device.openSet(0, 0), 0);
    int records = 0;
    // One call handles one record. The increment is reached after a success alone, so the call
    // that ends with 44 is not counted, and the limit of 10 stops a rebuild that finds no end.
    while ((rc = device.rebuildCatalog()) == 0 && ++records < 10) {
    }
    EXPECT_EQ(rc, 44);
    // The drive record and the two files.
    EXPECT_EQ(records, 3);
    catalog.close();

    CatalogFile rebuilt(catalog.getName().c_str());
    CatalogDriveRecord driveRecord;
    ASSERT_EQ(rebuilt.readFirstDrive(&driveRecord), 0);
    EXPECT_EQ(driveRecord.getLabel(), "SYSTEM");
    CatalogEntryRecord entry;
    // The first file lies behind the 320-byte catalog header, the 480-byte header block and the
    // 80-byte drive record: 320 + 480 + 80 = 880.
    ASSERT_EQ(rebuilt.readFile(880, &entry), 0);
    EXPECT_EQ(entry.getName(), "A.TXT");
    // Block 2 of the set, behind the set header and the drive record.
    EXPECT_EQ(entry.getMediumPosition(), 2u);
    // An offset of -1 reads the record that follows the last one read.
    ASSERT_EQ(rebuilt.readFile(-1, &entry), 0);
    EXPECT_EQ(entry.getName(), "B.DAT");
    EXPECT_EQ(entry.getSize(), 30000u);
    // The record of A.TXT is block 2 and its 5000 bytes fill blocks 3 to 7, so B.DAT begins at 8.
    EXPECT_EQ(entry.getMediumPosition(), 8u);
    CatalogTrailer trailer;
    // The test calls no writeTrailer, yet the rebuilt catalog must end with a trailer that can be
    // read.
    EXPECT_EQ(rebuilt.readTrailer(&trailer), 0);
}

}  // namespace
