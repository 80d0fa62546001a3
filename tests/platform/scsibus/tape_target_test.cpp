// The simulated tape drive and its cartridge images.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/scsibus/tape_image.h"
#include "platform/scsibus/tape_target.h"
#include "support/temp_dir.h"
#include "support/virtual_clock.h"

namespace {

using scsibus::Direction;
using scsibus::Request;
using scsibus::TapeCartridge;
using scsibus::TapeImage;
using scsibus::TapeTarget;

struct Outcome {
    uint8_t status = 0;
    uint8_t hostStatus = 0;
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool filemark = false;
    bool endOfMedium = false;
    bool incorrectLength = false;
    int32_t information = 0;
    std::vector<uint8_t> data;
};

class Tape : public test_support::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        test_support::setVirtualClock(1995, 6, 1, 12, 0);
    }
    void TearDown() override
    {
        drive.reset();
        dos::clock().followHost();
        TempDirTest::TearDown();
    }

    std::string blank(const std::string& name, uint8_t density = 0x13, uint32_t capacityKib = 1024)
    {
        const std::string path = (dir / name).string();
        TapeCartridge c;
        c.density = density;
        c.capacityKib = capacityKib;
        std::string error;
        EXPECT_TRUE(TapeImage::create(path, c, error)) << error;
        return path;
    }

    // A drive with the cartridge in, past its power-on unit attention.
    void insert(const std::string& image, bool setmarks = true, uint32_t blockSize = 512)
    {
        profile.kind = pc::DeviceKind::Tape;
        profile.peripheralType = 1;
        profile.removable = true;
        profile.vendor = "TAVIK";
        profile.product = "SIM TAPE";
        profile.image = image;
        profile.setmarks = setmarks;
        profile.blockSize = blockSize;
        drive = std::make_unique<TapeTarget>(profile);
        ASSERT_TRUE(drive->problem().empty()) << drive->problem();
        EXPECT_EQ(run({0x00, 0, 0, 0, 0, 0}).key, 0x6);
    }

    Outcome run(const std::vector<uint8_t>& cdb, uint32_t length = 0, Direction direction = Direction::In,
                const std::vector<uint8_t>& out = {})
    {
        std::vector<uint8_t> buffer(length, 0);
        if (!out.empty())
            std::memcpy(buffer.data(), out.data(), std::min<size_t>(out.size(), length));
        Request request(cdb.data(), static_cast<uint8_t>(cdb.size()), buffer.data(), length,
                        length == 0 ? Direction::None : direction);
        drive->execute(request);
        Outcome o;
        o.status = request.targetStatus();
        o.hostStatus = request.hostStatus();
        o.key = request.sense().key;
        o.asc = request.sense().asc;
        o.ascq = request.sense().ascq;
        o.filemark = request.sense().filemark;
        o.endOfMedium = request.sense().endOfMedium;
        o.incorrectLength = request.sense().incorrectLength;
        o.information = static_cast<int32_t>(request.sense().information);
        o.data = buffer;
        return o;
    }

    static std::vector<uint8_t> blocks(uint32_t count, uint32_t size, uint8_t first)
    {
        std::vector<uint8_t> b(count * size);
        for (uint32_t i = 0; i < count; ++i)
            std::fill_n(b.begin() + i * size, size, static_cast<uint8_t>(first + i));
        return b;
    }
    static std::vector<uint8_t> cdb6(uint8_t op, uint8_t flags, int32_t count)
    {
        const auto c = static_cast<uint32_t>(count);
        return {op, flags, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
    }
    Outcome write(uint32_t count, uint8_t first, uint32_t size = 512)
    {
        return run(cdb6(0x0A, 1, static_cast<int32_t>(count)), count * size, Direction::Out, blocks(count, size, first));
    }
    Outcome read(uint32_t count, uint32_t size = 512) { return run(cdb6(0x08, 1, static_cast<int32_t>(count)), count * size); }
    Outcome marks(uint32_t count, bool setmark) { return run(cdb6(0x10, setmark ? 3 : 1, static_cast<int32_t>(count))); }
    Outcome space(int32_t count, uint8_t code) { return run(cdb6(0x11, code, count)); }
    uint32_t address()
    {
        const Outcome o = run({0x02, 0, 0, 0, 3, 0}, 3);
        EXPECT_EQ(o.status, 0);
        return static_cast<uint32_t>(o.data[0] << 16 | o.data[1] << 8 | o.data[2]);
    }

    pc::TargetProfile profile;
    std::unique_ptr<TapeTarget> drive;
};

