/*
 * Checks SCSI request blocks byte by byte: where their fields lie, which code validate() gives for
 * a damaged block, and how a finished block reaches its owner's callback. The tests build a block
 * from a command block, an optional data buffer and a sense buffer, then read or overwrite raw
 * offsets. Validation tables run through expectCodes, which builds a fresh block for each row. The
 * callback tests share two globals, which are cleared before a post routine is called so that a
 * missing call shows. A block built for posting must have its status byte 1 changed before it is
 * destroyed, or its destructor may stop the program.
 */
#include "aspisrb.h"

#include "platform/dos/arena.h"
#include "platform/dos/far_pointers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The allocation length of 36 in byte 4 equals the length of ScsiInquiryData, so the block and its
// data buffer agree.
ScsiCdb inquiryCdb()
{
    ScsiCdb cdb(6);
    cdb.setByte(0, 0x12);
    cdb.setByte(4, 36);
    return cdb;
}

// Written by recordCompletion and compared by address, so a test can tell which block was handed
// to the callback, not merely that one was.
AspiIoSrb* lastCompleted = nullptr;
void recordCompletion(AspiIoSrb* srb)
{
    lastCompleted = srb;
}

TEST(AspiIoSrb, LayoutOfAnExecuteBlock)
{
    const ScsiCdb cdb = inquiryCdb();
    ScsiInquiryData data;
    data.setByte(0, 0x99);
    ScsiSenseData sense;
    AspiIoSrb srb(1, 0x08, 3, 2, cdb, data, sense, nullptr);

    // 96 is 64 header bytes, 6 command bytes and 18 sense bytes, which end at 88, followed by two
    // dwords at 88 and 92.
    EXPECT_EQ(srb.getLength(), 96u);
    EXPECT_EQ(srb.validate(), 0);
    EXPECT_EQ(srb.getByte(0), 2);
    EXPECT_EQ(srb.getByte(2), 1);
    EXPECT_EQ(srb.getByte(3), 0x08);
    EXPECT_EQ(srb.getByte(8), 3);
    EXPECT_EQ(srb.getByte(9), 2);
    // The data length at 10 and the data address at 15 describe the block's own buffer; bytes 14
    // and 23 hold the sense and command lengths, from which the later offsets follow.
    EXPECT_EQ(srb.getDwordI(10), 36u);
    EXPECT_EQ(srb.getByte(14), 18);
    EXPECT_EQ(srb.getByte(23), 6);
    // The command block starts at 64, so its byte 4, the allocation length, shows up at 68.
    EXPECT_EQ(srb.getByte(64), 0x12);
    EXPECT_EQ(srb.getByte(68), 36);
    EXPECT_EQ(srb.getDwordI(26), 0u) << "no post routine when not posting";

    // The block carries a copy of the data buffer, not the caller's.
    ScsiData& copy = srb.getDataBlock();
    EXPECT_NE(copy.getRealModeAddress(), data.getRealModeAddress());
    EXPECT_EQ(srb.getDwordI(15), copy.getRealModeAddress());
    EXPECT_EQ(copy.getByte(0), 0x99);

    // The block stores a handle to its own C++ object right behind the sense area. A post routine
    // receives just the address of the raw bytes, and this handle is its way back to the object.
    EXPECT_EQ(srb.getDwordI(88), dos::farPointers().handleOf(static_cast<void*>(&srb)));
    EXPECT_EQ(dos::farPointers().object(srb.getDwordI(88)), &srb);
    EXPECT_EQ(srb.getDwordI(92), 0u);
}

