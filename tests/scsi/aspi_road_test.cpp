/*
 * Sends SCSI requests through the shared ASPI manager to a simulated bus and checks what comes
 * back in the request block. A simulated PC has to exist before the first AspiManager handle, and
 * a handle must be alive while requests go through the static _scsiMgr. The gate's call counter
 * tells a block stopped before the bus from one that was sent and refused. Posted requests stay
 * queued until a pump or a poll runs their completion, which leaves its findings in globals that
 * the tests clear beforehand.
 */
#include "aspi.h"

#include "platform/dlls/busgate/busgate.h"
#include "platform/dos/far_pointers.h"
#include "platform/scsibus/aspi_manager.h"
#include "platform/scsibus/bus.h"
#include "support/sim_pc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds a six-byte INQUIRY: 0x12 is the operation code and byte 4 the allocation length. The
// default of 36 bytes just covers the vendor, product and revision fields.
ScsiCdb inquiryCdb(uint8_t length = 36)
{
    ScsiCdb cdb(6);
    cdb.setByte(0, 0x12);
    cdb.setByte(4, length);
    return cdb;
}

// Takes a fixed-width field with its padding. Nothing checks the bounds, so offset plus count must
// stay within the data.
std::string text(const ScsiData& data, uint32_t offset, uint32_t count)
{
    return std::string(reinterpret_cast<const char*>(data.getDataPointer()) + offset, count);
}

class Road : public ::testing::Test {
protected:
    test_support::SimPc pc;
};

TEST_F(Road, TheFirstHandleAsksForTheAdapterCount)
{
    // The counter is compared with its value at this point, so earlier calls do not matter.
    const unsigned calls = busgate::callAspiCount();
    auto* first = new AspiManager;
    EXPECT_EQ(AspiManager::ScsiManager::_aspiInstalled, 1);
    EXPECT_EQ(AspiManager::_numberOfHostAdapters, 2);
    EXPECT_EQ(busgate::callAspiCount(), calls + 1);
    ASSERT_NE(AspiManager::_scsiMgr, nullptr);
    // Kept to show that deleting the first handle neither frees nor replaces the manager while the
    // second still uses it.
    AspiManager::ScsiManager* shared = AspiManager::_scsiMgr;

    auto* second = new AspiManager;
    EXPECT_EQ(busgate::callAspiCount(), calls + 1) << "the second handle does not ask again";
    EXPECT_EQ(AspiManager::_refCount, 2);
    delete first;
    EXPECT_EQ(AspiManager::_scsiMgr, shared);
    delete second;
    EXPECT_EQ(AspiManager::_scsiMgr, nullptr);
    EXPECT_EQ(AspiManager::_refCount, 0);
}

TEST(RoadWithoutAspi, CallAspiIsNeverCalled)
{
    test_support::SimPc pc("[Drives]\nC = drive_c\n", {});
    const unsigned calls = busgate::callAspiCount();
    {
        // The inner block ends both handles before the final count, so their destruction is
        // covered as well.
        AspiManager first;
        AspiManager second;
        EXPECT_EQ(AspiManager::ScsiManager::_aspiInstalled, 0);
        EXPECT_EQ(AspiManager::_numberOfHostAdapters, 0);
    }
    EXPECT_EQ(busgate::callAspiCount(), calls);
}

TEST_F(Road, InvalidBlockIsNotSent)
{
    AspiManager manager;
    const unsigned calls = busgate::callAspiCount();
    ScsiInquiryData data;
    ScsiSenseData sense;
    // Differs from the valid disk inquiry further down only in the third argument, 8 instead of 0,
    // and that is enough to have the block refused.
    AspiIoSrb srb(0, 0x08, 8, 0, inquiryCdb(), data, sense, nullptr);
    // A marker value: if the manager touched the field before rejecting the block, 77 would be
    // gone.
    srb.setDpmiError(77);
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(srb), 0x80);
    EXPECT_EQ(busgate::callAspiCount(), calls);
    EXPECT_EQ(srb.getDpmiError(), 77) << "left untouched";
    EXPECT_EQ(srb.getCommandStatus(), 0);
}

