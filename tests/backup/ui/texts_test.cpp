// The program's texts: engine error messages, placeholders, path parts and shortening,
// sizes and captions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "backup/ui/error_message.h"
#include "backup/ui/texts.h"
#include "platform/win/dialog_manager.h"
#include "scsi.h"
#include "support/sim_pc.h"
#include "support/temp_dos_drive.h"
#include "ui_fixture.h"

namespace {

// These tests check the text helpers directly, without the drives and panes of the UI fixture. The
// app object opens the STOWBY module whose string resources the helpers load, so it has to exist
// before any text is asked for. Error messages are tested both as a string and as a message box
// caught by a hook. Path shortening is measured with the screen's own font, so the limits are
// computed from sample texts and not written as fixed pixel counts.
class Texts : public ::testing::Test {
protected:
    // Declared before the app so that the desktop is there when the app is constructed and is
    // destroyed after it.
    host::Session session{640, 480};
    zApp app{win::moduleInstance("STOWBY")};
};

// Uses the overload that builds the text into a string and opens no box. Note that the operation
// comes before the details here but after them in ErrorMessage.
std::string message(EngineErrorCode code, uint16_t operation, const char* details = "")
{
    RWCString text;
    ErrorMessage(text, code, details, operation);
    return text.str();
}

TEST_F(Texts, EngineErrorsGiveHeadlineReasonAndAdvice)
{
    struct Case {
        EngineErrorCode code;
        uint16_t operation;
        const char* expected;
    };
    // The operation number picks the headline: 1 backup, 2 restore, 3 verify, 4 scan, 5 format,
    // while 0 and 9 both give the general "The operation". The blank line after the reason stays
    // even when no advice follows, as for 261. An internal error shows its name if it has one, as
    // 20 does, and otherwise its number in hex: 99 is 0x63.
    const Case cases[] = {
        {261, 1, "The backup could not be completed because the destination disk is full.\n\n"},
        {99, 0,
         "The operation could not be completed because of an internal error (0x63).\n\nPlease contact Tavik "
         "Technical Support."},
        {20, 9,
         "The operation could not be completed because of an internal error (ERR_EOD).\n\nPlease contact Tavik "
         "Technical Support."},
        {5, 3,
         "The dataset could not be verified because an error on the tape couldn't be corrected using the Error "
         "Correcting Codes on the tape.\n\nPlease contact Tavik Technical Support."},
        {34, 2,
         "The restore could not be completed because there is not enough free memory to complete the "
         "operation.\n\nClose down any other applications, then restart TavikSCSI Backup."},
        {48, 4,
         "The dataset could not be scanned because the drive reported a hardware error while reading from tape.  "
         "The tape drive's head(s) may be dirty.\n\nIf the problem persists, please contact Tavik Technical "
         "Support."},
        {10, 5,
         "The tape could not be formatted because the tape drive you wish to use is not supported in this release "
         "of TavikSCSI Backup.\n\nTavik certifies new tape drives for use with TavikSCSI Backup as the drives become "
         "available.  Please contact Tavik Technical Support; and report that the drive supports HARDWARE ECC"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, message(c.code, c.operation)) << c.code;
    // Details passed in are placed after the blank line with their leading spaces kept.
    EXPECT_EQ("The backup could not be completed because an error occurred opening a file.\n\n  C:\\X.TXT",
              message(213, 1, "  C:\\X.TXT"));
    EXPECT_STREQ("ERR_WRITE_PROTECT", errorCodeName(279));
    EXPECT_STREQ("0x1234", errorCodeName(0x1234));
}

TEST_F(Texts, TheShownMessageIsAWarningCaptionedWithTheProgramsName)
{
    std::vector<win::MessageBoxCall> shown;
    win::setMessageBoxHook([&](const win::MessageBoxCall& call) {
        shown.push_back(call);
        return IDOK;
    });
    zAppFrame owner(nullptr, new zSizer(0, 0, 200, 100), WS_OVERLAPPEDWINDOW, "Owner");
    ErrorMessage(&owner, 268, "", 1);
    // The hook refers to the local `shown`, so it is removed before the first check that can leave
    // the test early.
    win::setMessageBoxHook(nullptr);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("TavikSCSI Backup", shown[0].caption);
    EXPECT_EQ(owner.hwnd(), shown[0].owner);
    EXPECT_EQ("The backup could not be completed because the drive you are using is not ready.\n\n", shown[0].text);
    // The mask 0xF0 keeps only the icon bits of the type, so the choice of buttons does not matter
    // here.
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), shown[0].type & 0xF0u);
}

