// Every command SCSI-2 makes mandatory for a sequential-access and for a CD-ROM device, sent
// in turn to the simulated tape drive and CD-ROM drive with a medium in: each is answered
// with GOOD status (and the tape also answers the optional commands a disk answers).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/scsibus/cd_image_writer.h"
#include "platform/scsibus/cdrom_target.h"
#include "platform/scsibus/tape_image.h"
#include "platform/scsibus/tape_target.h"
#include "support/temp_dir.h"

namespace {

using scsibus::Direction;

enum class Device { Tape, Cdrom };

// One row of the table below: a command, the data that goes with it and, if wanted, one byte of
// the answer to check. The defaults describe a command without data, and an offset of -1 means
// that no byte is checked.
struct Command {
    Device device;
    const char* name;
    std::vector<uint8_t> cdb;
    uint32_t length = 0;
    Direction direction = Direction::None;
    std::vector<uint8_t> out = {};
    int checkedOffset = -1;  // a byte of the answer that tells it is the right one
    uint8_t checkedValue = 0;
};

// Calls the two targets directly, with no bus or SRB between, so the status seen here is the SCSI
// one: 0 is GOOD and 2 is CHECK CONDITION. Each test gets a new cartridge and a new disc in its
// temporary directory.
class MandatoryCommands : public test_support::TempDirTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the images below are created in the directory it prepares.
        TempDirTest::SetUp();
        std::string error;
        scsibus::TapeCartridge cartridge;
        // MODE SENSE gives this density back in byte 4, the first byte of the block descriptor
        // after the 4-byte header.
        cartridge.density = 0x13;
        cartridge.capacityKib = 1024;
        const std::string tapeImage = (dir / "t.tap").string();
        ASSERT_TRUE(scsibus::TapeImage::create(tapeImage, cartridge, error)) << error;
        tape = std::make_unique<scsibus::TapeTarget>(profile(pc::DeviceKind::Tape, 1, tapeImage));

        scsibus::ToneDiscSpec disc;
        // Enough sectors to include number 16, the volume descriptor that the READ(10) in the
        // table reads; its byte 1 is the 'C' of "CD001".
        disc.dataSectors = 21;
        disc.tones = {{1, 440}};
        const std::string cue = (dir / "disc.cue").string();
        ASSERT_TRUE(scsibus::writeToneDisc(cue, disc, error)) << error;
        cdrom = std::make_unique<scsibus::CdromTarget>(profile(pc::DeviceKind::Cdrom, 5, cue));

        // Past the power-on unit attention.
        run(*tape, {"", {0x00, 0, 0, 0, 0, 0}});
        run(*cdrom, {"", {0x00, 0, 0, 0, 0, 0}});
    }

    static pc::TargetProfile profile(pc::DeviceKind kind, uint8_t type, const std::string& image)
    {
        pc::TargetProfile p;
        p.kind = kind;
        p.peripheralType = type;
        p.removable = true;
        p.vendor = "TAVIK";
        p.product = "SIM";
        p.image = image;
        p.setmarks = true;
        // The fixed block length the WRITE and READ commands rely on: one block is 512 bytes of
        // data.
        p.blockSize = 512;
        return p;
    }

    struct Answer {
        uint8_t status;
        uint8_t hostStatus;
        scsibus::Sense sense;
        std::vector<uint8_t> data;
    };

    // The part of a table row that goes to the drive, without the device and the expected byte.
    struct Sent {
        const char* name;
        std::vector<uint8_t> cdb;
        uint32_t length = 0;
        Direction direction = Direction::None;
        std::vector<uint8_t> out = {};
    };

    // Sends one command and gathers its whole result. The buffer serves both directions: outgoing
    // bytes are copied to its start and the rest stays zero, so {0x5A} with a length of 512 writes
    // one such byte and 511 zeros. After an incoming transfer the same buffer holds the answer.
    static Answer run(scsibus::Target& target, const Sent& c)
    {
        std::vector<uint8_t> buffer(c.length, 0);
        for (size_t i = 0; i < std::min<size_t>(c.out.size(), c.length); ++i)
            buffer[i] = c.out[i];
        scsibus::Request request(c.cdb.data(), static_cast<uint8_t>(c.cdb.size()), buffer.data(), c.length,
                                 c.direction);
        target.execute(request);
        return {request.targetStatus(), request.hostStatus(), request.sense(), buffer};
    }

    std::unique_ptr<scsibus::TapeTarget> tape;
    std::unique_ptr<scsibus::CdromTarget> cdrom;
};

