/*
 * Checks the bytes of SCSI command blocks as their constructors lay them out and as their setters
 * change them later. A table pairs a recipe for a command with its expected bytes; the remaining
 * tests look at setters that share a byte and must leave each other's bits alone. In the commands
 * with several lengths, the accessors compare the block length with the opcode before they act. On
 * a mismatch a getter returns 0 and a setter changes nothing.
 */
#include "scsicdb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const ScsiCdb& cdb)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < cdb.getLength(); ++i)
        bytes.push_back(cdb.getByte(i));
    return bytes;
}

// Holds a recipe and not a finished block, so the table can live for the whole run while the
// blocks come and go inside the test.
struct LayoutCase {
    std::string name;
    std::function<std::unique_ptr<ScsiCdb>()> make;
    std::vector<uint8_t> bytes;
};

// The arguments are captured by value and used when the recipe is called. The result is owned
// through the base type, so ScsiCdb needs a virtual destructor.
template <class Cdb, class... Args>
std::function<std::unique_ptr<ScsiCdb>()> build(Args... args)
{
    return [=] { return std::make_unique<Cdb>(args...); };
}

const std::vector<LayoutCase>& layoutCases()
{
    // The LUN takes the top three bits of byte 1, so LUN 3 with the page bit gives 0x61. A 6-byte
    // read has 21 address bits: 0xFFF12345 keeps 0x112345, which puts 0x11 in byte 1. Multi-byte
    // fields go high byte first, so -2 becomes 0xFF, 0xFF, 0xFF, 0xFE. A read of length 8 matches
    // no form: opcode, address and flags stay 0, while LUN and control byte are still set.
    static const std::vector<LayoutCase> cases = {
        {"default inquiry", build<ScsiInquiryCdb>(), {0x12, 0, 0, 0, 0x24, 0}},
        {"inquiry vital product page", build<ScsiInquiryCdb>(3, 255, 0x80, 1), {0x12, 0x61, 0x80, 0, 0xFF, 0}},
        {"inquiry evpd 2 clears", build<ScsiInquiryCdb>(0, 36, 0, 2), {0x12, 0, 0, 0, 0x24, 0}},
        {"read 6", build<ScsiReadCdb>(6, 0x12345, 1, 0, 0, 0, 0, 0), {0x08, 0x01, 0x23, 0x45, 0x01, 0}},
        {"read 6 lun 1", build<ScsiReadCdb>(6, 0x12345, 1, 0, 0, 0, 1, 0), {0x08, 0x21, 0x23, 0x45, 0x01, 0}},
        {"read 6 ignores flags, drops address bits above 20",
         build<ScsiReadCdb>(6, 0xFFF12345, 1, 1, 1, 1, 0, 0x80), {0x08, 0x11, 0x23, 0x45, 0x01, 0x80}},
        {"read 10 fua", build<ScsiReadCdb>(10, 0x12345678, 2, 0, 1, 0, 0, 0),
         {0x28, 0x08, 0x12, 0x34, 0x56, 0x78, 0, 0, 0x02, 0}},
        {"read 12 all flags lun 7", build<ScsiReadCdb>(12, 0xA1B2C3D4, 0x0102, 1, 1, 1, 7, 0x40),
         {0xA8, 0xF9, 0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0x01, 0x02, 0, 0x40}},
        {"read of length 8 has no opcode", build<ScsiReadCdb>(8, 5, 1, 1, 1, 1, 1, 3),
         {0, 0x20, 0, 0, 0, 0, 0, 3}},
        {"write 6", build<ScsiWriteCdb>(6, 0x1ABCDE, 0x80, 1, 1, 1, 1, 2, 0), {0x0A, 0x5A, 0xBC, 0xDE, 0x80, 0}},
        {"write 10 ebp", build<ScsiWriteCdb>(10, 7, 3, 0, 0, 0, 1, 0, 0),
         {0x2A, 0x04, 0, 0, 0, 7, 0, 0, 0x03, 0}},
        {"write 12 dpo relAdr", build<ScsiWriteCdb>(12, 0x100, 0xFFFF, 1, 0, 1, 0, 1, 0),
         {0xAA, 0x31, 0, 0, 0x01, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
        {"seek 6 keeps bits 16-20", build<ScsiSeekCdb>(6, 0x1F0000, 0, 0), {0x0B, 0x1F, 0, 0, 0, 0}},
        {"seek 10", build<ScsiSeekCdb>(10, 0x01020304, 2, 0), {0x2B, 0x40, 1, 2, 3, 4, 0, 0, 0, 0}},
        {"mode sense 6 all pages", build<ScsiModeSenseCdb>(6, 0, 255, 1, 0x3F, 0, 0x11),
         {0x1A, 0, 0x7F, 0, 0xFF, 0x11}},
        {"mode sense 10 dbd", build<ScsiModeSenseCdb>(10, 1, 0x1234, 2, 0x01, 1, 0),
         {0x5A, 0x28, 0x81, 0, 0, 0, 0, 0x12, 0x34, 0}},
        {"mode select 6", build<ScsiModeSelectCdb>(6, 0, 12, 1, 1, 0), {0x15, 0x11, 0, 0, 12, 0}},
        {"mode select 10", build<ScsiModeSelectCdb>(10, 0, 0x0203, 1, 0, 0),
         {0x55, 0x10, 0, 0, 0, 0, 0, 0x02, 0x03, 0}},
        {"change definition", build<ScsiChangeDefinitionCdb>(1, 0xFF, 40, 1, 0),
         {0x40, 0x20, 0x01, 0x7F, 0, 0, 0, 0, 40, 0}},
        {"compare", build<ScsiCompareCdb>(0, 0x12345678, 1, 0), {0x39, 0x01, 0, 0x34, 0x56, 0x78, 0, 0, 0, 0}},
        {"copy", build<ScsiCopyCdb>(2, 0x010203, 1, 0), {0x18, 0x41, 0x01, 0x02, 0x03, 0}},
        {"copy and verify", build<ScsiCopyVerifyCdb>(0, 0x20, 1, 1, 0), {0x3A, 0x03, 0, 0, 0, 0x20, 0, 0, 0, 0}},
        {"log select", build<ScsiLogSelectCdb>(0, 0x0102, 1, 1, 1, 0), {0x4C, 0x03, 0x40, 0, 0, 0, 0, 1, 2, 0}},
        {"log sense", build<ScsiLogSenseCdb>(1, 0x0200, 0x0304, 3, 0x2F, 1, 0, 0),
         {0x4D, 0x22, 0xEF, 0, 0, 0x03, 0x04, 0x02, 0x00, 0}},
        {"read buffer", build<ScsiReadBufferCdb>(0, 2, 1, 0x10, 0x1000, 0), {0x3C, 0x02, 1, 0, 0, 0x10, 0, 0x10, 0, 0}},
        {"write buffer", build<ScsiWriteBufferCdb>(0, 5, 0, 0, 0x20, 0), {0x3B, 0x05, 0, 0, 0, 0, 0, 0, 0x20, 0}},
        {"receive diagnostic", build<ScsiReceiveDiagnosticCdb>(0, 0x0140, 0), {0x1C, 0, 0, 0x01, 0x40, 0}},
        {"send diagnostic self test", build<ScsiSendDiagnosticCdb>(0, 0, 0, 1, 1, 1, 0), {0x1D, 0x07, 0, 0, 0, 0}},
        {"send diagnostic page", build<ScsiSendDiagnosticCdb>(0, 8, 1, 0, 0, 0, 0), {0x1D, 0x10, 0, 0, 8, 0}},
        {"release third party", build<ScsiReleaseCdb>(0, 1, 5, 0, 2, 0), {0x17, 0x5A, 0, 0, 0, 0}},
        {"reserve extent", build<ScsiReserveCdb>(1, 0, 0, 9, 0x0018, 0, 0), {0x16, 0x01, 9, 0, 0x18, 0}},
        {"locate", build<ScsiLocateCdb>(1, 1, 1, 0x01020304, 3, 0, 0), {0x2B, 0x07, 0, 1, 2, 3, 4, 0, 3, 0}},
        {"test unit ready", build<ScsiTestUnitReadyCdb>(3), {0x00, 0x60, 0, 0, 0, 0}},
        {"read position", build<ScsiReadPositionCdb>(), {0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"eject", build<ScsiJvcTapeEjectCdb>(1), {0xDF, 0x20, 0, 0, 0, 0}},
        {"request sense", build<ScsiRequestSenseCdb>(), {0x03, 0, 0, 0, 18, 0}},
        {"read capacity", build<ScsiReadCapacityCdb>(), {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"start stop unit eject", build<ScsiStartStopUnitCdb>(0, 1, 1, 0, 0), {0x1B, 0x01, 0, 0, 0x02, 0}},
        {"verify byte check", build<ScsiVerifyCdb>(0, 0x10, 4, 0, 1, 0, 0), {0x2F, 0x02, 0, 0, 0, 0x10, 0, 0, 4, 0}},
        {"search data of condition 3", build<ScsiSearchDataCdb>(3, 0, 0, 0, 0, 0, 0, 0),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"play audio msf", build<ScsiPlayAudioMsfCdb>(0, 0, 2, 0, 4, 30, 74, 0), {0x47, 0, 0, 0, 2, 0, 4, 30, 74, 0}},
        {"play track relative backwards", build<ScsiPlayAudioTrackRelativeCdb>(0, -2, 3, 75, 0),
         {0x49, 0, 0xFF, 0xFF, 0xFF, 0xFE, 3, 0, 75, 0}},
    };
    return cases;
}

TEST(CommandBlocks, LayOutTheirBytes)
{
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ScsiCdb> cdb = c.make();
        EXPECT_EQ(cdb->getMemoryKind(), eHeapMemory);
        EXPECT_EQ(bytesOf(*cdb), c.bytes);
    }
}

// A tape command's fields as the tape drive's operations fill them.
TEST(CommandBlocks, SequentialFieldsLeaveTheirNeighbours)
{
    ScsiSeqReadCdb read(1);
    read.setTransferLength(0x123456);
    read.setSiliBit(1);
    read.setFixedBit(1);
    // Clearing the fixed bit must leave its neighbour and the LUN: 0x20 for LUN 1 plus 0x02 gives
    // 0x22.
    read.setFixedBit(0);
    EXPECT_EQ(bytesOf(read), (std::vector<uint8_t>{0x08, 0x22, 0x12, 0x34, 0x56, 0}));
    EXPECT_EQ(read.getTransferLength(), 0x123456u);

    ScsiReadReverseCdb reverse(0, 0x80);
    reverse.setFixedBit(1);
    EXPECT_EQ(bytesOf(reverse), (std::vector<uint8_t>{0x0F, 0x01, 0, 0, 0, 0x80}));
    EXPECT_EQ(ScsiRecoverBufferedDataCdb().getByte(0), 0x14);

    ScsiSpaceCdb space(2);
    // The code goes into the low bits of byte 1 next to LUN 2, giving 0x44. The count is signed
    // and 24 bits wide, so -1 fills bytes 2 to 4 with 0xFF.
    space.setCode(4);
    space.setCount(-1);
    EXPECT_EQ(bytesOf(space), (std::vector<uint8_t>{0x11, 0x44, 0xFF, 0xFF, 0xFF, 0}));

    ScsiWriteFilemarksCdb marks;
    marks.setSetmarkBit(1);
    marks.setImmediateBit(1);
    marks.setCount(2);
    EXPECT_EQ(bytesOf(marks), (std::vector<uint8_t>{0x10, 0x03, 0, 0, 2, 0}));

    ScsiLoadUnloadCdb load(1);
    load.setImmediateBit(1);
    load.setEndOfTapeBit(1);
    load.setRetensionBit(1);
    load.setLoadBit(1);
    // Load, retension and end of tape share byte 4 as bits 0, 1 and 2. Clearing the last one
    // leaves 0x03, while the immediate bit sits in byte 1 with the LUN.
    load.setEndOfTapeBit(0);
    EXPECT_EQ(bytesOf(load), (std::vector<uint8_t>{0x1B, 0x21, 0, 0, 0x03, 0}));

    ScsiSeqVerifyCdb verify;
    verify.setImmediateBit(1);
    // A 0 leaves bit 1 clear, so byte 1 holds just immediate (0x04) and fixed (0x01).
    verify.setByteCompareBit(0);
    verify.setFixedBit(1);
    verify.setVerificationLength(0x20);
    EXPECT_EQ(bytesOf(verify), (std::vector<uint8_t>{0x13, 0x05, 0, 0, 0x20, 0}));

    ScsiPreventAllowRemovalCdb prevent;
    prevent.setPreventBit(1);
    EXPECT_EQ(bytesOf(prevent), (std::vector<uint8_t>{0x1E, 0, 0, 0, 0x01, 0}));
}

TEST(CommandBlocks, BlockFieldsOfSixByteFormsKeepTheLun)
{
    ScsiReadCdb read(6, 0, 0, 0, 0, 0, 5, 0);
    // The upper five address bits share byte 1 with the LUN: 0xA0 for LUN 5 plus 0x1F gives 0xBF,
    // and address 0 must bring back 0xA0.
    read.setBlockAddress(0x1F1234);
    EXPECT_EQ(read.getByte(1), 0xBF);
    EXPECT_EQ(read.getBlockAddress(), 0x1F1234u);
    read.setBlockAddress(0);
    EXPECT_EQ(read.getByte(1), 0xA0);
    // The length field is a single byte here, so 0x1FF is cut to 0xFF.
    read.setTransferLength(0x1FF);
    EXPECT_EQ(read.getTransferLength(), 0xFFu);
    // In the 6-byte form this bit position belongs to the address, so the setter must do nothing;
    // otherwise it would move the read to another block.
    read.setForceUnitAccessBit(1);
    EXPECT_EQ(read.getByte(1), 0xA0);
    EXPECT_EQ(read.getForceUnitAccessBit(), 0);
}

// Every accessor checks that the length and the opcode name the same form.
TEST(CommandBlocks, AccessorsActOnlyWhenLengthAndOpcodeAgree)
{
    ScsiReadCdb read(10, 0x01020304, 9, 1, 0, 0, 0, 0);
    EXPECT_EQ(read.getTransferLength(), 9u);
    EXPECT_EQ(read.getDisablePageOutBit(), 1);
    // 0x08 is the opcode of the 6-byte read, but the block still has 10 bytes. The fields now read
    // 0 and the three setters below are ignored, so the bytes stay as built, apart from the
    // opcode.
    read.setByte(0, 0x08);
    EXPECT_EQ(read.getTransferLength(), 0u);
    EXPECT_EQ(read.getBlockAddress(), 0u);
    EXPECT_EQ(read.getDisablePageOutBit(), 0);
    read.setTransferLength(7);
    read.setBlockAddress(0xFFFFFFFF);
    read.setRelativeAddressingBit(1);
    EXPECT_EQ(bytesOf(read), (std::vector<uint8_t>{0x08, 0x10, 1, 2, 3, 4, 0, 0, 9, 0}));

    ScsiReadCdb unknown(8, 5, 1, 0, 0, 0, 0, 0);
    unknown.setTransferLength(3);
    EXPECT_EQ(unknown.getTransferLength(), 0u);

    ScsiWriteCdb writeVerify(10, 0, 0, 0, 0, 0, 0, 0, 0);
    // 0x2E is the 10-byte write and verify, whose fields lie where those of the plain write do, so
    // the same accessors serve it.
    writeVerify.setByte(0, 0x2E);
    writeVerify.setTransferLength(0x0304);
    writeVerify.setEraseBypassBit(1);
    EXPECT_EQ(writeVerify.getTransferLength(), 0x0304u);
    EXPECT_EQ(writeVerify.getEraseBypassBit(), 1);
    // 0xAE is the 12-byte write and verify, which does not fit 10 bytes; the block below tests the
    // opposite mismatch.
    writeVerify.setByte(0, 0xAE);
    EXPECT_EQ(writeVerify.getTransferLength(), 0u);

    ScsiWriteCdb writeVerify12(12, 0, 0x10, 0, 0, 0, 0, 0, 0);
    writeVerify12.setByte(0, 0xAE);
    EXPECT_EQ(writeVerify12.getTransferLength(), 0x10u);
    writeVerify12.setByte(0, 0x2E);
    EXPECT_EQ(writeVerify12.getTransferLength(), 0u);

    // A seek has no 12-byte form, so the opcode stays 0 and the address is dropped.
    ScsiSeekCdb seek(12, 0x10, 0, 0);
    EXPECT_EQ(seek.getByte(0), 0);
    EXPECT_EQ(seek.getBlockAddress(), 0u);

    ScsiModeSenseCdb sense(6, 0, 200, 0, 0, 0, 0);
    EXPECT_EQ(sense.getAllocationLength(), 200);
    sense.setByte(0, 0x5A);
    EXPECT_EQ(sense.getAllocationLength(), 0);
    // Refused because opcode 0x5A belongs to the 10-byte form, so the 200 from the constructor
    // survives in byte 4.
    sense.setAllocationLength(9);
    EXPECT_EQ(sense.getByte(4), 200);

    ScsiModeSenseCdb sense12(12, 0, 0x0102, 0, 0, 0, 0);
    EXPECT_EQ(sense12.getByte(0), 0x5A);
    EXPECT_EQ(sense12.getAllocationLength(), 0);
    EXPECT_EQ(sense12.getWordM(7), 0);

    ScsiModeSelectCdb select(10, 0, 0x0304, 0, 0, 0);
    EXPECT_EQ(select.getParameterLength(), 0x0304);
    select.setParameterLength(0x0506);
    EXPECT_EQ(select.getWordM(7), 0x0506);
    // The length at 7 is still in the block, but 0x15 names the 6-byte form, so the getter answers
    // 0.
    select.setByte(0, 0x15);
    EXPECT_EQ(select.getParameterLength(), 0);
}

TEST(CommandBlocks, BitSettersSetOnlyForOne)
{
    ScsiSendDiagnosticCdb diagnostic(0, 0, 0, 0, 0, 0, 0);
    diagnostic.setSelfTestBit(1);
    diagnostic.setUnitOfflineBit(1);
    // A setter sets its bit for exactly 1 and clears it for other values, so 2 leaves the bit
    // clear and 0xFF below switches the unit offline bit off again: 0x05 becomes 0x04, then 0x06
    // with the device bit.
    diagnostic.setPageFormatBit(2);
    EXPECT_EQ(diagnostic.getByte(1), 0x05);
    diagnostic.setUnitOfflineBit(0xFF);
    diagnostic.setDeviceOfflineBit(1);
    EXPECT_EQ(diagnostic.getByte(1), 0x06);

    ScsiModeSenseCdb sense(6, 7, 0, 0, 0, 0, 0);
    // The bit is 0x08 beside LUN 7 in the same byte, so 0xE0 becomes 0xE8 and must return to 0xE0.
    sense.setDbdBit(1);
    EXPECT_EQ(sense.getByte(1), 0xE8);
    sense.setDbdBit(0);
    EXPECT_EQ(sense.getByte(1), 0xE0);
}

}  // namespace