TEST_F(Road, RefusedBlockGivesFourWithTheCode)
{
    AspiManager manager;
    ScsiInquiryData data;
    ScsiSenseData sense;
    AspiIoSrb srb(0, 0x08, 0, 0, inquiryCdb(), data, sense, nullptr);
    scsibus::bus().faults().refuseNextCall(0x1234);
    const unsigned calls = busgate::callAspiCount();
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(srb), 4);
    // Unlike an invalid block, this one did reach the gate. The bus turned it down there, so the
    // code arrives in the DPMI error while the command status stays 0.
    EXPECT_EQ(busgate::callAspiCount(), calls + 1);
    EXPECT_EQ(srb.getDpmiError(), 0x1234);
    EXPECT_EQ(srb.getCommandStatus(), 0);
}

TEST_F(Road, InquiryOfTheDisk)
{
    AspiManager manager;
    ScsiInquiryData data;
    ScsiSenseData sense;
    AspiIoSrb srb(0, 0x08, 0, 0, inquiryCdb(), data, sense, nullptr);
    // A leftover error that a successful request has to clear.
    srb.setDpmiError(5);
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(srb), 1);
    EXPECT_EQ(srb.getDpmiError(), 0);
    // Bytes 24 and 25 of an ASPI execute block are the host adapter status and the target status.
    EXPECT_EQ(srb.getByte(24), 0);
    EXPECT_EQ(srb.getByte(25), 0);

    ScsiInquiryData answer;
    answer = srb.getDataBlock();
    // The low five bits are the device type; the upper three are a qualifier and are masked out.
    EXPECT_EQ(answer.getByte(0) & 0x1F, 0) << "direct access";
    // The three calls share this buffer, so each text is compared before the next one overwrites
    // it. The longest needs 16 characters and a null.
    char buffer[29];
    EXPECT_STREQ(answer.getVendorId(buffer), "TAVIK   ");
    EXPECT_STREQ(answer.getProductId(buffer), "TEST DISK       ");
    EXPECT_STREQ(answer.getRevisionLevel(buffer), "2.10");
}

TEST_F(Road, UnsupportedCommandEndsWithIllegalRequest)
{
    AspiManager manager;
    ScsiCdb cdb(10);
    cdb.setByte(0, 0xEA);
    ScsiSenseData sense;
    AspiIoSrb srb(0, 0x18, 0, 0, cdb, sense, nullptr);
    const uint8_t status = AspiManager::_scsiMgr->aspiRequest(srb);
    // 1 would mean success and 0 still in progress, so the request must have ended with an error.
    EXPECT_NE(status, 1);
    EXPECT_NE(status, 0);
    EXPECT_EQ(srb.getByte(25), 0x02) << "check condition";
    const ScsiSenseData& got = srb.getSenseData();
    // The mask removes the valid bit. 0x70 marks current sense data in fixed format, and key 5 in
    // byte 2 is illegal request.
    EXPECT_EQ(got.getByte(0) & 0x7F, 0x70);
    EXPECT_EQ(got.getByte(2) & 0x0F, 5);
    // The sense object also carries both status values, so it can be judged without the block.
    EXPECT_EQ(got.getSrbStatus(), status);
    EXPECT_EQ(got.getTargetStatus(), 0x02);
}

TEST_F(Road, DiskInformationAndHostInquiry)
{
    AspiManager manager;
    AspiGetDiskInformationSrb disk(0, 0, 0);
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(disk), 1);
    EXPECT_EQ(disk.getByte(11), 0x80);

    // Adapters are numbered from 0, so 1 is the second of the two.
    AspiHostInquirySrb host(1);
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(host), 1);
    char name[17];
    EXPECT_STREQ(host.getHostAdapterName(name), "SECOND BUS");
    EXPECT_STREQ(host.getAspiManagerName(name), "Test ASPI");
}

struct Completion {
    AspiIoSrb* srb = nullptr;
    uint8_t status = 0;
    std::string product;
};
Completion completion;

// The post routine owns the block from here on.
void takeInquiry(AspiIoSrb* srb)
{
    // Only the address is kept. The block is deleted below, so the stored pointer may be compared
    // but not followed.
    completion.srb = srb;
    completion.status = srb->getCommandStatus();
    completion.product = text(srb->getDataBlock(), 16, 16);
    delete srb;
}