// Walks one table on drives that keep their state between rows, so the order of the rows is part
// of the test. MODE SELECT sets the block length to 0x200 = 512, which makes the later WRITE with
// a count of 1 transfer 512 bytes. After REWIND and READ the tape stands before the filemark,
// which the SPACE row then passes.
TEST_F(MandatoryCommands, EveryMandatoryCommandOfTheDeviceTypeIsAnswered)
{
    constexpr Direction in = Direction::In;
    constexpr Direction out = Direction::Out;
    // In this order on one drive: what is written is read back, then erased.
    const Command commands[] = {
        {Device::Tape, "TEST UNIT READY", {0x00, 0, 0, 0, 0, 0}},
        {Device::Tape, "INQUIRY", {0x12, 0, 0, 0, 36, 0}, 36, in, {}, 0, 0x01},
        {Device::Tape, "REQUEST SENSE", {0x03, 0, 0, 0, 18, 0}, 18, in, {}, 0, 0x70},
        {Device::Tape, "MODE SENSE(6)", {0x1A, 0, 0, 0, 12, 0}, 12, in, {}, 4, 0x13},
        {Device::Tape, "MODE SELECT(6)", {0x15, 0x10, 0, 0, 12, 0}, 12, out, {0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 2, 0}},
        {Device::Tape, "READ BLOCK LIMITS", {0x05, 0, 0, 0, 0, 0}, 6, in, {}, 5, 0x01},
        {Device::Tape, "RESERVE UNIT", {0x16, 0, 0, 0, 0, 0}},
        {Device::Tape, "RELEASE UNIT", {0x17, 0, 0, 0, 0, 0}},
        {Device::Tape, "SEND DIAGNOSTIC (self test)", {0x1D, 0x04, 0, 0, 0, 0}},
        {Device::Tape, "RECEIVE DIAGNOSTIC", {0x1C, 0, 0, 0, 5, 0}, 5, in, {}, 3, 0x01},
        {Device::Tape, "LOG SENSE (pages)", {0x4D, 0, 0x00, 0, 0, 0, 0, 0, 16, 0}, 16, in, {}, 5, 0x02},
        {Device::Tape, "LOG SELECT (reset)", {0x4C, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Device::Tape, "WRITE BUFFER", {0x3B, 0x02, 0, 0, 0, 0, 0, 0, 4, 0}, 4, out, {1, 2, 3, 4}},
        {Device::Tape, "READ BUFFER", {0x3C, 0x02, 0, 0, 0, 0, 0, 0, 4, 0}, 4, in, {}, 3, 0x04},
        {Device::Tape, "WRITE", {0x0A, 0x01, 0, 0, 1, 0}, 512, out, {0x5A}},
        {Device::Tape, "WRITE FILEMARKS", {0x10, 0, 0, 0, 1, 0}},
        {Device::Tape, "REWIND", {0x01, 0, 0, 0, 0, 0}},
        {Device::Tape, "READ", {0x08, 0x01, 0, 0, 1, 0}, 512, in, {}, 0, 0x5A},
        {Device::Tape, "SPACE (filemarks)", {0x11, 0x01, 0, 0, 1, 0}},
        {Device::Tape, "ERASE", {0x19, 0x01, 0, 0, 0, 0}},

        {Device::Cdrom, "TEST UNIT READY", {0x00, 0, 0, 0, 0, 0}},
        {Device::Cdrom, "INQUIRY", {0x12, 0, 0, 0, 36, 0}, 36, in, {}, 0, 0x05},
        {Device::Cdrom, "REQUEST SENSE", {0x03, 0, 0, 0, 18, 0}, 18, in, {}, 0, 0x70},
        {Device::Cdrom, "READ CAPACITY", {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, in, {}, 6, 0x08},
        {Device::Cdrom, "READ(10)", {0x28, 0, 0, 0, 0, 16, 0, 0, 1, 0}, 2048, in, {}, 1, 'C'},
        {Device::Cdrom, "RESERVE", {0x16, 0, 0, 0, 0, 0}},
        {Device::Cdrom, "RELEASE", {0x17, 0, 0, 0, 0, 0}},
        {Device::Cdrom, "SEND DIAGNOSTIC (self test)", {0x1D, 0x04, 0, 0, 0, 0}},
    };
    for (const Command& c : commands) {
        // Puts the device and the command name into each failure message; without them a failing
        // status could not be matched to a row.
        SCOPED_TRACE(std::string(c.device == Device::Tape ? "tape " : "CD-ROM ") + c.name);
        // The cast gives both branches the common type Target; two different target classes could
        // not be combined in one conditional expression.
        scsibus::Target& target = c.device == Device::Tape ? static_cast<scsibus::Target&>(*tape) : *cdrom;
        const Answer a = run(target, {c.name, c.cdb, c.length, c.length == 0 ? Direction::None : c.direction, c.out});
        EXPECT_EQ(a.status, 0) << "sense key " << int{a.sense.key} << ", code " << int{a.sense.asc};
        EXPECT_EQ(a.hostStatus, 0);
        if (c.checkedOffset >= 0) {
            EXPECT_EQ(a.data[static_cast<size_t>(c.checkedOffset)], c.checkedValue);
        }
    }
}

// Two whole blocks come before the short record: the residue counts the blocks not read.
TEST_F(MandatoryCommands, AShortRecordInFixedModeLeavesTheBlocksNotReadAsResidue)
{
    // The two parameter lists differ only in the block length in the last three bytes: 0 selects
    // variable records, 0x200 fixed blocks of 512 bytes.
    const std::vector<uint8_t> variable = {0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> fixed = {0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 2, 0};
    // Two fixed blocks, 1024 bytes in all, with a 7 as the very first byte to recognise them by.
    ASSERT_EQ(run(*tape, {"", {0x0A, 0x01, 0, 0, 2, 0}, 1024, Direction::Out, {7}}).status, 0);
    ASSERT_EQ(run(*tape, {"", {0x15, 0x10, 0, 0, 12, 0}, 12, Direction::Out, variable}).status, 0);
    // With the fixed bit clear the count is in bytes, so this writes a single record of 100 bytes,
    // zeros as no data is given.
    ASSERT_EQ(run(*tape, {"", {0x0A, 0x00, 0, 0, 100, 0}, 100, Direction::Out}).status, 0);
    // The drive has to be back in fixed mode before the read, since that counts in blocks.
    ASSERT_EQ(run(*tape, {"", {0x15, 0x10, 0, 0, 12, 0}, 12, Direction::Out, fixed}).status, 0);
    ASSERT_EQ(run(*tape, {"", {0x01, 0, 0, 0, 0, 0}}).status, 0);

    // Asks for three blocks of 512. Two arrive whole, the third record has only 100 bytes, and the
    // read ends with a CHECK CONDITION and a residue of 3 - 2 = 1.
    const Answer a = run(*tape, {"", {0x08, 0x01, 0, 0, 3, 0}, 1536, Direction::In});
    EXPECT_EQ(a.status, 2);
    EXPECT_TRUE(a.sense.incorrectLength);
    EXPECT_TRUE(a.sense.informationValid);
    EXPECT_EQ(a.sense.information, 1u);
    // The blocks read before the short record are delivered although the command failed.
    EXPECT_EQ(a.data[0], 7);
    EXPECT_EQ(tape->position(), 3u) << "the short record was passed";
}

}  // namespace