TEST_F(Tape, EmptyDriveLoadTimeAndCartridgeChange)
{
    profile.kind = pc::DeviceKind::Tape;
    profile.vendor = "TAVIK";
    profile.product = "SIM TAPE";
    profile.loadMilliseconds = 3000;
    drive = std::make_unique<TapeTarget>(profile);
    run({0x00, 0, 0, 0, 0, 0});
    Outcome o = run({0x00, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.key, 0x2);
    EXPECT_EQ(o.asc, 0x3A);

    std::string error;
    // Not ready while the cartridge loads, then told that the medium changed.
    ASSERT_TRUE(drive->changeCartridge(blank("a.tap"), error)) << error;
    o = run({0x00, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.key, 0x2);
    EXPECT_EQ(o.asc, 0x04);
    EXPECT_EQ(o.ascq, 0x01);
    dos::clock().advance(3000);
    o = run({0x00, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.key, 0x6);
    EXPECT_EQ(o.asc, 0x28);
    EXPECT_EQ(run({0x00, 0, 0, 0, 0, 0}).status, 0);

    drive->reset();
    EXPECT_EQ(run({0x00, 0, 0, 0, 0, 0}).asc, 0x29);
    EXPECT_EQ(run({0x00, 0, 0, 0, 0, 0}).status, 0);
}

TEST_F(Tape, FixedRecordsMarksAndBlankCheck)
{
    insert(blank("t.tap"));
    ASSERT_EQ(write(3, 1).status, 0);
    ASSERT_EQ(marks(1, false).status, 0);
    ASSERT_EQ(write(2, 10).status, 0);
    ASSERT_EQ(marks(1, true).status, 0);
    ASSERT_EQ(run({0x01, 0, 0, 0, 0, 0}).status, 0);

    // Five blocks asked for: three come, then the filemark with a residue of two.
    Outcome o = read(5);
    EXPECT_EQ(o.key, 0);
    EXPECT_TRUE(o.filemark);
    EXPECT_EQ(o.information, 2);
    EXPECT_EQ(o.data[2 * 512], 3);
    o = read(2);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.data[0], 10);
    o = read(1);
    EXPECT_TRUE(o.filemark);
    EXPECT_EQ(o.ascq, 0x03);  // a setmark
    o = read(4);
    EXPECT_EQ(o.key, 0x8);
    EXPECT_FALSE(o.endOfMedium);
    EXPECT_EQ(o.information, 4);

    // A write in the middle cuts off what followed.
    ASSERT_EQ(run({0x01, 0, 0, 0, 0, 0}).status, 0);
    ASSERT_EQ(space(1, 0).status, 0);
    ASSERT_EQ(write(1, 50).status, 0);
    EXPECT_EQ(read(1).key, 0x8);
    EXPECT_EQ(drive->position(), 2u);
}

TEST_F(Tape, VariableRecordsSiliAndResidue)
{
    insert(blank("v.tap"), true, 0);
    ASSERT_EQ(run(cdb6(0x0A, 0, 700), 700, Direction::Out, blocks(1, 700, 7)).status, 0);
    ASSERT_EQ(run(cdb6(0x0A, 0, 300), 300, Direction::Out, blocks(1, 300, 8)).status, 0);
    ASSERT_EQ(run(cdb6(0x0A, 0, 300), 300, Direction::Out, blocks(1, 300, 9)).status, 0);
    ASSERT_EQ(run({0x01, 0, 0, 0, 0, 0}).status, 0);

    // Longer than asked: incorrect length whatever SILI says, a negative residue.
    Outcome o = run(cdb6(0x08, 2, 500), 500);
    EXPECT_TRUE(o.incorrectLength);
    EXPECT_EQ(o.information, -200);
    EXPECT_EQ(o.data[499], 7);
    // Shorter: reported without SILI, quiet with it.
    o = run(cdb6(0x08, 0, 1000), 1000);
    EXPECT_TRUE(o.incorrectLength);
    EXPECT_EQ(o.information, 700);
    o = run(cdb6(0x08, 2, 1000), 1000);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.data[299], 9);
    // Fixed mode with SILI, or without a block length, is refused.
    EXPECT_EQ(run(cdb6(0x08, 3, 1), 512).asc, 0x24);
    EXPECT_EQ(run(cdb6(0x08, 1, 1), 512).asc, 0x24);
}

TEST_F(Tape, SpaceCodesAndSignedCounts)
{
    insert(blank("s.tap"));
    // b b FM b SM b FM b
    write(2, 1);
    marks(1, false);
    write(1, 3);
    marks(1, true);
    write(1, 4);
    marks(1, false);
    write(1, 5);
    run({0x01, 0, 0, 0, 0, 0});

    Outcome o = space(5, 0);
    EXPECT_TRUE(o.filemark);
    EXPECT_EQ(o.information, 3);
    EXPECT_EQ(drive->position(), 3u);
    EXPECT_EQ(space(1, 4).status, 0);  // over the block to the setmark
    EXPECT_EQ(drive->position(), 5u);
    EXPECT_EQ(space(1, 1).status, 0);
    EXPECT_EQ(drive->position(), 7u);
    o = space(-2, 1);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(drive->position(), 2u);  // on the near side of the first filemark
    o = space(-5, 0);
    EXPECT_TRUE(o.endOfMedium);
    EXPECT_EQ(o.ascq, 0x04);
    EXPECT_EQ(o.information, -3);
    EXPECT_EQ(space(0, 3).status, 0);
    EXPECT_EQ(drive->position(), 8u);
    o = space(1, 1);
    EXPECT_EQ(o.key, 0x8);
    EXPECT_EQ(o.information, 1);
    EXPECT_EQ(space(1, 2).asc, 0x24);

    // A model without setmarks refuses to write or space them.
    insert(blank("n.tap"), false);
    EXPECT_EQ(space(1, 4).asc, 0x24);
    EXPECT_EQ(marks(1, true).asc, 0x24);
    EXPECT_EQ(marks(1, false).status, 0);
}

TEST_F(Tape, ModeSenseAndSelectBlockDescriptor)
{
    insert(blank("m.tap", 0x13, 2048));
    Outcome o = run({0x1A, 0, 0, 0, 12, 0}, 12);
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.data[2] & 0x80, 0);
    EXPECT_EQ(o.data[3], 8);
    EXPECT_EQ(o.data[4], 0x13);
    EXPECT_EQ(o.data[5] << 16 | o.data[6] << 8 | o.data[7], 4096);  // 2 MiB of 512-byte blocks
    EXPECT_EQ(o.data[9] << 16 | o.data[10] << 8 | o.data[11], 512);

    std::vector<uint8_t> list = {0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0x00, 0x04, 0x00};
    ASSERT_EQ(run({0x15, 0x10, 0, 0, 12, 0}, 12, Direction::Out, list).status, 0);
    o = run({0x1A, 0, 0, 0, 12, 0}, 12);
    EXPECT_EQ(o.data[10], 0x04);
    list[4] = 0x25;  // another density than the cartridge's
    EXPECT_EQ(run({0x15, 0x10, 0, 0, 12, 0}, 12, Direction::Out, list).asc, 0x26);
    EXPECT_EQ(run({0x15, 0x10, 0, 0, 3, 0}, 3, Direction::Out, list).asc, 0x1A);

    // A protected cartridge says so and refuses writes.
    const std::string path = (dir / "p.tap").string();
    TapeCartridge c;
    c.writeProtected = true;
    std::string error;
    ASSERT_TRUE(TapeImage::create(path, c, error));
    insert(path);
    EXPECT_EQ(run({0x1A, 0, 0, 0, 12, 0}, 12).data[2] & 0x80, 0x80);
    EXPECT_EQ(write(1, 1).key, 0x7);
    EXPECT_EQ(marks(1, false).key, 0x7);
    EXPECT_EQ(run({0x19, 0, 0, 0, 0, 0}).key, 0x7);
}

