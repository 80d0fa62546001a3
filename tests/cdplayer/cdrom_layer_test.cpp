// The player's CD-ROM extensions layer against a recording stand-in for the extensions on
// INT 2Fh: what reaches real mode, in which buffers, and what the wrappers make of answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "cdplayer/cdrom_layer.h"
#include "platform/dos/arena.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/le_bytes.h"

namespace {

// Answers INT 2Fh AH = 15h from a test's handler and keeps every device request it saw,
// with the control block its transfer address named, as bytes read from conventional memory.
class ExtensionsStandIn : public testing::Test {
protected:
    ExtensionsStandIn()
    {
        // The hook goes in after both resets, so each test begins with a fresh arena and with
        // answer() on INT 2Fh.
        dos::resetArena();
        dos::resetInterrupts();
        hook_ = dos::InterruptHook(0x2F, [this](dos::Registers& r) { return answer(r); });
    }
    ~ExtensionsStandIn() override
    {
        // The hook's lambda holds this, so it is dropped here, before the members that answer()
        // writes to are destroyed.
        hook_ = dos::InterruptHook();
        dos::resetInterrupts();
    }

    struct Seen {
        uint32_t requestAddress = 0;
        std::vector<uint8_t> request;
        std::vector<uint8_t> control;
    };

    // Returns false for calls outside AH = 15h, which declines them. A device request (AX = 1510h)
    // is recorded and gets the test's status; the other 15xxh calls go to onCall, and do nothing
    // if the test set none.
    bool answer(dos::Registers& r)
    {
        if (r.ah() != 0x15)
            return false;
        if (r.ax == 0x1510) {
            Seen s;
            s.requestAddress = dos::makeRealMode(r.es, r.bx);
            uint8_t* request = dos::arena().atRealMode(s.requestAddress, 26);
            // The first byte of a request is its own length, so just the bytes the player filled
            // are kept and a test can check that length.
            s.request.assign(request, request + request[0]);
            // Only commands 3 and 12, IOCTL input and output, carry a transfer address at offset
            // 14 and a byte count at 18. In a play request (132) the same offsets hold the start
            // sector and the sector count, which must not be followed as an address.
            if (request[2] == 3 || request[2] == 12) {
                const uint32_t at = dos::leDword(request + 14);
                const uint16_t n = dos::leWord(request + 18);
                uint8_t* control = dos::arena().atRealMode(at, n);
                if (control != nullptr) {
                    // Copied before onControl may overwrite the block, so Seen::control holds what
                    // the player sent and not the reply.
                    s.control.assign(control, control + n);
                    if (onControl)
                        onControl(control);
                }
            }
            // The status word at offset 3 is the same for every request until the test changes
            // status.
            dos::putLeWord(request + 3, status);
            seen.push_back(s);
            return true;
        }
        if (onCall)
            onCall(r);
        return true;
    }

