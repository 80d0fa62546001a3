/*
 * Checks how interrupts travel through stacked hooks and how DPMI calls reach them. A hook returns
 * true to answer, or false to pass the registers to the hook below; issue() reports whether one
 * answered. Simulated real-mode interrupts copy a byte structure into registers, run the same
 * hooks and copy the results back. The vectors are shared by the process, so the fixture resets
 * them before and after each test.
 */
#include "platform/dos/dpmi_host.h"
#include "platform/dos/dpmi_memory.h"
#include "platform/dos/interrupts.h"

#include <gtest/gtest.h>

namespace {

class Interrupts : public testing::Test {
protected:
    void SetUp() override { dos::resetInterrupts(); }
    void TearDown() override { dos::resetInterrupts(); }
};

TEST_F(Interrupts, NewestHookAnswersFirstAndPassesOnWhatItDoesNotKnow)
{
    dos::InterruptHook older(0x2F, [](dos::Registers& r) {
        if (r.ax != 0x1500)
            return false;
        r.bx = 1;
        return true;
    });
    // Hooked later, so it sees 0x1500 first; AH is 0x15 there, and the request falls through to
    // `older`.
    dos::InterruptHook marker(0x2F, [](dos::Registers& r) {
        if (r.ah() != 0xC5)
            return false;
        r.setAl(0xFF);
        return true;
    });

    dos::Registers drives;
    drives.ax = 0x1500;
    EXPECT_TRUE(dos::interrupts().issue(0x2F, drives));
    EXPECT_EQ(drives.bx, 1);

    dos::Registers check;
    check.ax = 0xC500;
    EXPECT_TRUE(dos::interrupts().issue(0x2F, check));
    EXPECT_EQ(check.ax, 0xC5FF);

    dos::Registers other;
    other.ax = 0x1234;
    EXPECT_FALSE(dos::interrupts().issue(0x2F, other));
    EXPECT_EQ(other.ax, 0x1234);
    EXPECT_FALSE(dos::interrupts().issue(0x21, drives));
}

TEST_F(Interrupts, HookEndsWithItsOwner)
{
    {
        // The comma expression sets carry and then returns true. The inner scope ends the hook's
        // life, which unhooks it.
        dos::InterruptHook hook(0x21, [](dos::Registers& r) { return r.setCarry(true), true; });
        dos::Registers r;
        EXPECT_TRUE(dos::interrupts().issue(0x21, r));
        EXPECT_TRUE(r.carry());
    }
    dos::Registers r;
    EXPECT_FALSE(dos::interrupts().issue(0x21, r));
}

TEST_F(Interrupts, HandlerMayUnhookItselfWhileAnswering)
{
    dos::InterruptVectors::HookId id = 0;
    int calls = 0;
    // The id is captured by reference, since hook() returns it only after the handler has been
    // made.
    id = dos::interrupts().hook(0x2F, [&](dos::Registers&) {
        ++calls;
        dos::interrupts().unhook(id);
        return false;
    });
    dos::Registers r;
    EXPECT_FALSE(dos::interrupts().issue(0x2F, r));
    EXPECT_FALSE(dos::interrupts().issue(0x2F, r));
    EXPECT_EQ(calls, 1);
}

TEST_F(Interrupts, SimulatedRealModeInterruptCarriesLowWordsAndCarry)
{
    dos::InterruptHook hook(0x2F, [](dos::Registers& r) {
        if (r.ax != 0x150B)
            return false;
        r.ax = r.cx == 3 ? 0x5AD4 : 0;
        r.bx = 0xADAD;
        r.es = static_cast<uint16_t>(r.es + 1);
        r.setCarry(true);
        return true;
    });
    uint8_t s[dos::realmode::kStructureSize] = {};
    s[dos::realmode::kEax] = 0x0B;
    s[dos::realmode::kEax + 1] = 0x15;
    // Registers are 16 bits wide here, so only the low half of EAX may be written back.
    s[dos::realmode::kEax + 2] = 0x77;   // high word is left as it was
    s[dos::realmode::kEcx] = 3;
    s[dos::realmode::kEs] = 0x40;
    EXPECT_TRUE(dos::simulateRealModeInterrupt(0x2F, s));
    EXPECT_EQ(s[dos::realmode::kEax] | s[dos::realmode::kEax + 1] << 8, 0x5AD4);
    EXPECT_EQ(s[dos::realmode::kEax + 2], 0x77);
    EXPECT_EQ(s[dos::realmode::kEbx] | s[dos::realmode::kEbx + 1] << 8, 0xADAD);
    EXPECT_EQ(s[dos::realmode::kEs], 0x41);
    // Carry is bit 0 of the flags word.
    EXPECT_EQ(s[dos::realmode::kFlags] & 1, 1);
}

}  // namespace

namespace {

TEST_F(Interrupts, DpmiHostSimulatesARealModeInterruptFromASelectorsStructure)
{
    dos::InterruptHook hook(0x2F, [](dos::Registers& r) {
        if (r.ax != 0x1500)
            return false;
        r.bx = 2;
        return true;
    });
    uint32_t block = GlobalDosAlloc(dos::realmode::kStructureSize);
    ASSERT_NE(block, 0u);
    uint16_t selector = static_cast<uint16_t>(block);
    uint8_t* s = dos::hostPointer(selector, 0, dos::realmode::kStructureSize);
    s[dos::realmode::kEax] = 0x00;
    s[dos::realmode::kEax + 1] = 0x15;

    dos::Registers call;
    call.ax = 0x0300;
    // Function 0300h takes the interrupt to simulate in BL and the structure's selector in ES.
    call.bx = 0x002F;
    call.es = selector;
    EXPECT_TRUE(dos::interrupts().issue(0x31, call));
    EXPECT_FALSE(call.carry());
    EXPECT_EQ(s[dos::realmode::kEbx], 2);

    call.ax = 0x0300;
    // The null selector leads to no structure. The host still answers the call, so failure shows
    // in carry and AX, not in the return value.
    call.es = 0;
    EXPECT_TRUE(dos::interrupts().issue(0x31, call));
    EXPECT_TRUE(call.carry());
    EXPECT_EQ(call.ax, dos::kDpmiInvalidValue);
    GlobalDosFree(selector);

    dos::Registers version;
    version.ax = 0x0400;
    dos::interrupts().issue(0x31, version);
    EXPECT_EQ(version.ax, dos::kDpmiVersion);
    // Bit 0 would announce a 32-bit host.
    EXPECT_EQ(version.bx & 1, 0);

    dos::Registers mode;
    // The test's own hook passes this on to the DPMI host below; AX = 0 means protected mode.
    mode.ax = 0x1686;
    EXPECT_TRUE(dos::interrupts().issue(0x2F, mode));
    EXPECT_EQ(mode.ax, 0);
}

}  // namespace