TEST_F(Road, PostedExecuteCompletesThroughThePump)
{
    AspiManager manager;
    ScsiInquiryData data;
    ScsiSenseData sense;
    // Flag 0x09 is the 0x08 of the plain inquiry plus the posting bit 0x01. The block must come
    // from the heap, because takeInquiry deletes it.
    auto* srb = new AspiIoSrb(0, 0x09, 0, 0, inquiryCdb(), data, sense, takeInquiry);
    completion = {};
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(*srb), 0);
    // The block holds the address of the manager's common post routine, not of takeInquiry, which
    // is reached through that dispatcher.
    EXPECT_EQ(dos::farPointers().routine(srb->getDwordI(26)), &AspiManager::ScsiManager::aspiPostRoutine);
    EXPECT_EQ(srb->getDpmiError(), 0);
    EXPECT_EQ(completion.srb, nullptr) << "not before the pump";

    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    EXPECT_EQ(completion.srb, srb);
    EXPECT_EQ(completion.status, 1);
    EXPECT_EQ(completion.product, "TEST DISK       ");
}

// Leaves the block alone, so it suits requests that live on the stack.
void noteInquiry(AspiIoSrb* srb)
{
    completion.srb = srb;
    completion.status = srb->getCommandStatus();
}

// A poll is where the manager's completions run while the program waits; with nothing queued
// no status could ever change, so it does not wait for one.
TEST_F(Road, APollCompletesAPostedRequestAndNeverWaitsForNothing)
{
    AspiManager manager;
    ScsiInquiryData data;
    ScsiSenseData sense;
    AspiIoSrb srb(0, 0x09, 0, 0, inquiryCdb(), data, sense, noteInquiry);
    completion = {};
    ASSERT_EQ(AspiManager::_scsiMgr->aspiRequest(srb), 0);
    // No pump is called here: the poll itself runs the completion and then returns the final
    // status.
    EXPECT_EQ(srb.aspiPoll(), 1);
    EXPECT_EQ(completion.srb, &srb);
    EXPECT_EQ(completion.status, 1);

    // An unsent block also has status 0, the value that means in progress, so a poll that simply
    // waited for a change would hang.
    AspiHostInquirySrb unsent(0);
    EXPECT_EQ(unsent.aspiPoll(), 0);
}

// The queued block's memory would be written by the manager after it went back to the arena.
TEST(RoadDeathTest, APostedRequestDeletedWhileQueuedStopsTheProgram)
{
    // The block is declared last and therefore destroyed first, while its request is still queued
    // because nothing pumped or polled.
    EXPECT_DEATH(
        {
            test_support::SimPc pc;
            AspiManager manager;
            ScsiInquiryData data;
            ScsiSenseData sense;
            AspiIoSrb srb(0, 0x09, 0, 0, inquiryCdb(), data, sense, noteInquiry);
            AspiManager::_scsiMgr->aspiRequest(srb);
        },
        "Assertion failed: getCommandStatus\\(\\) != eAspiInProgress, file aspisrb2");
}

AspiSrbHeader* resetDone = nullptr;
// A reset completes with the plain header type, so it cannot use the completion routines written
// for AspiIoSrb.
void takeReset(AspiSrbHeader* srb)
{
    resetDone = srb;
}

TEST_F(Road, PostedResetAndHostInquiry)
{
    AspiManager manager;
    AspiResetDeviceSrb reset(0, 0, 0, 0x01, takeReset);
    resetDone = nullptr;
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(reset), 0);
    EXPECT_EQ(dos::farPointers().routine(reset.getDwordI(26)), &AspiManager::ScsiManager::aspiPostRoutine);
    EXPECT_EQ(scsibus::pumpPostedRequests(), 1u);
    EXPECT_EQ(resetDone, &reset);
    EXPECT_EQ(reset.getCommandStatus(), 1);

    // A host inquiry cannot be posted: it is refused before anything is written into it.
    AspiHostInquirySrb host(0);
    // Sets the posting bit in the flags byte by hand.
    host.setByte(3, 0x01);
    EXPECT_EQ(AspiManager::_scsiMgr->aspiRequest(host), 0x80);
    // Still zero, so no post routine address was stored before the refusal.
    EXPECT_EQ(host.getDwordI(26), 0u);
    // Hands the block straight to the dispatcher, which must cope with a command that has no
    // completion to run.
    AspiManager::ScsiManager::aspiPostRoutine(host.getDataPointer());
    EXPECT_EQ(host.getCommandStatus(), 0) << "other commands are ignored by the dispatcher";
}

}  // namespace
