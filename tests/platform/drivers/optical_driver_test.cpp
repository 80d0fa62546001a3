// The optical-drive driver answered as the library's callers send it blocks: built in
// conventional memory and written to its letter through DOS's IOCTL write (INT 21h AX=4405h).
#include "platform/drivers/optical_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/dos/arena.h"
#include "platform/dos/interrupts.h"
#include "platform/pc/profile_media.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/request.h"
#include "support/optical_test_pc.h"

namespace {

using optical_test::OpticalPc;

// Helpers that turn a command into a block, send it to a drive letter and hand back what the
// driver wrote. Letter E is the WORM drive at target 2, F the rewritable one at target 5, so a
// test can compare the driver's view with the bus's.
class OpticalDriverTest : public testing::Test {
protected:
    // A block of `length` bytes with `command` and the parameters at 6; the header as the driver wrote it.
    struct Answer {
        // What DOS said: 1 when the call was taken and carry is clear, otherwise 0. The fields
        // below come from the block itself, so they mean something only if a driver answered.
        uint16_t result;
        uint16_t status;
        uint8_t key;
        uint8_t code;
        std::vector<uint8_t> bytes;
    };
    // The caller must make `length` at least 6 plus the size of the parameters; the copy below
    // does not check it.
    Answer send(char letter, uint8_t command, uint32_t length, const std::vector<uint8_t>& parameters = {})
    {
        const uint32_t block = pc_.pc().allocate(length);
        uint8_t* p = pc_.pc().at(block, length);
        p[0] = command;
        std::copy(parameters.begin(), parameters.end(), p + 6);
        Answer a;
        dos::Registers r;
        r.ax = 0x4405;
        // DOS counts drives from 1 here, so 'E' becomes 5.
        r.bx = static_cast<uint16_t>(letter - 'A' + 1);
        r.ds = static_cast<uint16_t>(block >> 16);
        r.dx = static_cast<uint16_t>(block);
        // issue() runs first and fills r, so carry is the reply's. An interrupt that nobody takes
        // counts as a failure too.
        a.result = dos::interrupts().issue(0x21, r) && !r.carry() ? 1 : 0;
        a.status = static_cast<uint16_t>(p[2] | p[3] << 8);
        a.key = p[4];
        a.code = p[5];
        // The bytes are copied out before the block goes back to the arena, because p points into
        // it.
        a.bytes.assign(p, p + length);
        dos::arena().release(static_cast<uint16_t>(block >> 16));
        return a;
    }
    // Low byte first, as the blocks hold their numbers: 300 becomes 2C 01 00 00.
    static std::vector<uint8_t> le32(uint32_t v)
    {
        return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                static_cast<uint8_t>(v >> 24)};
    }
    // A sector transfer block: sector, count, buffer address.
    Answer sectors(char letter, uint8_t command, uint32_t sector, uint16_t count, uint32_t buffer)
    {
        std::vector<uint8_t> p = le32(sector);
        p.push_back(static_cast<uint8_t>(count));
        p.push_back(static_cast<uint8_t>(count >> 8));
        const std::vector<uint8_t> address = le32(buffer);
        p.insert(p.end(), address.begin(), address.end());
        // 6 header bytes, 4 for the sector, 2 for the count and 4 for the address make 16.
        return send(letter, command, 16, p);
    }

    OpticalPc pc_;
};

TEST_F(OpticalDriverTest, EveryBlockGetsItsHeaderAndFailuresFailTheDosCall)
{
    const Answer ok = send('E', 33, 6);
    EXPECT_EQ(ok.result, 1);
    EXPECT_EQ(ok.status, 0);
    const Answer unknown = send('E', 99, 6);
    EXPECT_EQ(unknown.result, 0);
    EXPECT_EQ(unknown.status, drivers::kOpticalUnknownCommand);
    EXPECT_EQ(unknown.key, 5);

    // The last argument is how often it fails: two requests get the injected sense, and the third
    // succeeds again.
    pc_.driver('E').failNext(33, 0x8002, 0x04, 0x44, 2);
    for (int i = 0; i < 2; ++i) {
        const Answer injected = send('E', 33, 6);
        EXPECT_EQ(injected.result, 0);
        EXPECT_EQ(injected.key, 0x04);
        EXPECT_EQ(injected.code, 0x44);
    }
    EXPECT_EQ(send('E', 33, 6).result, 1);
    EXPECT_EQ(send('Z', 33, 6).result, 0) << "no driver serves Z";
}

