#include "aspihost.h"

#include <gtest/gtest.h>

#include "aspi.h"
#include "platform/scsibus/bus.h"
#include "support/sim_pc.h"

namespace {

struct Expected {
    uint8_t number;
    uint8_t id;
    const char* adapterName;
    const char* managerName;
    bool valid;
};

void expectAdapter(const AspiHostAdapter& adapter, const Expected& e)
{
    char name[17];
    EXPECT_EQ(adapter.getHostAdapterNumber(), e.number);
    EXPECT_EQ(adapter.getScsiId(), e.id);
    EXPECT_STREQ(adapter.getHostAdapterName(name), e.adapterName);
    EXPECT_STREQ(adapter.getScsiManagerName(name), e.managerName);
    EXPECT_EQ(adapter.isValid(), e.valid);
}

TEST(HostAdapters, DescribeEveryAdapterTheManagerServes)
{
    test_support::SimPc pc;
    expectAdapter(AspiHostAdapter(), {0, 7, "RV-TEST", "Test ASPI", true});
    expectAdapter(AspiHostAdapter(1), {1, 7, "SECOND BUS", "Test ASPI", true});
    EXPECT_EQ(AspiHostAdapter(1).getNumberOfHostAdapters(), 2);
    // The shared manager lived only for the inquiries.
    EXPECT_EQ(AspiManager::_refCount, 0);
    EXPECT_EQ(AspiManager::_scsiMgr, nullptr);
}

// An adapter the manager does not know becomes the number after the last one and is invalid.
TEST(HostAdapters, AnUnknownAdapterBecomesCountPlusOne)
{
    test_support::SimPc pc;
    const AspiHostAdapter adapter(5);
    expectAdapter(adapter, {3, 0, "", "", false});
    EXPECT_EQ(adapter.getNumberOfHostAdapters(), 2);
    const AspiHostAdapter copy = adapter;
    expectAdapter(copy, {3, 0, "", "", false});

    // The inquiry fails the same way when the access DLL refuses it. A manager held here has
    // already counted the adapters, so the refusal meets the adapter's own inquiry.
    const AspiManager held;
    scsibus::bus().faults().refuseNextCall(0x0101);
    expectAdapter(AspiHostAdapter(0), {3, 0, "", "", false});
}

TEST(HostAdapters, WithoutAnAspiManagerNoAdapterIsValid)
{
    test_support::SimPc pc("[Drives]\nC = drive_c\n", {});
    const AspiHostAdapter adapter(0);
    expectAdapter(adapter, {1, 0, "", "", false});
    EXPECT_EQ(adapter.getNumberOfHostAdapters(), 0);
}

TEST(HostAdapters, SixteenCharacterNamesKeepTheirTerminator)
{
    test_support::SimPc pc("[ASPI]\nManager = ASPIDRIVER-16CHR\n\n[Adapter 0]\nName = RV-ADAPTER 16 CH\nScsiId = 6\n",
                           {});
    expectAdapter(AspiHostAdapter(0), {0, 6, "RV-ADAPTER 16 CH", "ASPIDRIVER-16CHR", true});
}

}  // namespace