TEST(AspiIoSrb, BlockWithoutDataAndTheDefaultBlock)
{
    const ScsiCdb cdb(6);
    ScsiSenseData sense;
    // Flags 0x18 mean that no data moves, which is the setting that lets a block without a buffer
    // pass validation; length and address then both stay 0.
    AspiIoSrb noData(0, 0x18, 0, 0, cdb, sense, nullptr);
    EXPECT_EQ(noData.validate(), 0);
    EXPECT_EQ(noData.getDwordI(10), 0u);
    EXPECT_EQ(noData.getDwordI(15), 0u);

    AspiIoSrb empty;
    // The default block reserves 12 command bytes instead of 6, so it is 64 + 12 + 18 + 8 = 102
    // bytes long and its handle moves from 88 to 94.
    EXPECT_EQ(empty.getLength(), 102u);
    EXPECT_EQ(empty.getByte(0), 2);
    EXPECT_EQ(empty.getByte(14), 18);
    EXPECT_EQ(empty.getByte(23), 12);
    EXPECT_EQ(empty.getDwordI(94), dos::farPointers().handleOf(static_cast<void*>(&empty)));
}

TEST(AspiIoSrb, PostedBlockCallsItsOwnerBack)
{
    const ScsiCdb cdb = inquiryCdb();
    ScsiInquiryData data;
    ScsiSenseData sense;
    AspiIoSrb srb(0, 0x09, 0, 0, cdb, data, sense, recordCompletion);
    EXPECT_EQ(srb.validate(), 0);
    const uint32_t handle = srb.getDwordI(26);
    // The block does not carry recordCompletion itself. It carries a handle to the static routine,
    // which finds the object and then calls the function given to the constructor.
    EXPECT_EQ(dos::farPointers().routine(handle), &AspiIoSrb::aspiIoPostRoutine);
    lastCompleted = nullptr;
    // The routine is entered with the address of the raw bytes, not of the object, so the lookup
    // through the stored handle is exercised too.
    dos::farPointers().routine(handle)(srb.getDataPointer());
    EXPECT_EQ(lastCompleted, &srb);

    lastCompleted = nullptr;
    AspiIoSrb copy(srb);
    // The copy has its own handle at 88. Overwriting it with srb's makes the lookup end at an
    // object whose bytes are not the ones passed in, and the routine must then call nobody.
    copy.setDwordI(88, srb.getDwordI(88));
    AspiIoSrb::aspiIoPostRoutine(copy.getDataPointer());
    EXPECT_EQ(lastCompleted, nullptr) << "a handle that names another block's owner is not followed";
    // Completed, as the manager would leave them: a posted block may only go then.
    srb.setByte(1, 1);
    copy.setByte(1, 1);
}

TEST(AspiIoSrb, CopiesHaveTheirOwnBuffers)
{
    const ScsiCdb cdb = inquiryCdb();
    ScsiInquiryData data;
    ScsiSenseData sense;
    AspiIoSrb srb(2, 0x08, 5, 0, cdb, data, sense, nullptr);
    // Changes the block's private buffer and not the caller's, so finding the 'T' in the copy
    // proves that the contents came from srb.
    srb.getDataBlock().setByte(8, 'T');

    AspiIoSrb copy(srb);
    EXPECT_NE(copy.getRealModeAddress(), srb.getRealModeAddress());
    EXPECT_EQ(copy.getByte(2), 2);
    EXPECT_EQ(copy.getByte(8), 5);
    // The address inside the block must be rewritten for the new buffer. A plain copy of the 96
    // bytes would leave it pointing into srb's buffer, which goes away with srb.
    EXPECT_EQ(copy.getDwordI(15), copy.getDataBlock().getRealModeAddress());
    EXPECT_NE(copy.getDwordI(15), srb.getDwordI(15));
    EXPECT_EQ(copy.getDataBlock().getByte(8), 'T');
    EXPECT_EQ(copy.getDwordI(88), dos::farPointers().handleOf(static_cast<void*>(&copy)));
    EXPECT_EQ(copy.validate(), 0);

    AspiIoSrb assigned;
    // The target starts with 102 bytes and 12 command bytes, so assignment has to change its size
    // as well as its contents, and its own handle must move from 94 to 88.
    assigned = srb;
    EXPECT_EQ(assigned.getLength(), 96u);
    EXPECT_EQ(assigned.getDwordI(15), assigned.getDataBlock().getRealModeAddress());
    EXPECT_EQ(assigned.getDwordI(88), dos::farPointers().handleOf(static_cast<void*>(&assigned)));
    EXPECT_EQ(assigned.validate(), 0);
}

