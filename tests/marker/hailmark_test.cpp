// Hailmark started by the simulated DOS, asked on INT 2Fh as an outside program asks it.
#include "marker/hailmark.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_session.h"
#include "platform/dos/le_bytes.h"
#include "support/fresh_dos.h"

namespace {

// The first multiplex number the marker tries. It goes in AH, and AL selects the function.
constexpr uint8_t kOurs = 0xC0;

// An INT 2Fh call with every register set, so a test sees which ones change.
dos::Registers Call(uint16_t ax)
{
    dos::Registers r;
    r.ax = ax;
    r.bx = 0x1111;
    r.cx = 0x2222;
    r.dx = 0x3333;
    r.si = 0x4444;
    r.di = 0x5555;
    r.bp = 0x6666;
    r.ds = 0x7777;
    r.es = 0x8888;
    return r;
}

// Flags are compared as well, so a handler that changes only the carry is noticed.
bool SameRegisters(const dos::Registers& a, const dos::Registers& b)
{
    return a.ax == b.ax && a.bx == b.bx && a.cx == b.cx && a.dx == b.dx && a.si == b.si && a.di == b.di &&
           a.bp == b.bp && a.ds == b.ds && a.es == b.es && a.flags == b.flags;
}

// The segment of the program block that DOS gave the last HAILMARK, from the memory chain.
uint16_t HailmarkBlock(dos::DosKernel& kernel, uint16_t& paragraphs, int& copies)
{
    // Stays 0 when no such block exists, and paragraphs is then left as the caller set it.
    uint16_t segment = 0;
    copies = 0;
    for (const dos::MemoryBlock& b : kernel.memory().blocks()) {
        if (b.name == "HAILMARK") {
            segment = b.segment;
            paragraphs = b.paragraphs;
            ++copies;
        }
    }
    return segment;
}

}  // namespace

class HailmarkTest : public testing::Test {
protected:
    dos::ExitStatus start()
    {
        dos::ExitStatus status;
        std::string error;
        // This checks only that the program could be run; how it ended is in the status, which
        // tests compare themselves.
        EXPECT_TRUE(dos.kernel().run(HailmarkProgram(), "", status, error)) << error;
        return status;
    }
    // True when some handler answered the call, false when it passed through all of them.
    bool ask(dos::Registers& r) { return dos::interrupts().issue(0x2F, r); }

    test_support::FreshDos dos;
};

TEST_F(HailmarkTest, StaysResidentAndAnswersTheInstallationCheck)
{
    const dos::ExitStatus status = start();
    EXPECT_EQ(status.kind, dos::ExitKind::resident);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.keptParagraphs, 0x804);
    EXPECT_EQ(kResidentParagraphs, 0x804);

    uint16_t paragraphs = 0;
    int copies = 0;
    const uint16_t psp = HailmarkBlock(dos.kernel(), paragraphs, copies);
    EXPECT_EQ(paragraphs, 0x804);
    // The environment was given back: no block but the kept one is in use.
    for (const dos::MemoryBlock& b : dos.kernel().memory().blocks())
        EXPECT_EQ(b.owner, b.segment == psp ? psp : 0) << std::hex << b.segment;

    dos::Registers check = Call(kOurs << 8);
    ASSERT_TRUE(ask(check));
    // AL becomes FFh for "installed" and the signature fills BX, CX and DX; the other registers
    // must come back as they went in.
    dos::Registers expected = Call(0xC0FF);
    // The first letter is in the low byte: 54h is "T" and 41h is "A".
    expected.bx = 0x4154;   // "T", "A"
    expected.cx = 0x4956;   // "V", "I"
    expected.dx = 0x014B;   // "K", version 1
    EXPECT_TRUE(SameRegisters(check, expected)) << dos::formatRegisters(check);

    dos::Registers size = Call(kOurs << 8 | 1);
    ASSERT_TRUE(ask(size));
    EXPECT_EQ(size.ax, 0x0035);

    dos::Registers segment = Call(kOurs << 8 | 2);
    ASSERT_TRUE(ask(segment));
    // The program block starts with a 256-byte prefix, 10h paragraphs, and the resident part
    // follows directly.
    EXPECT_EQ(segment.ax, psp + 0x10);
    // Byte 0 holds the multiplex number, bytes 1 and 2 the offset and bytes 3 and 4 the segment of
    // the previous handler; the marker's own code begins at 5.
    const uint8_t* resident = dos::arena().atRealMode(dos::makeRealMode(segment.ax, 0), kResidentLength);
    EXPECT_EQ(resident[0], kOurs);
    // The previous handler was saved from the vector, which now leads to the handler at offset 5.
    EXPECT_EQ(dos::makeRealMode(dos::leWord(resident + 3), dos::leWord(resident + 1)), dos::machineHandler(0x2F));
    EXPECT_EQ(dos.kernel().vector(0x2F), dos::makeRealMode(segment.ax, 5));
}