TEST_F(OpticalDriverTest, StatusPointsAtTheDriversRecordsInConventionalMemory)
{
    const uint32_t status = pc_.pc().allocate(103);
    // The parameters are the length of the status area as a word, then its real-mode address: 6 +
    // 2 + 4 = 12 bytes.
    std::vector<uint8_t> p = {103, 0};
    const std::vector<uint8_t> address = le32(status);
    p.insert(p.end(), address.begin(), address.end());
    ASSERT_EQ(send('F', 26, 12, p).result, 1);
    const uint8_t* s = pc_.pc().at(status, 103);
    EXPECT_EQ(s[29], 23) << "type 20, version 3";
    EXPECT_EQ(s[32], 5);
    EXPECT_EQ(s[44], 1);
    EXPECT_EQ(s[81], 0x08) << "rewritable";
    // The status area holds a second real-mode address at 12, low byte first, which must itself
    // lead to conventional memory.
    const uint32_t parameters = static_cast<uint32_t>(s[12] | s[13] << 8 | s[14] << 16 | s[15] << 24);
    // 67 bytes reach just past the name: it starts at 60, and six letters and a zero end at 66.
    const uint8_t* record = pc_.pc().at(parameters, 67);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 60)), "NOWORM");
    EXPECT_EQ(record[0] | record[1] << 8, 512);
}

TEST_F(OpticalDriverTest, TheDriverAndTheBusSeeOneCartridge)
{
    const uint32_t buffer = pc_.pc().allocate(512);
    std::memset(pc_.pc().at(buffer, 512), 0xC3, 512);
    ASSERT_EQ(sectors('E', 2, 300, 1, buffer).result, 1);
    // Key 8 is blank check, used here for a sector that is no longer blank. The bus gives the same
    // key below for reading one that still is.
    EXPECT_EQ(sectors('E', 2, 300, 1, buffer).key, 8) << "a written WORM sector is not written again";

    // READ(10) of sector 300 and of never-written 301 at 0:2:0.
    uint8_t data[512] = {};
    // The sector is big-endian in the command: 012Ch is 300, the one just written through the
    // driver.
    const uint8_t read300[10] = {0x28, 0, 0, 0, 0x01, 0x2C, 0, 0, 1, 0};
    scsibus::Request request(read300, 10, data, 512, scsibus::Direction::In);
    pc_.target(2).execute(request);
    EXPECT_EQ(request.targetStatus(), scsibus::target_status::kGood);
    EXPECT_EQ(data[511], 0xC3);
    const uint8_t read301[10] = {0x28, 0, 0, 0, 0x01, 0x2D, 0, 0, 1, 0};
    scsibus::Request blank(read301, 10, data, 512, scsibus::Direction::In);
    pc_.target(2).execute(blank);
    EXPECT_EQ(blank.sense().key, scsibus::sense_key::kBlankCheck);

    // Write protection set through the driver stops the bus's writes too.
    ASSERT_EQ(send('F', 21, 7, {1}).result, 1);
    const uint8_t write10[10] = {0x2A, 0, 0, 0, 0x01, 0x00, 0, 0, 1, 0};
    scsibus::Request write(write10, 10, data, 512, scsibus::Direction::Out);
    pc_.target(5).execute(write);
    EXPECT_EQ(write.sense().key, scsibus::sense_key::kDataProtect);
    EXPECT_EQ(send('F', 20, 7).bytes[6], 1);
}

TEST_F(OpticalDriverTest, ABufferOutsideConventionalMemoryIsRefused)
{
    // FFFF:FFF0 is FFFF0h + FFF0h = 10FFE0h, beyond the first megabyte.
    const Answer a = sectors('E', 1, 100, 4, dos::makeRealMode(0xFFFF, 0xFFF0));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.key, 5);
}

