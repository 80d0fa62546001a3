/*
 * Checks the byte layout and the copy rules of the command block and the data records by
 * themselves, with no simulated PC started. Values go in through one accessor and come out through
 * another, so that a shifted offset or a swapped byte order shows. The inquiry and sense records
 * are also assigned from a plain ScsiData, which replaces their bytes and, for sense data, resets
 * the statuses.
 */
#include "scsicdb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ScsiCdb, AliasesAndThreeByteFields)
{
    ScsiCdb cdb(10);
    EXPECT_EQ(cdb.getMemoryKind(), eHeapMemory);
    cdb.set3ByteDword(2, 0xABCDEFu);
    EXPECT_EQ(cdb.getByte(2), 0xAB);
    EXPECT_EQ(cdb.getByte(3), 0xCD);
    EXPECT_EQ(cdb.getByte(4), 0xEF);
    EXPECT_EQ(cdb.get3ByteDword(2), 0xABCDEFu);
    // The write is dropped as a whole and not cut short: bytes 8 and 9 would fit, yet byte 8 stays
    // 0, and the matching read yields 0.
    cdb.set3ByteDword(8, 0x123456u);
    EXPECT_EQ(cdb.getByte(8), 0) << "three bytes at 8 leave a 10-byte block";
    EXPECT_EQ(cdb.get3ByteDword(8), 0u);

    cdb.setDword(5, 0x01020304u);
    EXPECT_EQ(cdb.getDwordM(5), 0x01020304u);
    EXPECT_EQ(cdb.getDword(5), 0x01020304u);
    // 2Ah lands in byte 0, so words are stored high byte first, as SCSI expects, and not in the
    // PC's own order.
    cdb.setWord(0, 0x2A00);
    EXPECT_EQ(cdb.getWord(0), 0x2A00);
    EXPECT_EQ(cdb.getByte(0), 0x2A);

    cdb.setBitState(1, 1, 0x04);
    EXPECT_EQ(cdb.getByte(1), 0x04);
    cdb.setBitState(2, 1, 0x04);
    EXPECT_EQ(cdb.getByte(1), 0x00) << "any state but 1 clears";
}

TEST(ScsiInquiryData, VersionTexts)
{
    struct Case {
        uint8_t version;
        const char* ansi;
        const char* ecma;
        const char* iso;
    };
    // One byte holds three fields: ISO in bits 7-6, ECMA in bits 5-3 and ANSI in bits 2-0. So 09h
    // is ECMA 1 with ANSI 1, and 40h is ISO 1 alone. A field value without a text gives an empty
    // string.
    const Case cases[] = {
        {0x02, "ANSI X3.131-19xx (SCSI-2) DRAFT", "", ""},
        {0x09, "ANSI X3.131-1986 (SCSI-1)", "EMCA-111", ""},
        {0x40, "", "", "ISO IS 9316"},
        {0x03, "", "", ""},
    };
    for (const Case& c : cases) {
        ScsiInquiryData inquiry;
        inquiry.setByte(2, c.version);
        char text[64];
        EXPECT_STREQ(inquiry.getAnsiVersionString(text), c.ansi) << int(c.version);
        EXPECT_STREQ(inquiry.getEmcaVersionString(text), c.ecma) << int(c.version);
        EXPECT_STREQ(inquiry.getIsoVersionString(text), c.iso) << int(c.version);
    }
}

TEST(ScsiInquiryData, IdentificationTextsAreTerminated)
{
    ScsiInquiryData inquiry;
    EXPECT_EQ(inquiry.getLength(), 36u);
    EXPECT_NE(inquiry.getRealModeAddress(), 0u);
    // 8 + 16 + 4 = 28 characters fill bytes 8 to 35, the end of the record, so each text has to
    // bring its own terminator.
    const char* bytes = "TAVIK   ABCDEFGHIJKLMNOP1.23";
    for (uint32_t i = 0; i < 28; ++i)
        inquiry.setByte(8 + i, static_cast<uint8_t>(bytes[i]));

    char buffer[40];
    // Filling with 'x' exposes a missing terminator, which zeroed memory would hide.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(inquiry.getVendorId(buffer), "TAVIK   ");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(inquiry.getProductId(buffer), "ABCDEFGHIJKLMNOP");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(inquiry.getRevisionLevel(buffer), "1.23");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(inquiry.getScsiProductData(buffer), bytes);

    ScsiInquiryData copy;
    copy = inquiry;
    EXPECT_STREQ(copy.getProductId(buffer), "ABCDEFGHIJKLMNOP");
    ScsiData raw(36, eHeapMemory);
    raw.setByte(8, 'Q');
    copy = raw;
    EXPECT_EQ(copy.getMemoryKind(), eHeapMemory) << "the buffer's kind is taken over";
    EXPECT_EQ(copy.getByte(8), 'Q');
}

TEST(ScsiSenseData, AssignmentFromRawBytesClearsTheStatuses)
{
    ScsiSenseData sense;
    EXPECT_EQ(sense.getLength(), 18u);
    EXPECT_EQ(sense.getMemoryKind(), eHeapMemory);
    sense.setSrbStatus(4);
    sense.setHostAdapterStatus(0x11);
    sense.setTargetStatus(2);
    sense.setDpmiError(9);
    sense.setReserved(1);

    ScsiSenseData copy;
    copy = sense;
    EXPECT_EQ(copy.getSrbStatus(), 4);
    EXPECT_EQ(copy.getHostAdapterStatus(), 0x11);
    EXPECT_EQ(copy.getTargetStatus(), 2);
    EXPECT_EQ(copy.getDpmiError(), 9);
    EXPECT_EQ(copy.getReserved(), 1);

    // Raw bytes carry no statuses, so the old ones must go. Otherwise they would appear to belong
    // to the new sense bytes.
    ScsiData raw(18, eHeapMemory);
    raw.setByte(2, 5);
    copy = raw;
    EXPECT_EQ(copy.getByte(2), 5);
    EXPECT_EQ(copy.getSrbStatus(), 0);
    EXPECT_EQ(copy.getHostAdapterStatus(), 0);
    EXPECT_EQ(copy.getTargetStatus(), 0);
    EXPECT_EQ(copy.getDpmiError(), 0);
    EXPECT_EQ(copy.getReserved(), 0);
}

TEST(ScsiReadPositionData, TwentyBytesOfConventionalMemory)
{
    ScsiReadPositionData position;
    EXPECT_EQ(position.getLength(), 20u);
    EXPECT_NE(position.getRealModeAddress(), 0u);
}

}  // namespace