TEST(AspiIoSrb, SenseDataComesFromBehindTheCommandBlock)
{
    const ScsiCdb cdb = inquiryCdb();
    ScsiSenseData sense;
    AspiIoSrb srb(0, 0x18, 0, 0, cdb, sense, nullptr);
    // Bytes 1, 24 and 25 hold the request, host adapter and target status. They lie outside the
    // sense area, yet getSenseData() must hand them over together with the sense bytes.
    srb.setByte(1, 4);
    srb.setByte(24, 0x11);
    srb.setByte(25, 2);
    // With a 6-byte command the 18 sense bytes run from 70 to 87, so the writes to 70 and 87 touch
    // the first and the last of them.
    srb.setByte(70, 0x70);
    srb.setByte(72, 5);
    srb.setByte(87, 0xEE);
    const ScsiSenseData& got = srb.getSenseData();
    EXPECT_EQ(got.getByte(0), 0x70);
    EXPECT_EQ(got.getByte(2), 5);
    EXPECT_EQ(got.getByte(17), 0xEE);
    EXPECT_EQ(got.getSrbStatus(), 4);
    EXPECT_EQ(got.getHostAdapterStatus(), 0x11);
    EXPECT_EQ(got.getTargetStatus(), 2);
}

TEST(AspiIoSrb, ReplacingCommandBlockAndData)
{
    const ScsiCdb cdb = inquiryCdb();
    ScsiSenseData sense;
    ScsiInquiryData data;
    AspiIoSrb srb(0, 0x08, 0, 0, cdb, data, sense, nullptr);

    ScsiCdb longer(10);
    longer.setByte(0, 0x28);
    // The sense area begins right after the 6 command bytes. Ten bytes written at 64 would run up
    // to 73 and overwrite sense bytes 70 to 73, so the call leaves the block as it was.
    srb.setCdb(longer);
    EXPECT_EQ(srb.getByte(64), 0x12) << "a block of another length is not taken";
    EXPECT_EQ(srb.getCdb().getLength(), 6u);
    ScsiCdb same(6);
    same.setByte(0, 0x03);
    srb.setCdb(same);
    EXPECT_EQ(srb.getByte(64), 0x03);
    EXPECT_EQ(srb.getCdb().getByte(0), 0x03);

    ScsiData bigger(512, eConventionalMemory);
    // Length and address follow the new buffer while the flags stay as they were, so the transfer
    // direction chosen at construction still applies.
    srb.setDataBlock(bigger);
    EXPECT_EQ(srb.getDwordI(10), 512u);
    EXPECT_EQ(srb.getDwordI(15), srb.getDataBlock().getRealModeAddress());
    EXPECT_EQ(srb.getByte(3), 0x08);
    EXPECT_EQ(srb.validate(), 0);
}

// One damaged block: what is changed after construction and the code validate() must then give,
// with 0 for a valid block.
struct ValidationCase {
    const char* what;
    std::function<void(AspiSrbHeader&)> change;
    uint8_t code;
};

// Takes a factory and not a block because a change stays in the bytes; with a shared block, the
// faults of earlier rows would add up.
void expectCodes(const std::function<AspiSrbHeader*()>& make, const std::vector<ValidationCase>& cases)
{
    for (const ValidationCase& c : cases) {
        AspiSrbHeader* srb = make();
        c.change(*srb);
        EXPECT_EQ(srb->validate(), c.code) << c.what;
        EXPECT_EQ(srb->isValid(), c.code == 0) << c.what;
        // A posting block that still counts as in progress stops the program in its destructor,
        // and some rows switch the posting flag on, so the status is set before the delete.
        srb->setByte(1, 1);
        // The factory hands over ownership. The delete goes through the base type, so
        // AspiSrbHeader needs a virtual destructor.
        delete srb;
    }
}

auto set(uint32_t offset, uint8_t value)
{
    // Captures by value because the lambda runs long after the parameters of set() are gone.
    return [=](AspiSrbHeader& srb) { srb.setByte(offset, value); };
}