// One process writes data and a history mark; another opens the same image and reads both.
TEST_F(OpticalDriverTest, AWormCartridgeWrittenInOneProcessIsReadInAnother)
{
    // An image of its own, which no target in the profile has open, so both processes can take it
    // in turn.
    const std::string image = pc_.pc().file("shared.img");
    std::string error;
    ASSERT_TRUE(scsibus::OpticalCartridge::create(image, scsibus::CartridgeClass::Worm, 256, 512, error)) << error;

    // The child gets a copy of the arena and the interrupt table. Nothing it changes there reaches
    // the parent, so the image file is the only way the data can cross.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // A failed expectation in the child would not be counted by the parent, so it gathers its
    // results in ok and reports by exit status. _exit runs no destructors: data still held in the
    // process at that point would be lost.
    if (writer == 0) {
        auto cartridge = std::make_shared<scsibus::OpticalCartridge>();
        bool ok = cartridge->open(image, error);
        // Constructing the driver puts it behind its letter, which send() relies on.
        drivers::OpticalDriver driver('W', cartridge, {});
        const uint32_t buffer = pc_.pc().allocate(512);
        // 29 bytes are 28 letters and spaces plus the closing zero, which the string comparison
        // needs later.
        std::memcpy(pc_.pc().at(buffer, 512), "written by the first process", 29);
        ok = ok && sectors('W', 2, 120, 1, buffer).result == 1;
        const uint32_t request = pc_.pc().allocate(6);
        // The request for the mark: type 4 in the first byte and 300 (2C 01) at 3. The bytes turn
        // up again in the mark from 26 on, hence the checks at 26 and 29.
        std::memcpy(pc_.pc().at(request, 6), "\x04\x00\x00\x2C\x01\x00", 6);
        // Six zero bytes bring the address to offset 12 of the block, where a sector transfer has
        // its own.
        std::vector<uint8_t> p(6, 0);
        const std::vector<uint8_t> address = le32(request);
        p.insert(p.end(), address.begin(), address.end());
        ok = ok && send('W', 7, 16, p).result == 1;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // The child must be gone before the image is opened here, since an image in use is locked
    // against a second opening.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // The exit status has a meaning only if the child ended by itself, so that is tested first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto cartridge = std::make_shared<scsibus::OpticalCartridge>();
    ASSERT_TRUE(cartridge->open(image, error)) << error;
    drivers::OpticalDriver reader('R', cartridge, {});
    const uint32_t buffer = pc_.pc().allocate(512);
    ASSERT_EQ(sectors('R', 1, 120, 1, buffer).result, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(pc_.pc().at(buffer, 29)), "written by the first process");
    EXPECT_EQ(cartridge->currentMarkSector(), 63u);
    uint8_t mark[scsibus::kHistoryMarkLength];
    cartridge->markAt(63, mark);
    EXPECT_STREQ(reinterpret_cast<const char*>(mark), "Tavik/ckp");
    EXPECT_EQ(mark[26], 4) << "mark type";
    EXPECT_EQ(mark[29] | mark[30] << 8, 300);
    EXPECT_EQ(mark[43], 3) << "written by a version-3 driver";
    // Sector 120 was the last data written, so the next one is 121.
    EXPECT_EQ(mark[10] | mark[11] << 8, 121) << "next available data sector";
    // This process never wrote sector 120, so the refusal must come from what the image records.
    EXPECT_EQ(sectors('R', 2, 120, 1, buffer).key, 8) << "still written once";
}

// A cartridge put into the drive through the profile (tavikpc insert-cartridge) is the
// driver's at its next request: test unit ready tells of it once.
TEST_F(OpticalDriverTest, ACartridgeChangedInTheProfileIsReportedOnce)
{
    const std::string image = pc_.pc().file("new.img");
    std::string error;
    ASSERT_TRUE(scsibus::OpticalCartridge::create(image, scsibus::CartridgeClass::Rewritable, 256, 512, error)) << error;
    // Shows the drive ready beforehand, so the attention that follows can only come from the
    // change.
    ASSERT_EQ(send('F', 33, 6).result, 1);
    ASSERT_TRUE(pc::setTargetImage(pc_.pc().profilePath(), 0, 5, 0, image, error)) << error;
    Answer a = send('F', 33, 6);
    // 6/28h is a unit attention for a changed medium. Reporting it uses it up, so the next request
    // succeeds.
    EXPECT_EQ(a.key, 6);
    EXPECT_EQ(a.code, 0x28);
    EXPECT_EQ(send('F', 33, 6).result, 1);
    EXPECT_EQ(send('F', 3, 16).result, 1);
    // The bus's target has followed the profile too, although only the driver was asked.
    EXPECT_EQ(pc_.target(5).mediumImage(), image);

    ASSERT_TRUE(pc::setTargetImage(pc_.pc().profilePath(), 0, 5, 0, "", error)) << error;
    a = send('F', 33, 6);
    // Taking the cartridge out gives 2/3Ah, not ready without a medium, and no attention comes
    // first.
    EXPECT_EQ(a.key, 2);
    EXPECT_EQ(a.code, 0x3A);
}

// Spin control 6 ejects the cartridge for the whole PC, as the drive does with START STOP
// UNIT; a cartridge locked in stays, and spinning down (2) keeps it in.
TEST_F(OpticalDriverTest, SpinControlEjectsTheCartridgeForTheWholePc)
{
    // Reads the profile from disk at every call, so it sees what an eject wrote there. "?" stands
    // for a missing target 5 and matches none of the expected images.
    const auto imageInProfile = [this] {
        pc::Profile p;
        std::string error;
        EXPECT_TRUE(pc::loadProfile(pc_.pc().profilePath(), p, error)) << error;
        for (const pc::TargetProfile& t : p.targets)
            if (t.id == 5)
                return t.image;
        return std::string("?");
    };
    const std::string image = pc_.target(5).mediumImage();
    EXPECT_EQ(send('F', 41, 7, {2}).result, 1);
    EXPECT_EQ(imageInProfile(), image);
    // Command 23 locks the cartridge in with 3 and lets it go with 0.
    ASSERT_EQ(send('F', 23, 7, {3}).result, 1);
    Answer a = send('F', 41, 7, {6});
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.key, 5);
    // 5/53h is the refusal of an eject while removal is prevented; the profile must keep its
    // image.
    EXPECT_EQ(a.code, 0x53);
    EXPECT_EQ(imageInProfile(), image);
    ASSERT_EQ(send('F', 23, 7, {0}).result, 1);
    EXPECT_EQ(send('F', 41, 7, {6}).result, 1);
    EXPECT_FALSE(pc_.target(5).cartridge()->isOpen());
    // The eject is written to the profile as well, so it outlasts this process's own drive state.
    EXPECT_EQ(imageInProfile(), "");
    a = send('F', 33, 6);
    EXPECT_EQ(a.key, 2);
    EXPECT_EQ(a.code, 0x3A);
}