TEST_F(HailmarkTest, PassesOtherCallsOnAsTheyCame)
{
    std::vector<dos::Registers> seen;
    // Installed before the marker starts, so it stands behind it and records what the marker lets
    // through. Returning false leaves the call unanswered.
    dos::InterruptHook below(0x2F, [&seen](dos::Registers& r) {
        seen.push_back(r);
        return false;
    });
    start();
    // Two unknown functions on the marker's own number, then calls for other numbers.
    for (uint16_t ax : {0xC003, 0xC0FE, 0xC100, 0x1600, 0xFF02}) {
        dos::Registers r = Call(ax);
        EXPECT_FALSE(ask(r)) << std::hex << ax;
        ASSERT_FALSE(seen.empty());
        // Compares the latest record, since the marker's own search for a free number at start
        // goes through the same hook.
        EXPECT_TRUE(SameRegisters(seen.back(), Call(ax))) << std::hex << ax;
        EXPECT_TRUE(SameRegisters(r, Call(ax)));
    }
}

TEST_F(HailmarkTest, ASecondStartFindsTheFirstAndEndsWithCodeZero)
{
    start();
    const uint32_t vector = dos.kernel().vector(0x2F);
    // A copy, so the second start cannot change what is compared below.
    const auto blocks = dos.kernel().memory().blocks();
    const dos::ExitStatus second = start();
    EXPECT_EQ(second.kind, dos::ExitKind::normal);
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(dos.kernel().vector(0x2F), vector);
    uint16_t paragraphs = 0;
    int copies = 0;
    HailmarkBlock(dos.kernel(), paragraphs, copies);
    EXPECT_EQ(copies, 1);
    // The second program's memory was given back and joined to the free block again; otherwise the
    // chain would be longer.
    EXPECT_EQ(dos.kernel().memory().blocks().size(), blocks.size());
    dos::Registers r = Call(0xC100);
    EXPECT_FALSE(ask(r));   // no second copy on C1h
}

TEST_F(HailmarkTest, TakesTheNextNumberWhenC0IsTaken)
{
    // Another resident program answers C0h with its own signature.
    dos::InterruptHook other(0x2F, [](dos::Registers& r) {
        // Answers the installation check alone. FFh in AL says the number is taken, and a BX other
        // than 4154h tells the marker that this is not its own copy.
        if (r.ax != 0xC000)
            return false;
        r.setAl(0xFF);
        r.bx = 0x5858;
        return true;
    });
    EXPECT_EQ(start().kind, dos::ExitKind::resident);
    dos::Registers c1 = Call(0xC100);
    ASSERT_TRUE(ask(c1));
    EXPECT_EQ(c1.ax, 0xC1FF);
    EXPECT_EQ(c1.bx, 0x4154);
    // The marker now sits in front of the other program, so this also shows that it passes C0h
    // calls on.
    dos::Registers c0 = Call(0xC000);
    ASSERT_TRUE(ask(c0));
    EXPECT_EQ(c0.bx, 0x5858);   // still the other program's
    dos::Registers segment = Call(0xC102);
    ASSERT_TRUE(ask(segment));
    // The resident copy carries the number it settled on, not the one it tried first.
    EXPECT_EQ(dos::arena().atRealMode(dos::makeRealMode(segment.ax, 0), 1)[0], 0xC1);
}

TEST_F(HailmarkTest, EndsWithCodeOneWhenNoNumberIsFree)
{
    // Claims each number from C0h to FFh without giving a signature, so the marker finds neither a
    // free number nor itself.
    dos::InterruptHook all(0x2F, [](dos::Registers& r) {
        if (r.ah() < 0xC0 || r.al() != 0)
            return false;
        r.setAl(0xFF);
        return true;
    });
    const auto blocks = dos.kernel().memory().blocks();
    const dos::ExitStatus status = start();
    EXPECT_EQ(status.kind, dos::ExitKind::normal);
    EXPECT_EQ(status.code, 1);
    // The vector still leads to the machine's own handler, even with the hook in place: hooks act
    // behind it and do not show in the vector.
    EXPECT_EQ(dos.kernel().vector(0x2F), dos::machineHandler(0x2F));
    // Must hold before the first block is indexed; that block's owner 0 means the memory is free
    // again.
    ASSERT_EQ(dos.kernel().memory().blocks().size(), blocks.size());
    EXPECT_EQ(dos.kernel().memory().blocks()[0].owner, 0);
}