TEST(AspiIoSrb, EveryValidationCode)
{
    ScsiInquiryData data;
    ScsiSenseData sense;
    const ScsiCdb cdb = inquiryCdb();
    const auto withData = [&] { return new AspiIoSrb(0, 0x08, 0, 0, cdb, data, sense, nullptr); };
    // Rows with two faults fix the order of the checks, where a later one replaces the code of an
    // earlier one. Command 3 with target 8 gives 9 and not 5, target 9 with flags 0x0A gives 6,
    // and flags 0 with a data length of 1 gives 7. Moving a check in validate() changes these
    // answers.
    expectCodes(withData, {
        {"valid", [](AspiSrbHeader&) {}, 0},
        {"reserved flag bit", set(3, 0x0C), 6},
        {"command above 6", set(0, 7), 5},
        {"another command", set(0, 4), 5},
        {"target 8", set(8, 8), 9},
        {"LUN 8", set(9, 8), 10},
        {"target and LUN 8: the LUN comes last", [](AspiSrbHeader& s) { s.setByte(8, 8); s.setByte(9, 8); }, 10},
        {"posting without a routine", set(3, 0x09), 6},
        {"data but no direction", set(3, 0x00), 6},
        {"data but no transfer", set(3, 0x18), 6},
        {"linked", set(3, 0x0A), 6},
        {"data length", [](AspiSrbHeader& s) { s.setDwordI(10, 35); }, 7},
        {"sense length", set(14, 17), 7},
        {"CDB length", set(23, 10), 7},
        {"data address", [](AspiSrbHeader& s) { s.setDwordI(15, 0x12340000u); }, 7},
        {"link pointer", set(19, 1), 7},
        {"later check wins: target, then flags", [](AspiSrbHeader& s) { s.setByte(8, 9); s.setByte(3, 0x0A); }, 6},
        {"later check wins: command, then target", [](AspiSrbHeader& s) { s.setByte(0, 3); s.setByte(8, 8); }, 9},
        {"later check wins: flags, then data length", [](AspiSrbHeader& s) { s.setByte(3, 0x00); s.setDwordI(10, 1); }, 7},
    });

    // Direction flags and buffer must agree both ways: 0x08 asks for a transfer, so without a
    // buffer it is a flag fault, code 6, just like a buffer without a direction.
    const auto noData = [&] { return new AspiIoSrb(0, 0x08, 0, 0, cdb, sense, nullptr); };
    expectCodes(noData, {{"no data, direction in", [](AspiSrbHeader&) {}, 6}});

    // The posting flag is bit 0. A routine without it gives code 6, the same as the flag without a
    // routine in the table above.
    const auto postedWithoutFlag = [&] { return new AspiIoSrb(0, 0x08, 0, 0, cdb, data, sense, recordCompletion); };
    expectCodes(postedWithoutFlag, {{"routine but no posting flag", [](AspiSrbHeader&) {}, 6}});
}

TEST(AspiIoSrb, MissingBuffersAreBufferFaults)
{
    ScsiInquiryData data;
    ScsiSenseData sense;
    const ScsiCdb cdb = inquiryCdb();
    // Must come after data and sense are built, or one of them would take the failure meant for
    // the block.
    dos::arena().failNextAllocations(1);
    AspiIoSrb unallocated(0, 0x08, 0, 0, cdb, data, sense, nullptr);
    EXPECT_EQ(unallocated.validate(), 2);
    // Byte 0 would read 2 in an allocated block. Reading 0 shows that the block's own bytes are
    // missing and that such a read is still answered.
    EXPECT_EQ(unallocated.getByte(0), 0);

    // A view past the end of conventional memory has no bytes: the manager must not get address 0.
    const ScsiData beyond(64, 0xFFFF0000u, 0);
    // The single failure was used up by the block before, so code 2 comes from the data buffer
    // here.
    AspiIoSrb srb(0, 0x08, 0, 0, cdb, beyond, sense, nullptr);
    EXPECT_EQ(srb.validate(), 2);
}