TEST_F(Texts, SenseDetailsListKeyCodeQualifierAndEveryByte)
{
    test_support::TempDosDrive c;
    c.writeHostFile("TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"0\n");
    test_support::SimPc pc{ui_test::kTapePc, {{"a.tap", 1 << 20, 0x13}, {"b.tap", 1 << 20, 0x13}}};
    // Opens adapter 0, target 3, the drive of kTapePc that the table just written lists.
    TapeDrive drive(0, 3, 0, "tape", "C:\\TAPEDRV.DAT");
    ScsiData block(512, 0);
    drive.tapeRead(block, 0, 0);   // a blank tape: a check condition with sense data
    const ScsiSenseData& sense = drive.getLastError();
    // Bytes 12 and 13 are read below, so at least 14 bytes of sense data are required.
    ASSERT_GT(sense.getLength(), 13u);
    RWCString text("head");
    formatSenseDetails(text, drive);
    char line[100];
    // In SCSI sense data the key is the low half of byte 2; the upper bits hold flags and are
    // masked off. The code is byte 12 and its qualifier byte 13.
    std::snprintf(line, sizeof line, "senseKey: 0x%2.2x   senseCode: 0x%2.2x   senseQualif: 0x%2.2x\n",
                  sense.getByte(2) & 0x0F, sense.getByte(12), sense.getByte(13));
    std::string expected = std::string("head\n\nDetailed Tape Drive Error Information\n") + line + "Sense Data\n";
    // Every byte is followed by a space, the last one too, so the expected text ends with a space
    // and no line break.
    for (uint32_t i = 0; i < sense.getLength(); ++i) {
        std::snprintf(line, sizeof line, "%2.2x ", sense.getByte(i));
        expected += line;
    }
    EXPECT_EQ(expected, text.str());
    EXPECT_NE(0, sense.getByte(2) & 0x0F);
}

TEST_F(Texts, PlaceholdersAreFilledInOrderAndMissingOnesRemoved)
{
    RWCString text("@1 and @2, @3.");
    // Only the first match of a mark is replaced: "one @2 and @2, @3." becomes "one two and @2,
    // @3.", and @3, which has no argument, is removed.
    fillPlaceholders(text, "one @2", "two");
    // The first argument brought an "@2" of its own, which the second fills first.
    EXPECT_EQ("one two and @2, .", text.str());
    RWCString six("@6@5@4@3@2@1");
    // The null argument removes @6; the rest are filled by number and not by position, which
    // reverses the letters.
    fillPlaceholders(six, "a", "b", "c", "d", "e", nullptr);
    EXPECT_EQ("edcba", six.str());
    RWCString none("no marks");
    // A text without the mark still gives 1 and stays as it was.
    EXPECT_EQ(1, replacePlaceholder(none, 1, "x"));
    EXPECT_EQ("no marks", none.str());

    EXPECT_EQ(nullptr, loadText(9999));
    RWCString missing("old");
    // An id without a text clears the old content instead of keeping it. setWindowTextId does the
    // same to a window's caption below.
    loadTextString(9999, missing);
    EXPECT_TRUE(missing.isNull());
    EXPECT_STREQ("No files found.", loadText(33));
    zAppFrame window(nullptr, new zSizer(0, 0, 200, 100), WS_OVERLAPPEDWINDOW, "Before");
    setWindowTextId(window.hwnd(), 36);
    EXPECT_EQ("Verify...", window.text().str());
    setWindowTextId(window.hwnd(), 9999);
    EXPECT_EQ("", window.text().str());
}

TEST_F(Texts, PathPartsAndShortenedPaths)
{
    // The split is after the last backslash, which stays with the directory. Without a backslash
    // the whole text is the file name and the directory is empty.
    EXPECT_EQ("FILE.TXT", fileNamePart("C:\\ONE\\FILE.TXT").str());
    EXPECT_EQ("C:\\ONE\\", directoryPart("C:\\ONE\\FILE.TXT").str());
    EXPECT_EQ("FILE.TXT", fileNamePart("FILE.TXT").str());
    EXPECT_EQ("", directoryPart("FILE.TXT").str());

    const HDC dc = GetDC(0);
    // GetTextExtent packs both sizes into one value, with the width in the low word.
    auto width = [dc](const char* text) { return static_cast<int>(LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text))))); };
    const char* path = "C:\\ONE\\TWO\\THREE\\FILE.TXT";
    // A path exactly as wide as the limit counts as fitting and is returned unchanged.
    EXPECT_EQ(path, shortenPath(path, dc, width(path)).str());
    EXPECT_EQ("C:\\...\\THREE\\FILE.TXT", shortenPath(path, dc, width("C:\\...\\THREE\\FILE.TXT")).str());
    // At 5 pixels even the shortest form is too wide, but it is returned anyway, so callers can
    // get more than the width they asked for.
    EXPECT_EQ("C:\\...\\FILE.TXT", shortenPath(path, dc, 5).str());
    // With no folder to drop, the file name itself gives way to the dots. A name without a
    // backslash, as in the next check, is left whole.
    EXPECT_EQ("C:\\...", shortenPath("C:\\AVERYLONGNAME.TXT", dc, 10).str());
    EXPECT_EQ("NOSLASH", shortenPath("NOSLASH", dc, 1).str());
    char buffer[8];
    // The 8 byte buffer takes 7 characters and the terminating null, so the result is cut after
    // "C:\...\".
    shortenPath(path, dc, 5, buffer, sizeof buffer);
    EXPECT_STREQ("C:\\...\\", buffer);
    ReleaseDC(0, dc);

    EXPECT_EQ("500 bytes", formatSize(500));
    EXPECT_EQ("1.5 Kb", formatSize(1536));
    // The 1024 bytes beyond 3 Mb are about 0.001 Mb, too little to show, so no decimals appear. In
    // the next check 786432 / 1048576 = 0.75 does show.
    EXPECT_EQ("3 Mb", formatSize(3 * 1048576 + 1024));
    EXPECT_EQ("1.75 Mb", formatSize(1048576 + 786432));
}

}  // namespace