// A file without write permission is a protected cartridge even to root, whom the host
// would let write it; nothing reaches the file.
TEST_F(Tape, AnImageWithoutWritePermissionIsNeverWritten)
{
    const std::string path = blank("ro.tap");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::ifstream before(path, std::ios::binary);
    const std::vector<char> original((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    insert(path);
    EXPECT_EQ(run({0x1A, 0, 0, 0, 12, 0}, 12).data[2] & 0x80, 0x80);
    EXPECT_EQ(write(1, 1).key, 0x7);
    EXPECT_EQ(marks(1, false).key, 0x7);
    EXPECT_EQ(run({0x19, 0, 0, 0, 0, 0}).key, 0x7);
    drive.reset();
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), original);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(Tape, EarlyWarningAndEndOfMedium)
{
    insert(blank("e.tap", 0x13, 64));  // 128 blocks, the last eight in the early-warning zone
    ASSERT_EQ(write(119, 0).status, 0);
    Outcome o = write(2, 0);
    EXPECT_EQ(o.key, 0);
    EXPECT_TRUE(o.endOfMedium);
    EXPECT_EQ(o.information, 0);
    o = write(10, 0);
    EXPECT_EQ(o.key, 0xD);
    EXPECT_TRUE(o.endOfMedium);
    EXPECT_EQ(o.information, 3);
    EXPECT_EQ(drive->position(), 128u);
    o = run({0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20);
    EXPECT_EQ(o.data[0] & 0x40, 0x40);
}

TEST_F(Tape, PositioningCommands)
{
    insert(blank("p.tap"));
    write(4, 1);
    marks(1, false);
    write(2, 5);
    EXPECT_EQ(address(), 7u);
    EXPECT_EQ(run({0x0C, 0, 0, 0, 2, 0}).status, 0);
    EXPECT_EQ(read(1).data[0], 3);
    Outcome o = run({0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20);
    EXPECT_EQ(o.data[7], 3);
    EXPECT_EQ(o.data[0] & 0x80, 0);
    EXPECT_EQ(run({0x0C, 0, 0, 0, 9, 0}).key, 0x8);

    o = run({0x05, 0, 0, 0, 0, 0}, 6);
    EXPECT_EQ(o.data[5], 1);
    EXPECT_GT(o.data[1] << 16 | o.data[2] << 8 | o.data[3], 8192);

    // VERIFY without and with byte compare, READ REVERSE, RECOVER BUFFERED DATA.
    run({0x01, 0, 0, 0, 0, 0});
    EXPECT_EQ(run(cdb6(0x13, 1, 2)).status, 0);
    EXPECT_EQ(run(cdb6(0x13, 3, 1), 512, Direction::Out, blocks(1, 512, 3)).status, 0);
    EXPECT_EQ(run(cdb6(0x13, 3, 1), 512, Direction::Out, blocks(1, 512, 3)).key, 0xE);
    // A comparison longer than the host's buffer moves nothing.
    EXPECT_EQ(run(cdb6(0x13, 3, 0xFFFFFF), 512, Direction::Out).hostStatus, 0x12);
    EXPECT_EQ(drive->position(), 4u);
    o = run(cdb6(0x0F, 1, 1), 512);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.data[0], 4);
    EXPECT_EQ(drive->position(), 3u);
    EXPECT_TRUE(run(cdb6(0x14, 1, 1), 512).endOfMedium);

    // ERASE ends the data at the position.
    EXPECT_EQ(run({0x19, 0x02, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(read(1).key, 0x8);
}

TEST_F(Tape, LoadUnloadPreventAndVendorEject)
{
    // A model whose unload keeps the cartridge in until a load.
    profile.ejectCommand = true;
    profile.unloadEjects = false;
    insert(blank("l.tap"));
    write(2, 1);
    EXPECT_EQ(run({0x1E, 0, 0, 0, 1, 0}).status, 0);
    EXPECT_EQ(run({0x1B, 0, 0, 0, 0, 0}).asc, 0x53);
    EXPECT_EQ(run({0xDF, 0, 0, 0, 0, 0}).asc, 0x53);
    EXPECT_EQ(run({0x1E, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(run({0x1B, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(run({0x00, 0, 0, 0, 0, 0}).asc, 0x04);
    EXPECT_EQ(run({0x1B, 0, 0, 0, 0x03, 0}).status, 0);  // load with retension
    EXPECT_EQ(drive->position(), 0u);
    EXPECT_EQ(run({0x00, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(run({0xDF, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_FALSE(drive->hasCartridge());
    EXPECT_EQ(run({0x00, 0, 0, 0, 0, 0}).asc, 0x3A);

    profile.ejectCommand = false;
    profile.unloadEjects = true;
    insert(blank("l2.tap"));
    EXPECT_EQ(run({0xDF, 0, 0, 0, 0, 0}).asc, 0x20);
    // The common model puts the cartridge out on an unload.
    EXPECT_EQ(run({0x1B, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_FALSE(drive->hasCartridge());
    EXPECT_EQ(run({0x00, 0, 0, 0, 0, 0}).asc, 0x3A);
}

TEST_F(Tape, FramedDensityAddressesPhysicalBlocks)
{
    insert(blank("f.tap", 0x11));
    // 512-byte blocks: two to a 1024-byte physical block, fourteen of those to a frame.
    ASSERT_EQ(write(40, 0).status, 0);
    ASSERT_EQ(run({0x01, 0, 0, 0, 0, 0}).status, 0);
    const struct {
        uint32_t position;
        uint32_t physical;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {27, 13}, {28, 16}, {29, 16}, {30, 17}, {39, 21}};
    for (const auto& c : cases) {
        run({0x01, 0, 0, 0, 0, 0});
        if (c.position) {
            ASSERT_EQ(space(static_cast<int32_t>(c.position), 0).status, 0);
        }
        EXPECT_EQ(address(), c.physical) << "block " << c.position;
    }
    // A parity block's address seeks to the start of the next frame.
    EXPECT_EQ(run({0x0C, 0, 0, 0, 14, 0}).status, 0);
    EXPECT_EQ(drive->position(), 28u);
    EXPECT_EQ(run({0x0C, 0, 0, 0, 17, 0}).status, 0);
    EXPECT_EQ(drive->position(), 30u);
}

TEST_F(Tape, LongTapeReadsBackWhileBufferedAndAfterCuts)
{
    // Enough 1024-byte blocks that the drive hands them to the host in several pieces, some of
    // them still buffered when they are read, sought and cut.
    const std::string path = blank("long.tap", 0x11, 4096);
    insert(path, true, 1024);
    auto value = [](uint32_t block) { return static_cast<uint8_t>(block * 7 + 3); };
    auto put = [&](uint32_t from, uint32_t count) {
        std::vector<uint8_t> b(count * 1024);
        for (uint32_t i = 0; i < count; ++i)
            std::fill_n(b.begin() + i * 1024, 1024, value(from + i));
        return run(cdb6(0x0A, 1, static_cast<int32_t>(count)), count * 1024, Direction::Out, b).status;
    };
    auto check = [&](uint32_t from, uint32_t count) {
        const Outcome o = read(count, 1024);
        EXPECT_EQ(o.status, 0) << "from block " << from;
        for (uint32_t i = 0; i < count; ++i)
            if (o.data[i * 1024] != value(from + i) || o.data[i * 1024 + 1023] != value(from + i)) {
                ADD_FAILURE() << "block " << from + i;
                return;
            }
    };
    for (uint32_t b = 0; b < 700; b += 100)
        ASSERT_EQ(put(b, 100), 0);
    ASSERT_EQ(marks(1, false).status, 0);
    ASSERT_EQ(put(701, 300), 0);

    // Read and cut among the records still buffered.
    space(-21, 0);
    Outcome o = run(cdb6(0x0F, 1, 2), 2048);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.data[0], value(979));
    EXPECT_EQ(o.data[1024], value(978));
    space(2, 0);
    ASSERT_EQ(drive->position(), 980u);
    ASSERT_EQ(put(1900, 5), 0);
    space(-6, 0);
    check(979, 1);
    check(1900, 5);
    EXPECT_EQ(read(1, 1024).key, 0x8);

    // Spacing stops at the filemark (entry 700).
    auto go = [&](uint32_t position) {
        run({0x01, 0, 0, 0, 0, 0});
        space(static_cast<int32_t>(std::min(position, 701u)), 0);
        if (position > 701)
            space(static_cast<int32_t>(position - 701), 0);
        ASSERT_EQ(drive->position(), position);
    };
    // Every position seeks back to itself through its physical address.
    for (uint32_t position : {0u, 13u, 14u, 650u, 700u, 701u, 950u, 984u}) {
        go(position);
        const uint32_t physical = address();
        EXPECT_EQ(physical, position + 2 * (position / 14));
        run({0x01, 0, 0, 0, 0, 0});
        run({0x0C, 0, static_cast<uint8_t>(physical >> 16), static_cast<uint8_t>(physical >> 8),
             static_cast<uint8_t>(physical), 0});
        EXPECT_EQ(drive->position(), position);
    }
    go(600);
    check(600, 100);
    EXPECT_TRUE(read(1, 1024).filemark);
    check(701, 279);
    check(1900, 5);
    EXPECT_EQ(read(1, 1024).key, 0x8);

    // A cut among the records on the host drops those still buffered behind them.
    go(100);
    ASSERT_EQ(put(2100, 1), 0);
    space(-50, 0);
    ASSERT_EQ(put(2200, 1), 0);
    EXPECT_EQ(read(1, 1024).key, 0x8);

    drive.reset();
    insert(path, true, 1024);
    check(0, 51);
    check(2200, 1);
    EXPECT_EQ(read(1, 1024).key, 0x8);
}

TEST_F(Tape, RecordsStreamedToTheHostMeanwhileAreAllThereAfterTheMark)
{
    // Several MiB, so the image starts writeback while the drive goes on writing.
    const std::string path = blank("stream.tap", 0x13, 16384);
    insert(path, true, 1024);
    constexpr uint32_t kWrites = 100;
    constexpr uint32_t kPerWrite = 64;
    for (uint32_t w = 0; w < kWrites; ++w)
        ASSERT_EQ(write(kPerWrite, static_cast<uint8_t>(w), 1024).status, 0) << "write " << w;
    ASSERT_EQ(marks(1, false).status, 0);
    drive.reset();

    insert(path, true, 1024);
    for (uint32_t w = 0; w < kWrites; ++w) {
        const Outcome o = read(kPerWrite, 1024);
        ASSERT_EQ(o.status, 0) << "write " << w;
        EXPECT_EQ(o.data[0], static_cast<uint8_t>(w));
        EXPECT_EQ(o.data.back(), static_cast<uint8_t>(w + kPerWrite - 1));
    }
    EXPECT_TRUE(read(1, 1024).filemark);
}

TEST_F(Tape, ACartridgeLetGoHoldsNoMoreOfTheHostsDiskThanItsRecords)
{
    // A growing image has the host's room reserved well ahead of it while it is written.
    const std::string path = blank("room.tap", 0x13, 16384);
    insert(path, true, 1024);
    ASSERT_EQ(write(100, 1, 1024).status, 0);
    ASSERT_EQ(marks(1, false).status, 0);
    drive.reset();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, static_cast<uint64_t>(st.st_size) + 64 * 1024);

    insert(path, true, 1024);
    const Outcome o = read(100, 1024);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.data[99 * 1024], 100);
}

// Records the drive still buffers read back as written, also one whose head the host already
// has; after a rewind the host has them all.
TEST_F(Tape, RecordsReadBackWhileTheDriveBuffersThem)
{
    const std::string path = blank("held.tap", 0x13, 4096);
    insert(path, true, 1000);
    ASSERT_EQ(write(1100, 0, 1000).status, 0);
    const auto inFile = std::filesystem::file_size(path);
    EXPECT_LT(inFile, 24 + 1100 * 1008u);
    ASSERT_EQ(space(-200, 0).status, 0);
    const Outcome o = read(200, 1000);
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.data, blocks(200, 1000, 900 % 256));
    ASSERT_EQ(run({0x01, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(std::filesystem::file_size(path), 24 + 1100 * 1008u);
    ASSERT_EQ(space(900, 0).status, 0);
    EXPECT_EQ(read(200, 1000).data, blocks(200, 1000, 900 % 256));
}

// The host's file may grow by only part of what the drive hands it. A WRITE larger than the
// drive's buffer reaches the host within the command and fails whole; records the buffer held
// fail with the mark that empties it. Either way the tape ends behind the filemark before them,
// and takes records there again.
TEST_F(Tape, RecordsTheHostCannotTakeAreLostWithTheirWrite)
{
    struct Case {
        const char* name;
        uint32_t records;      // of 1024 bytes, in one WRITE
        uint32_t hostTakes;    // records the host's file has room for
        bool failsAtTheMark;
    };
    for (const Case c : {Case{"beyond the buffer", 1100, 1000, false}, Case{"held", 10, 5, true}}) {
        SCOPED_TRACE(c.name);
        insert(blank(std::string("host-") + c.name + ".tap", 0x13, 4096), true, 1024);
        ASSERT_EQ(write(3, 1, 1024).status, 0);
        ASSERT_EQ(marks(1, false).status, 0);

        struct rlimit was {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
        const auto previous = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = was;
        small.rlim_cur = 24 + 3 * 1032 + 4 + c.hostTakes * 1032;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Outcome o = write(c.records, 10, 1024);
        if (c.failsAtTheMark) {
            EXPECT_EQ(o.status, 0);
            EXPECT_EQ(drive->position(), 4u + c.records);
            o = marks(1, false);
        }
        ::setrlimit(RLIMIT_FSIZE, &was);
        ::signal(SIGXFSZ, previous);
        EXPECT_EQ(o.key, 0x3);
        EXPECT_EQ(o.asc, 0x0C);

        EXPECT_EQ(drive->position(), 4u);
        EXPECT_EQ(read(1, 1024).key, 0x8);
        ASSERT_EQ(write(2, 50, 1024).status, 0);
        ASSERT_EQ(marks(1, false).status, 0);
        ASSERT_EQ(run({0x01, 0, 0, 0, 0, 0}).status, 0);
        space(1, 1);
        Outcome back = read(3, 1024);
        EXPECT_TRUE(back.filemark);
        EXPECT_EQ(back.information, 1);
        EXPECT_EQ(back.data[1024], 51);
    }
}

TEST_F(Tape, ImageLayoutIsTheDocumentedOne)
{
    const std::string path = blank("i.tap", 0x15, 4096);
    insert(path, true, 0);
    run(cdb6(0x0A, 0, 3), 3, Direction::Out, {0xAA, 0xBB, 0xCC});
    marks(1, false);
    marks(1, true);
    drive.reset();
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<uint8_t> expected = {
        0x10, 0, 0, 0x10, 'T', 'A', 'V', 'I', 'K', 'T', 'A', 'P', 1, 0x15, 0, 0, 0x00, 0x10, 0, 0, 0x10, 0, 0, 0x10,
        3, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0, 3, 0, 0, 0,
        0, 0, 0, 0,
        1, 0, 0, 0x70};
    EXPECT_EQ(bytes, expected);

    // A bad record reads back as a medium error, and the tape moves past it.
    const std::string bad = (dir / "bad.tap").string();
    std::ofstream(bad, std::ios::binary)
        .write(reinterpret_cast<const char*>(expected.data()), 24)
        .write("\x02\0\0\x80\x11\x22\x02\0\0\x80\x01\0\0\0\x33\0\x01\0\0\0", 20);
    insert(bad, true, 0);
    Outcome o = run(cdb6(0x08, 0, 2), 2);
    EXPECT_EQ(o.key, 0x3);
    EXPECT_EQ(o.asc, 0x11);
    o = run(cdb6(0x08, 0, 1), 1);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.data[0], 0x33);
    drive.reset();

    // An image of the first layout, whose setmark was E0000001h, reads as it did.
    std::vector<uint8_t> old = expected;
    old.back() = 0xE0;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
    insert(path, true, 0);
    ASSERT_EQ(space(1, 0).status, 0);
    ASSERT_EQ(space(1, 1).status, 0);
    const Outcome setmark = run(cdb6(0x08, 0, 16), 16);
    EXPECT_TRUE(setmark.filemark);
    EXPECT_EQ(setmark.ascq, 0x03);
}

TEST_F(Tape, AReaderOfTheTapeFormatReadsEveryRecordPastASetmark)
{
    const std::string path = blank("s.tap");
    insert(path, true, 0);
    ASSERT_EQ(run(cdb6(0x0A, 0, 3), 3, Direction::Out, {1, 2, 3}).status, 0);
    ASSERT_EQ(marks(1, true).status, 0);
    ASSERT_EQ(run(cdb6(0x0A, 0, 6), 6, Direction::Out, {4, 5, 6, 7, 8, 9}).status, 0);
    ASSERT_EQ(marks(1, false).status, 0);
    drive.reset();
    const std::string out = (dir / "listing.txt").string();
    const std::string command =
        "python3 " TAVIK_SOURCE_DIR "/tests/platform/scsibus/tools/simh_list.py " + path + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    const std::string listing{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(listing, "record 3\nrecord 6\ntapemark\nend\n");
}

// Tapes as other programs write them: no cartridge header, markers and records of every class,
// half-gaps and a torn end. Each reads as a drive would read that tape.
TEST_F(Tape, TapesOfOtherWritersReadAsADriveWould)
{
    auto word = [](uint32_t w) {
        return std::vector<uint8_t>{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
                                    static_cast<uint8_t>(w >> 24)};
    };
    auto record = [&](uint32_t classAndLength, uint8_t fill) {
        const uint32_t length = classAndLength & 0x0FFFFFFF;
        std::vector<uint8_t> r(4 + length + (length & 1) + 4, fill);
        const std::vector<uint8_t> lengthWord = word(classAndLength);
        std::copy(lengthWord.begin(), lengthWord.end(), r.begin());
        std::copy(lengthWord.begin(), lengthWord.end(), r.end() - 4);
        return r;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t by) {
        bytes.resize(bytes.size() - by);
        return bytes;
    };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<uint8_t> good = record(4, 0x11);
    // What a drive reads, one entry at a time: R record (its first byte), F filemark, S setmark, E medium error.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string reads;
    };
    const std::vector<uint8_t> halfGap = {0xFF, 0xFF};   // the tail of a gap word begun two bytes earlier
    const Case cases[] = {
        {"no header", join({good, word(0), record(3, 0x22)}), "R11 F R22"},
        {"private and reserved markers", join({word(0x70000005), good, word(0xF0000123), word(0xFFFFFFFE), word(0)}),
         "R11 F"},
        {"half-gap", join({halfGap, word(0xFFFFFFFE), good}), "R11"},
        {"private, reserved and description records", join({record(0x10000002, 0), record(0x90000003, 0), record(0xE0000002, 0), good}),
         "R11"},
        {"bad records", join({word(0x80000000), record(0x80000002, 0x33), good}), "E E R11"},
        {"cut inside the last record", join({good, word(0), cut(record(6, 0x44), 5)}), "R11 F"},
        {"cut inside a length word", join({good, {6, 0}}), "R11"},
        {"lengths that differ", join({good, word(8), std::vector<uint8_t>(8, 0), word(9), good}), "R11"},
        {"end-of-medium word", join({good, word(0xFFFFFFFF), good}), "R11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive.reset();
        const std::string path = (dir / "other.tap").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        insert(path, true, 0);
        // A cartridge of the default kind: density 13h.
        const Outcome sense = run({0x1A, 0, 0, 0, 12, 0}, 12);
        EXPECT_EQ(sense.data[4], 0x13);
        std::string reads;
        for (int n = 0; n < 8; ++n) {
            const Outcome o = run(cdb6(0x08, 0, 16), 16);
            if (o.key == 0x8)
                break;
            if (!reads.empty())
                reads += ' ';
            char item[4];
            std::snprintf(item, sizeof item, "R%02X", o.data[0]);
            reads += o.filemark ? (o.ascq == 0x03 ? "S" : "F") : o.key == 0x3 ? "E" : item;
        }
        EXPECT_EQ(reads, c.reads);
    }

    // A tape torn at its end takes new records behind its last whole entry.
    drive.reset();
    const std::string path = (dir / "torn.tap").string();
    const std::vector<uint8_t> torn = join({good, word(0), word(12), {1, 2, 3}});
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(torn.data()), static_cast<std::streamsize>(torn.size()));
    insert(path, true, 0);
    ASSERT_EQ(space(1, 1).status, 0);
    ASSERT_EQ(run(cdb6(0x0A, 0, 2), 2, Direction::Out, {0x55, 0x66}).status, 0);
    drive.reset();
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> after{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(after, join({good, word(0), word(2), {0x55, 0x66}, word(2)}));
}

TEST_F(Tape, WrittenByOneProcessReadByAnother)
{
    const std::string path = blank("x.tap");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TapeTarget writer([&] {
            pc::TargetProfile p;
            p.kind = pc::DeviceKind::Tape;
            p.image = path;
            return p;
        }());
        std::vector<uint8_t> data = blocks(3, 512, 40);
        std::vector<uint8_t> cdb = cdb6(0x0A, 1, 3);
        std::vector<uint8_t> tur = {0, 0, 0, 0, 0, 0};
        Request attention(tur.data(), 6, nullptr, 0, Direction::None);
        writer.execute(attention);
        Request w(cdb.data(), 6, data.data(), static_cast<uint32_t>(data.size()), Direction::Out);
        writer.execute(w);
        std::vector<uint8_t> fm = cdb6(0x10, 0, 1);
        Request m(fm.data(), 6, nullptr, 0, Direction::None);
        writer.execute(m);
        ::_exit(w.targetStatus() == 0 && m.targetStatus() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    insert(path);
    Outcome o = read(4);
    EXPECT_TRUE(o.filemark);
    EXPECT_EQ(o.information, 1);
    EXPECT_EQ(o.data[1024], 42);

    // While this drive uses the cartridge, nobody else can have it; rewound, it lets go of it
    // until its next command, which the other's hold makes not ready.
    TapeImage second;
    std::string error;
    EXPECT_FALSE(second.open(path, false, error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    ASSERT_EQ(run({0x01, 0, 0, 0, 0, 0}).status, 0);
    ASSERT_TRUE(second.open(path, false, error)) << error;
    EXPECT_EQ(second.count(), 4u);
    EXPECT_EQ(read(1).key, 0x2);
    second.close();
    o = read(3);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.data[0], 40);

    // What the other program wrote while the tape stood at its beginning is what this drive
    // reads next, though it kept the layout it read before.
    ASSERT_EQ(run({0x01, 0, 0, 0, 0, 0}).status, 0);
    ASSERT_TRUE(second.open(path, false, error)) << error;
    const std::vector<uint8_t> other = blocks(1, 512, 7);
    ASSERT_TRUE(second.truncate(1));
    ASSERT_TRUE(second.appendRecords(other.data(), 1, 512));
    second.close();
    o = read(3);
    EXPECT_EQ(o.key, 0x8);
    EXPECT_EQ(o.information, 1);
    EXPECT_EQ(o.data[0], 40);
    EXPECT_EQ(o.data[512], 7);
}

}  // namespace