TEST(AspiResetDeviceSrb, LayoutAndValidation)
{
    AspiResetDeviceSrb srb(1, 4, 0, 0, nullptr);
    // A reset has no command or sense area, so the owner handle follows the 64-byte header
    // directly and the block ends at 72.
    EXPECT_EQ(srb.getLength(), 72u);
    EXPECT_EQ(srb.getByte(0), 4);
    EXPECT_EQ(srb.getByte(2), 1);
    EXPECT_EQ(srb.getByte(8), 4);
    EXPECT_EQ(srb.getDwordI(64), dos::farPointers().handleOf(static_cast<void*>(&srb)));
    EXPECT_EQ(srb.validate(), 0);

    // A reset moves no data, so direction bit 0x08, which an execute block needs for its data, is
    // a flag fault here.
    expectCodes([] { return new AspiResetDeviceSrb(0, 0, 0, 0, nullptr); }, {
        {"command", set(0, 2), 5},
        {"LUN 8", set(9, 8), 10},
        {"target 8", set(8, 8), 9},
        {"target and LUN 8: the LUN wins", [](AspiSrbHeader& s) { s.setByte(8, 8); s.setByte(9, 8); }, 10},
        {"posting flag without routine", set(3, 0x01), 6},
        {"direction", set(3, 0x08), 6},
        {"linked", set(3, 0x02), 6},
        {"reserved flag bit", set(3, 0x20), 6},
    });
}

// Has the base type because the reset callback is handed an AspiSrbHeader, unlike the callback of
// an execute block.
AspiSrbHeader* lastReset = nullptr;
void recordReset(AspiSrbHeader* srb)
{
    lastReset = srb;
}

TEST(AspiResetDeviceSrb, PostedResetCallsItsOwnerBack)
{
    AspiResetDeviceSrb srb(0, 1, 0, 0x01, recordReset);
    EXPECT_EQ(srb.validate(), 0);
    EXPECT_EQ(dos::farPointers().routine(srb.getDwordI(26)), &AspiResetDeviceSrb::aspiResetDevicePostRoutine);
    lastReset = nullptr;
    AspiResetDeviceSrb::aspiResetDevicePostRoutine(srb.getDataPointer());
    EXPECT_EQ(lastReset, &srb);
    // The post routine leaves the status as it was. Without this line the block would still count
    // as in progress and its destructor would stop the test.
    srb.setByte(1, 1);
}

TEST(AspiResetDeviceSrbDeathTest, MisuseStopsTheProgram)
{
    // A reset block checks in its constructor that flag and routine come together, where an
    // execute block reports the mismatch as code 6 from validate(). The expected text is a regular
    // expression, hence the escaped parentheses and bars, and it includes the file name and line
    // of the assertion.
    EXPECT_DEATH(AspiResetDeviceSrb(0, 0, 0, 0x00, recordReset),
                 "Assertion failed: posting\\(\\) \\|\\| notPosting\\(\\), file aspisrb4, line 115");
    EXPECT_DEATH(AspiResetDeviceSrb(0, 0, 0, 0x01, nullptr), "line 115");
    // The constructor accepts this pair; it is the end of the braces that destroys the block while
    // in progress and triggers the second assertion.
    EXPECT_DEATH({ AspiResetDeviceSrb pending(0, 0, 0, 0x01, recordReset); },
                 "Assertion failed: getCommandStatus\\(\\) != eAspiInProgress, file aspisrb4, line 124");
}

TEST(AspiGetDiskInformationSrb, LayoutAndValidation)
{
    AspiGetDiskInformationSrb srb(1, 2, 3);
    EXPECT_EQ(srb.getLength(), 24u);
    EXPECT_EQ(srb.getByte(0), 6);
    EXPECT_EQ(srb.getByte(2), 1);
    EXPECT_EQ(srb.getByte(3), 0);
    EXPECT_EQ(srb.getByte(8), 2);
    EXPECT_EQ(srb.getByte(9), 3);
    // The order differs from "last check wins" for flags: a bad flag byte gives 6 even with a
    // wrong command, whereas a wrong command gives way to LUN 8 and yields 10.
    expectCodes([] { return new AspiGetDiskInformationSrb(0, 0, 0); }, {
        {"valid", [](AspiSrbHeader&) {}, 0},
        {"flags", set(3, 0x08), 6},
        {"flags and command: flags first", [](AspiSrbHeader& s) { s.setByte(3, 0x08); s.setByte(0, 2); }, 6},
        {"command", set(0, 2), 5},
        {"LUN 8", set(9, 8), 10},
        {"target 8", set(8, 8), 9},
        {"target and LUN 8", [](AspiSrbHeader& s) { s.setByte(8, 8); s.setByte(9, 8); }, 10},
        {"LUN 8 after a wrong command", [](AspiSrbHeader& s) { s.setByte(0, 5); s.setByte(9, 8); }, 10},
    });
}

