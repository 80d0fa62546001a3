// Posted SRBs: accepted at once, completed only by the pump, each through its post routine.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/far_pointers.h"
#include "platform/scsibus/aspi_manager.h"
#include "platform/scsibus/bus.h"
#include "raw_srb.h"

namespace {

using scsibus_test::kInquiry;
using scsibus_test::RawSrbs;

// A post routine is a plain function that receives only the SRB pointer, so what it sees goes into
// these file-wide vectors. They outlive a test, hence the clearing in SetUp.
std::vector<void*> completed;
std::vector<uint8_t> statusSeen;
uint32_t followUp = 0;

void recordCompletion(void* srb)
{
    completed.push_back(srb);
    // Byte 1 is the SRB status. Copying it here proves what it was when the routine ran, not
    // merely after the pump returned.
    statusSeen.push_back(static_cast<uint8_t*>(srb)[1]);
}

void postAnother(void* srb)
{
    recordCompletion(srb);
    // Runs inside the pump, so this call enters the manager again while it is still completing the
    // first request. followUp must hold an SRB before the pump starts.
    EXPECT_EQ(scsibus::callAspi(followUp), 0);
}

class Posted : public ::testing::Test {
protected:
    void SetUp() override
    {
        completed.clear();
        statusSeen.clear();
    }

    uint32_t posted(uint8_t target, dos::FarRoutine routine)
    {
        // Flags 09h are the post bit 01h plus 08h for data towards the host.
        const uint32_t srb = srbs.execute(0, target, 0, 0x09, kInquiry, 36);
        // The routine's handle fills the four bytes at offset 26, so 30 bytes of the SRB are asked
        // for.
        RawSrbs::putDword(srbs.bytes(srb, 30) + 26, dos::farPointers().handleOf(routine));
        return srb;
    }

    test_support::SimPc pc;
    RawSrbs srbs{pc};
};

TEST_F(Posted, APostedRequestCompletesOnlyThroughThePump)
{
    const uint32_t srb = posted(0, recordCompletion);
    ASSERT_EQ(scsibus::callAspi(srb), 0);
    EXPECT_EQ(srbs.status(srb), 0);
    // Byte 4 of INQUIRY data is the additional length. It is still 0 here because the target has
    // not run; afterwards it is 31, the bytes that follow the first five of 36.
    EXPECT_EQ(srbs.data(srb)[4], 0);
    EXPECT_TRUE(completed.empty());
    // An SRB still waiting may not be handed in again; the refusal is the return value, and the
    // pump below still completes just one request.
    EXPECT_EQ(scsibus::callAspi(srb), scsibus::kRefusedPending);

    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    EXPECT_EQ(srbs.status(srb), 1);
    EXPECT_EQ(srbs.data(srb)[4], 31);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], srbs.bytes(srb));
    EXPECT_EQ(statusSeen[0], 1);
    EXPECT_EQ(scsibus::pumpPostedRequests(), 0u);
}

TEST_F(Posted, FailuresAndResetsArePostedToo)
{
    const uint32_t absent = posted(5, recordCompletion);
    const uint32_t reset = srbs.addressed(4, 0, 3, 0, 0x01);
    RawSrbs::putDword(srbs.bytes(reset, 30) + 26, dos::farPointers().handleOf(recordCompletion));
    const uint32_t unsupported = srbs.execute(0, 3, 0, 0x19, {0xFF, 0, 0, 0, 0, 0}, 0);
    RawSrbs::putDword(srbs.bytes(unsupported, 30) + 26, dos::farPointers().handleOf(recordCompletion));
    for (uint32_t srb : {absent, reset, unsupported}) {
        ASSERT_EQ(scsibus::callAspi(srb), 0);
        EXPECT_EQ(srbs.status(srb), 0);
    }
    EXPECT_EQ(scsibus::pumpPostedRequests(), 3u);
    // Completions come in the order of the calls: no unit at id 5, a good reset, then a command
    // that ended in error.
    EXPECT_EQ(statusSeen, (std::vector<uint8_t>{0x82, 0x01, 0x04}));
    // The reset came first, so the unit attention was the answer.
    EXPECT_EQ(srbs.sense(unsupported)[2], 0x06);
}

TEST_F(Posted, RequestsPostedByAPostRoutineWaitForTheNextPump)
{
    followUp = posted(3, recordCompletion);
    const uint32_t first = posted(0, postAnother);
    ASSERT_EQ(scsibus::callAspi(first), 0);
    // Returns 1 and not 2: the request accepted during this pump is left pending.
    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    EXPECT_EQ(srbs.status(followUp), 0);
    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    EXPECT_EQ(srbs.status(followUp), 1);
    EXPECT_EQ(completed.size(), 2u);
}

TEST_F(Posted, AHostInquiryIsNeverPosted)
{
    const uint32_t srb = srbs.hostInquiry(0);
    srbs.bytes(srb)[3] = 0x01;
    ASSERT_EQ(scsibus::callAspi(srb), 0);
    // The post bit makes a host inquiry malformed. The status is set within the call and nothing
    // is queued.
    EXPECT_EQ(srbs.status(srb), 0x80);
    EXPECT_EQ(scsibus::pumpPostedRequests(), 0u);
}

}  // namespace