    std::vector<Seen> seen;
    uint16_t status = eRequestDone;
    // Runs for IOCTL input and output alike, so a handler has to look at the first byte of the
    // block to know which control call it has.
    std::function<void(uint8_t*)> onControl;
    std::function<void(dos::Registers&)> onCall;

private:
    dos::InterruptHook hook_;
};

TEST(CdAddresses, RedBookAndSectorsConvertBothWays)
{
    // The address packs minute, second and frame in one byte each: 0x00022A00 is 2:42:00, so (2 *
    // 60 + 42) * 75 = 12150, less the 150 sectors of the two-second lead, gives 12000.
    EXPECT_EQ(12000, RedBookToSectors(0x00022A00));
    EXPECT_EQ(0, RedBookToSectors(0x00000200));
    struct Case {
        int32_t sector, minutes, seconds, frames;
    };
    // Going back adds the 150 first: 74 becomes 224, which is 2 seconds and 74 frames, the last
    // frame before the second changes.
    const Case cases[] = {{12000, 2, 42, 0}, {4350, 1, 0, 0}, {0, 0, 2, 0}, {74, 0, 2, 74}};
    for (const Case& c : cases) {
        int32_t m = -1, s = -1, f = -1;
        SectorsToRedBook(c.sector, m, s, f);
        EXPECT_EQ(c.minutes, m) << c.sector;
        EXPECT_EQ(c.seconds, s) << c.sector;
        EXPECT_EQ(c.frames, f) << c.sector;
    }
    // The audio values have the top two bits clear, whatever the lower bits say. Each value in the
    // next loop has at least one of the two set.
    for (uint8_t control : {0x00, 0x10, 0x01, 0x21})
        EXPECT_TRUE(IsAudioTrack(control)) << int(control);
    for (uint8_t control : {0x40, 0x50, 0x80, 0xC0})
        EXPECT_FALSE(IsAudioTrack(control)) << int(control);
}

TEST_F(ExtensionsStandIn, DriveCheckNeedsTheSignatureAndANonzeroAnswer)
{
    struct Case {
        uint16_t ax, bx;
        int result;
    };
    // Both conditions are broken one at a time: AX = 0 with the right signature 0xADAD, then a
    // wrong signature with AX = 1.
    for (const Case& c : {Case{1, 0xADAD, 0}, Case{0, 0xADAD, -1}, Case{1, 0x1234, -1}}) {
        onCall = [&](dos::Registers& r) {
            EXPECT_EQ(0x150B, r.ax);
            EXPECT_EQ(3, r.cx);
            r.ax = c.ax;
            r.bx = c.bx;
        };
        EXPECT_EQ(c.result, MscdexCheckDrive(3));
    }
}

TEST_F(ExtensionsStandIn, DriveLettersArriveThroughConventionalMemory)
{
    onCall = [](dos::Registers& r) {
        ASSERT_EQ(0x150D, r.ax);
        // ES:BX is a real-mode address, so the buffer has to be found through the arena. The
        // wrapper must then copy the letters from there into the caller's array.
        uint8_t* buffer = dos::arena().atRealMode(dos::makeRealMode(r.es, r.bx), 26);
        ASSERT_NE(nullptr, buffer);
        buffer[0] = 3;
        buffer[1] = 4;
    };
    uint8_t letters[26] = {};
    EXPECT_EQ(0, MscdexGetDriveLetters(letters));
    EXPECT_EQ(3, letters[0]);
    EXPECT_EQ(4, letters[1]);
    EXPECT_EQ(0u, MemRefCount);
    // A failed call hands back the DOS error code itself, here 0x0F, and not the -1 of the drive
    // check.
    onCall = [](dos::Registers& r) { r.fail(0x0F); };
    EXPECT_EQ(0x0F, MscdexGetDriveLetters(letters));
}

TEST_F(ExtensionsStandIn, QChannelIsDecodedAndTheEjectCarriesItsOwnLength)
{
    onControl = [](uint8_t* c) {
        // Other control blocks, such as the one-byte eject with code 0, pass through untouched.
        if (c[0] != 12)
            return;
        // The track number is BCD, so 0x12 is track 12, while the times are plain binary: the last
        // byte, 20, stays frame 20.
        const uint8_t reply[11] = {12, 0x01, 0x12, 0x01, 0, 3, 10, 0, 1, 5, 20};
        std::memcpy(c, reply, sizeof reply);
    };
    QChannelInfo q;
    ASSERT_EQ(0, GetQChannelInfo(3, q));
    EXPECT_EQ(12, q.track);
    EXPECT_EQ(1, q.index);
    EXPECT_EQ(3, q.trackSecond);
    EXPECT_EQ(1, q.discMinute);
    EXPECT_EQ(20, q.discFrame);
    ASSERT_EQ(0, EjectDisc(3));
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(26, seen[1].request[0]);
    EXPECT_EQ(12, seen[1].request[2]);
    // The eject block is a single byte, and the transfer count must say so rather than repeat the
    // length of the Q-channel block.
    EXPECT_EQ(1, dos::leWord(seen[1].request.data() + 18));
    EXPECT_EQ(std::vector<uint8_t>{0}, seen[1].control);
    // Everything the driver saw lay below 1 MB and is free again.
    EXPECT_LT(dos::linearFromRealMode(seen[1].requestAddress), dos::kArenaSize);
    EXPECT_EQ(0u, MemRefCount);
}

TEST_F(ExtensionsStandIn, TrackInfoOutsideTheDiscSendsNothing)
{
    uint32_t start = 0;
    uint8_t control = 0;
    EXPECT_EQ(-1, GetAudioTrackInfo(3, 0, start, control));
    EXPECT_EQ(-1, GetAudioTrackInfo(3, 100, start, control));
    EXPECT_TRUE(seen.empty());
    // A start of 0 is a track only for track 1.
    EXPECT_EQ(0, GetAudioTrackInfo(3, 1, start, control));
    EXPECT_EQ(-1, GetAudioTrackInfo(3, 2, start, control));
}

TEST_F(ExtensionsStandIn, FailedRequestsComeBackNegativeWithTheirCode)
{
    // 0x8102 is the error bit 0x8000, the done bit 0x0100 and code 2 in the low byte, which must
    // survive in the negative result.
    status = 0x8102;
    const int result = StopAudio(3);
    EXPECT_LT(result, 0);
    EXPECT_EQ(2, result & 0xFF);
    // The busy bit is no error: the call returns 0 and the bit is passed on in AudioBusy, until a
    // later request comes back without it.
    status = eRequestDone | eRequestBusy;
    EXPECT_EQ(0, PlayAudio(3, 150, 75));
    EXPECT_EQ(1, AudioBusy);
    EXPECT_EQ(132, seen.back().request[2]);
    EXPECT_EQ(150u, dos::leDword(seen.back().request.data() + 14));
    EXPECT_EQ(75u, dos::leDword(seen.back().request.data() + 18));
    status = eRequestDone;
    EXPECT_EQ(0, StopAudio(3));
    EXPECT_EQ(0, AudioBusy);
}

TEST_F(ExtensionsStandIn, NoRoomBelowOneMegabyteMeansTheCallIsNotMade)
{
    // The request, its control block, the call structure: the second allocation fails.
    dos::arena().failNextAllocations(2);
    // A preset value shows that a failed call leaves the caller's variable alone.
    uint32_t parameters = 0x1234;
    const int result = GetDeviceStatus(3, parameters);
    EXPECT_LT(result, 0);
    // Nothing reached the handler, so the layer itself makes this code, 0x0C, general failure.
    EXPECT_EQ(0x0C, result & 0xFF);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(0x1234u, parameters);
    EXPECT_EQ(0u, MemRefCount);
}

TEST_F(ExtensionsStandIn, ARefusedSimulatedInterruptLeavesTheRegisters)
{
    // INT 31h AX = 0300h is the DPMI call that simulates a real-mode interrupt. Only that function
    // is refused; the others are declined here.
    dos::InterruptHook refuse(0x31, [](dos::Registers& r) {
        if (r.ax != 0x0300)
            return false;
        r.fail(0x8021);
        return true;
    });
    CallRegisters in;
    in.ax = 0x1500;
    CallRegisters out;
    out.bx = 0x5555;
    CallSegments s;
    EXPECT_EQ(-1, RealModeInterrupt(0x2F, in, out, s));
    EXPECT_EQ(0x5555, out.bx);
    EXPECT_EQ(-1, RealModeInterrupt(0x13, in, out, s));
}

}  // namespace