TEST(AspiHostInquirySrb, ValidationAndFields)
{
    AspiHostInquirySrb srb(3);
    EXPECT_EQ(srb.getLength(), 58u);
    EXPECT_EQ(srb.getByte(2), 3);
    expectCodes([] { return new AspiHostInquirySrb(0); }, {
        {"valid", [](AspiSrbHeader&) {}, 0},
        {"posting", set(3, 0x01), 6},
        {"reserved flag bit", set(3, 0x04), 6},
        {"command", set(0, 1), 5},
        {"command above 6", set(0, 9), 5},
        {"flags and command: flags first", [](AspiSrbHeader& s) { s.setByte(3, 0x10); s.setByte(0, 2); }, 6},
    });

    // One character longer than the 16-byte field, so the loop drops the final F and the name
    // fills its field without a terminator. The getter has to add one, which is why the buffer
    // holds 17.
    const char* manager = "ASPIDRIVER ABCDEF";
    const char* adapter = "RV-2000 adapter!";
    for (uint32_t i = 0; i < 16; ++i) {
        srb.setByte(10 + i, static_cast<uint8_t>(manager[i]));
        srb.setByte(26 + i, static_cast<uint8_t>(adapter[i]));
        srb.setByte(42 + i, static_cast<uint8_t>(0xA0 + i));
    }
    char name[17];
    EXPECT_STREQ(srb.getAspiManagerName(name), "ASPIDRIVER ABCDE");
    EXPECT_STREQ(srb.getHostAdapterName(name), "RV-2000 adapter!");
    // Both "ASPIDRIVER" and a name starting with "Tavik" are accepted; the edits below turn the
    // first into the second and then spoil its fifth letter.
    EXPECT_TRUE(srb.isTavikAspi());
    EXPECT_TRUE(srb.isTavikHost());
    uint8_t unique[16];
    srb.getHostUniqueParameters(unique);
    EXPECT_EQ(unique[0], 0xA0);
    EXPECT_EQ(unique[15], 0xAF);
    // Option 3 is read from unique byte 11, which is request byte 53 and holds 0xA0 + 11 = 0xAB.
    EXPECT_EQ(srb.getOption(3), 0xAB);

    srb.setByte(10, 'T');
    srb.setByte(11, 'a');
    srb.setByte(12, 'v');
    srb.setByte(13, 'i');
    srb.setByte(14, 'k');
    EXPECT_TRUE(srb.isTavikAspi());
    srb.setByte(14, 'x');
    EXPECT_FALSE(srb.isTavikAspi());
    srb.setByte(27, 'X');
    EXPECT_FALSE(srb.isTavikHost());

    srb.setByte(43, 0xC8);
    // Byte 43 gives the upper bits of the address: 0xC8 shifted left by 12 is 0xC8000.
    EXPECT_EQ(srb.getBiosBaseAddress(), 0xC8000u);
    // The upper four bits of byte 46 choose the port and the lower four do not count, so 0x23
    // gives 230 and 0x4F gives 130. The values 6 and 15 name no port and give 0.
    const struct {
        uint8_t byte46;
        uint16_t port;
    } ports[] = {{0x03, 330}, {0x10, 334}, {0x23, 230}, {0x35, 234}, {0x4F, 130}, {0x50, 134}, {0x60, 0}, {0xF0, 0}};
    for (const auto& p : ports) {
        srb.setByte(46, p.byte46);
        EXPECT_EQ(srb.getPortAddress(), p.port) << int(p.byte46);
    }
}

}  // namespace
