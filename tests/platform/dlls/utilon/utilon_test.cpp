/*
 * Calls Utilon's text, date, time and file helpers directly with fixed inputs and compares the
 * strings and numbers they return. The string builders write to a buffer the caller supplies, and
 * one buffer is reused from line to line because each result is checked before the next call. The
 * clock test sets the shared simulated clock to a known moment and hands it back to the host at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dlls/utilon/utilon.h"
#include "platform/dos/clock.h"
#include "support/temp_dos_drive.h"

namespace {

TEST(UtilonTexts, PaddingCentringAndSeparators)
{
    char out[128];
    EXPECT_STREQ(PADCH(out, "=", '=', 8), "========");
    // Five of the ten columns are left for filling; the odd one goes to the right, giving two
    // before and three after. Text wider than the field comes back uncut.
    EXPECT_STREQ(CENTERCH(out, " Log ", '=', 10), "== Log ===");
    EXPECT_STREQ(CENTERCH(out, "too long", '=', 4), "too long");
    EXPECT_STREQ(LEFTPAD(out, "9:05", 8), "    9:05");
    EXPECT_STREQ(COMMAIZE(out, 0), "0");
    EXPECT_STREQ(COMMAIZE(out, 999), "999");
    EXPECT_STREQ(COMMAIZE(out, 1000), "1,000");
    EXPECT_STREQ(COMMAIZE(out, 4294967295u), "4,294,967,295");
    // The insertion happens in place, so the array needs a spare byte for the added character.
    char text[16] = "0105";
    EXPECT_EQ(STRCHPOS("a/b", '/'), 1);
    EXPECT_EQ(STRCHPOS("ab", '/'), -1);
    EXPECT_STREQ(STRCHINSERT(text, '/', 2), "01/05");
}

TEST(UtilonDates, NumbersOrderDatesAndRoundTrip)
{
    EXPECT_LT(DMYTODATE(31, 12, 1999), DMYTODATE(1, 1, 2000));
    EXPECT_EQ(DMYTODATE(1, 3, 2000) - DMYTODATE(28, 2, 2000), 2u);   // a leap year
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    EXPECT_EQ(DMYTODATE(29, 2, 1900), kBadDate);
    int d = 0, m = 0, y = 0;
    DATETODMY(DMYTODATE(17, 8, 1994), &d, &m, &y);
    // Packs the three parts into one number: 170000 + 800 + 94.
    EXPECT_EQ(d * 10000 + m * 100 + y % 100, 170894);
}

TEST(UtilonDates, PicturesReadAndWritten)
{
    struct Case {
        const char* picture;
        const char* text;
        bool valid;
    } cases[] = {
        {"mm/dd/yyyy", "06/01/1994", true}, {"mm/dd/yyyy", "6/1/1994", true}, {"mm/dd/yyyy", "02/30/1994", false},
        {"mm/dd/yyyy", "", false},          {"mm/dd/yyyy", "06/01/1994x", false}, {"dd.mm.yy", "01.06.94", true},
        {"mm/dd/yyyy", "13/01/1994", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DATESTRINGTODATE(c.picture, c.text) != kBadDate, c.valid) << c.picture << " " << c.text;
    EXPECT_EQ(DATESTRINGTODATE("dd.mm.yy", "01.06.94"), DMYTODATE(1, 6, 1994));

    char out[128];
    EXPECT_STREQ(DMYTODATESTRING(out, "mm/dd/yyyy", 1, 6, 1994, 1), "06/01/1994");
    EXPECT_STREQ(DMYTODATESTRING(out, "M/d/yy", 1, 6, 1994, 0), "6/1/94");
    // With the last argument 1, single digits under one-letter pictures are padded with a space,
    // which keeps columns aligned.
    EXPECT_STREQ(DMYTODATESTRING(out, "M/d/yy", 1, 6, 1994, 1), " 6/ 1/94");
    EXPECT_STREQ(DMYTODATESTRING(out, "dddd, MMMM dd, yyyy", 1, 6, 1994, 0), "Wednesday, June 01, 1994");
    EXPECT_STREQ(TIMETOTIMESTRING(out, "h:mm:ss tt", HMSTOTIME(13, 5, 9), 0), "1:05:09 PM");
    EXPECT_STREQ(TIMETOTIMESTRING(out, "HH:mm:ss", HMSTOTIME(0, 0, 0), 0), "00:00:00");
    EXPECT_STREQ(TIMETOTIMESTRING(out, "h:mm tt", HMSTOTIME(0, 30, 0), 0), "12:30 AM");
}

TEST(UtilonDates, TodayFollowsTheSimulatedClock)
{
    dos::DateTime start;
    start.year = 1994;
    start.month = 6;
    start.day = 1;
    start.hour = 23;
    start.minute = 59;
    start.second = 59;
    dos::clock().setVirtual(start);
    char out[128], picture[64];
    EXPECT_EQ(TODAY(), DMYTODATE(1, 6, 1994));
    EXPECT_STREQ(CURRENTTIMESTRING(out, INTERNATIONALTIME(picture, 0), 1), "11:59:59 PM");
    // One second past 23:59:59 crosses midnight, so the date must move on as well.
    dos::clock().advance(1000);
    EXPECT_STREQ(TODAYSTRING(out, INTERNATIONALDATE(picture, 0), 0), "6/2/94");
    // The clock is shared, so leaving it virtual would carry the simulated date into later tests.
    dos::clock().followHost();
}

TEST(UtilonFiles, ExistFileAndVolumeLabel)
{
    test_support::TempDosDrive c(dos::AttributeStore::sideFile, "SYSTEM");
    // Created in lower case on the host, the file must still be found by its upper-case DOS path.
    c.writeHostFile("config.sys", "FILES=30\n");
    EXPECT_NE(EXISTFILE("C:\\CONFIG.SYS"), 0);
    EXPECT_EQ(EXISTFILE("C:\\AUTOEXEC.BAT"), 0);
    // A root directory exists but does not count as a file.
    EXPECT_EQ(EXISTFILE("C:\\"), 0);
    EXPECT_EQ(EXISTFILE("Q:\\CONFIG.SYS"), 0);
    char out[128];
    EXPECT_STREQ(GETVOLUMELABEL(out, 'c'), "SYSTEM");
    EXPECT_STREQ(GETVOLUMELABEL(out, 'Q'), "");
}

}  // namespace