// A cartridge image without write permission has its hardware tab set, also for root.
TEST_F(OpticalDriverTest, AnImageWithoutWritePermissionIsAProtectedCartridge)
{
    const std::string image = pc_.pc().file("ro.img");
    std::string error;
    ASSERT_TRUE(scsibus::OpticalCartridge::create(image, scsibus::CartridgeClass::Rewritable, 256, 512, error)) << error;
    // Root may write to the file whatever its mode, so the protection has to come from the
    // permission bits and not from a trial opening.
    ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
    // Taken after the chmod and before the opening, to show that neither opening, refused writes
    // nor closing touches the file.
    const auto size = std::filesystem::file_size(image);
    const auto stamp = std::filesystem::last_write_time(image);
    scsibus::OpticalCartridge cartridge;
    ASSERT_TRUE(cartridge.open(image, error)) << error;
    EXPECT_NE(cartridge.writeProtect() & 0x02, 0);
    const std::vector<uint8_t> data(512, 0x5A);
    EXPECT_EQ(cartridge.write(120, data.data()), scsibus::SectorResult::WriteProtected);
    EXPECT_EQ(cartridge.zero(100, 4), scsibus::SectorResult::WriteProtected);
    // Closed before the comparison, so that anything written on closing would show as well.
    cartridge.close();
    EXPECT_EQ(std::filesystem::file_size(image), size);
    EXPECT_EQ(std::filesystem::last_write_time(image), stamp);
}

TEST_F(OpticalDriverTest, ALockedImageIsNotOpenedTwice)
{
    scsibus::OpticalCartridge second;
    std::string error;
    // The fixture's PC already has worm.img open, and the lock must hold even within one process.
    EXPECT_FALSE(second.open(pc_.pc().file("worm.img"), error));
    EXPECT_NE(error.find("worm.img"), std::string::npos) << error;
}

}  // namespace
