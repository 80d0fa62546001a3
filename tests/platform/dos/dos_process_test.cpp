#include "platform/dos/dos_process.h"

#include <gtest/gtest.h>

#include "platform/dos/le_bytes.h"
#include "support/fresh_dos.h"

namespace {

void Dos(dos::Registers& r) { dos::interrupts().issue(0x21, r); }

// A resident program of the test: answers AX=C500 on INT 2Fh and passes the rest on to the
// handler it saved at offset 0 of its code segment.
int routineCalls = 0;
bool Answer(dos::RealModeCall& call)
{
    ++routineCalls;
    if (call.registers.ax == 0xC500) {
        call.registers.bx = 0xBEEF;
        return true;
    }
    const uint8_t* saved = dos::arena().atRealMode(dos::makeRealMode(call.codeSegment, 0), 4);
    return call.jumpFar(dos::makeRealMode(dos::leWord(saved + 2), dos::leWord(saved)));
}

const uint8_t kImage[16] = {};
const dos::RoutineEntry kRoutines[] = {{4, Answer}};
uint16_t keep = 0;

void HookAndStay(const dos::ProgramStart& start)
{
    dos::Registers r;
    r.ax = 0x352F;
    Dos(r);
    uint8_t* saved = dos::arena().atRealMode(dos::makeRealMode(start.codeSegment, 0), 4);
    dos::putLeWord(saved, r.bx);
    dos::putLeWord(saved + 2, r.es);
    r = {};
    r.ax = 0x252F;
    r.ds = start.codeSegment;
    r.dx = 4;
    Dos(r);
    r = {};
    r.ax = 0x3107;
    r.dx = keep;
    Dos(r);
}

// Asks for memory, reads its command line and ends with code 3 without giving anything back.
std::string tailSeen;
void Allocate(const dos::ProgramStart& start)
{
    dos::Registers r;
    r.ax = 0x4800;
    r.bx = 0x20;
    Dos(r);
    const uint8_t* tail = dos::arena().atRealMode(dos::makeRealMode(start.psp, 0x80), 128);
    tailSeen.assign(reinterpret_cast<const char*>(tail + 1), tail[0]);
    EXPECT_EQ(tail[1 + tail[0]], 0x0D);
    r = {};
    r.ax = 0x4C03;
    Dos(r);
}

void Nothing(const dos::ProgramStart&) {}

const dos::DosProgram kResident{"RESIDENT.EXE", kImage, kRoutines, HookAndStay};
const dos::DosProgram kAllocate{"ALLOC.EXE", {}, {}, Allocate};
const dos::DosProgram kNothing{"NOTHING.EXE", {}, {}, Nothing};

class DosProcessTest : public testing::Test {
protected:
    dos::ExitStatus run(const dos::DosProgram& p, const std::string& tail = "")
    {
        dos::ExitStatus status;
        std::string error;
        EXPECT_TRUE(dos.kernel().run(p, tail, status, error)) << error;
        return status;
    }
    std::vector<dos::MemoryBlock> used()
    {
        std::vector<dos::MemoryBlock> list;
        for (const dos::MemoryBlock& b : dos.kernel().memory().blocks())
            if (b.owner != 0)
                list.push_back(b);
        return list;
    }
    test_support::FreshDos dos;
};

TEST_F(DosProcessTest, AnEndedProgramLeavesNothingBehind)
{
    const dos::ExitStatus status = run(kAllocate, "/X A:\\");
    EXPECT_EQ(status.code, 3);
    EXPECT_EQ(status.kind, dos::ExitKind::normal);
    EXPECT_EQ(tailSeen, "/X A:\\");
    EXPECT_TRUE(used().empty());
    dos::Registers r;
    r.ax = 0x4D00;
    Dos(r);
    EXPECT_EQ(r.ax, 0x0003);
    EXPECT_EQ(run(kNothing).code, 0);   // falling off the end is exit code 0
}

TEST_F(DosProcessTest, AResidentRoutineChainsThroughTheVectorItSaved)
{
    int below = 0;
    dos::InterruptHook machine(0x2F, [&below](dos::Registers&) {
        ++below;
        return false;
    });
    keep = 0x40;
    dos::ExitStatus status = run(kResident);
    EXPECT_EQ(status.kind, dos::ExitKind::resident);
    EXPECT_EQ(status.code, 7);
    EXPECT_EQ(status.keptParagraphs, 0x40);
    ASSERT_EQ(used().size(), 2u);   // the environment stays with the program that kept it
    EXPECT_EQ(used()[1].paragraphs, 0x40);

    // A second copy saves the first one's routine and hooks over it.
    keep = 0xFFFF;   // more than there is: the block is kept as it is
    status = run(kResident);
    EXPECT_GT(status.keptParagraphs, 0x40);
    routineCalls = 0;
    dos::Registers r;
    r.ax = 0xC500;
    EXPECT_TRUE(dos::interrupts().issue(0x2F, r));
    EXPECT_EQ(r.bx, 0xBEEF);
    EXPECT_EQ(routineCalls, 1);
    EXPECT_EQ(below, 0);
    r = {};
    r.ax = 0xC600;
    EXPECT_FALSE(dos::interrupts().issue(0x2F, r));   // through both copies to the machine's own
    EXPECT_EQ(routineCalls, 3);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(r.ax, 0xC600);
}

TEST_F(DosProcessTest, RefusesWhatCannotBeStarted)
{
    dos::ExitStatus status;
    std::string error;
    EXPECT_FALSE(dos.kernel().run(kNothing, std::string(127, 'x'), status, error));
    EXPECT_EQ(error, "command line too long");
    uint16_t largest = 0;
    while (dos.kernel().memory().allocate(dos.kernel().memory().largestFree(), 8, largest) != 0) {
    }
    EXPECT_FALSE(dos.kernel().run(kNothing, "", status, error));
    EXPECT_EQ(error, "not enough memory");
}

TEST_F(DosProcessTest, AFreshDosPointsEveryVectorAtTheMachine)
{
    EXPECT_EQ(dos.kernel().vector(0x2F), dos::machineHandler(0x2F));
    dos::Registers r;
    r.ax = 0x3521;
    Dos(r);
    EXPECT_EQ(dos::makeRealMode(r.es, r.bx), dos::machineHandler(0x21));
    r = {};
    r.ax = 0x1686;   // the DPMI host still answers below DOS
    EXPECT_TRUE(dos::interrupts().issue(0x2F, r));
}

}  // namespace
