/*
 * Checks how single keys are read from and written to an INI file, on real files in the test's own
 * directory. Reading searches the named section and falls back on the caller's default. Writing
 * changes one key or section and carries the other lines over, tidying the blank ones, so results
 * are compared as whole files. A write that fails must return 0 and leave the old file untouched,
 * and the directory listing shows whether a helper file stayed behind.
 */
#include "drvsetup/ini_profile.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "temp_dir.h"

using ProfileTest = TempDirTest;

TEST_F(ProfileTest, ReadsKeysByTheLineRules) {
    writeFile(ini,
              "[other]\nKEY=wrong\n[cdrom drivers]\r\nVERBOSE=yes\r\n KEY=lead\nKEY =space\nVOLUME=\n"
              "KEY= value with blank\nLONG=" + std::string(300, 'x') + "\n[next]\nMISS=1\n");
    char buf[256];
    struct Case {
        const char* key;
        const char* expect;
    } cases[] = {
        {"VERBOSE", "yes"},               // the section header is found in lower case; the CR is stripped
        {"KEY", " value with blank"},     // blanks before the key or "=" do not match; after "=" they stay
        {"VOLUME", ""},
        {"MISS", "dflt"},                 // the next section ends the search
        {"NONE", "dflt"},
    };
    for (const Case& c : cases) {
        // The result is the length of the text stored, without the closing null, and that holds
        // for the default too.
        int len = ReadIniString("CDROM Drivers", c.key, "dflt", buf, sizeof buf, ini.c_str());
        EXPECT_STREQ(buf, c.expect) << c.key;
        EXPECT_EQ(len, static_cast<int>(std::strlen(c.expect)));
    }
    // A buffer of 3 takes two characters and the closing null.
    EXPECT_EQ(ReadIniString("CDROM Drivers", "VERBOSE", "dflt", buf, 3, ini.c_str()), 2);
    EXPECT_STREQ(buf, "ye");
    EXPECT_EQ(ReadIniString("CDROM Drivers", "LONG", "", buf, sizeof buf, ini.c_str()), 255);   // cut by the buffer only
    EXPECT_EQ(ReadIniString("Nowhere", "KEY", "d", buf, sizeof buf, ini.c_str()), 1);
    // The added "x" names a file that does not exist, which reads like a missing key.
    EXPECT_EQ(ReadIniString("CDROM Drivers", "KEY", "none", buf, sizeof buf, (ini + "x").c_str()), 4);
}

TEST_F(ProfileTest, ReadsNumbers) {
    writeFile(ini, "[S]\nA=\nB=__DEF__\nC=abc\nD=  -12x\nE=70000\n");
    EXPECT_EQ(ReadIniInt("S", "A", 255, ini.c_str()), 255);
    // The text __DEF__ gives the default, just as the empty value above does. Other text without a
    // number, such as abc, counts as 0.
    EXPECT_EQ(ReadIniInt("S", "B", 255, ini.c_str()), 255);
    EXPECT_EQ(ReadIniInt("S", "C", 255, ini.c_str()), 0);
    // Leading blanks are skipped and the number ends at the first character that is no digit.
    EXPECT_EQ(ReadIniInt("S", "D", 255, ini.c_str()), -12);
    // The value is cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(ReadIniInt("S", "E", 255, ini.c_str()), static_cast<int16_t>(70000));
    EXPECT_EQ(ReadIniInt("S", "F", 7, ini.c_str()), 7);
}

TEST_F(ProfileTest, RewriteRule) {
    // The text mixes line ends, runs of blank lines, a comment inside a section and a last line
    // without a newline. A write drops the blank lines and puts one before each section header
    // except the first.
    const std::string before =
        "; leading comment\n\n[TavikSCSI Backup]\nloopCount=3\n\n\n   \n[CDROM Drivers]\nVERBOSE=NO\n\nVOLUME=100\n"
        "; keep me\n[Other]\r\nX=1\n\n[Last]\nY=2";
    // A null value deletes the key, and a null key deletes the section along with the comment in
    // it. Section names match in either case, but the header keeps its spelling.
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        // Each line keeps its own line end; new lines take the file's first one.
        {"key kept in its place", "CDROM Drivers", "VERBOSE", "YES",
         "; leading comment\n[TavikSCSI Backup]\nloopCount=3\n\n[CDROM Drivers]\nVERBOSE=YES\nVOLUME=100\n; keep me\n"
         "\n[Other]\r\nX=1\n\n[Last]\nY=2\n"},
        {"new key after the section's last line", "cdrom drivers", "PAUSE", "NO",
         "; leading comment\n[TavikSCSI Backup]\nloopCount=3\n\n[CDROM Drivers]\nVERBOSE=NO\nVOLUME=100\n; keep me\n"
         "PAUSE=NO\n\n[Other]\r\nX=1\n\n[Last]\nY=2\n"},
        {"key deleted", "CDROM Drivers", "VOLUME", nullptr,
         "; leading comment\n[TavikSCSI Backup]\nloopCount=3\n\n[CDROM Drivers]\nVERBOSE=NO\n; keep me\n"
         "\n[Other]\r\nX=1\n\n[Last]\nY=2\n"},
        {"section deleted", "CDROM Drivers", nullptr, nullptr,
         "; leading comment\n[TavikSCSI Backup]\nloopCount=3\n\n[Other]\r\nX=1\n\n[Last]\nY=2\n"},
        {"new section at the end", "UNI Drivers", "USEEMS", "YES",
         "; leading comment\n[TavikSCSI Backup]\nloopCount=3\n\n[CDROM Drivers]\nVERBOSE=NO\nVOLUME=100\n; keep me\n"
         "\n[Other]\r\nX=1\n\n[Last]\nY=2\n\n[UNI Drivers]\nUSEEMS=YES\n"},
        {"key after a last line without newline", "Last", "Z", "3",
         "; leading comment\n[TavikSCSI Backup]\nloopCount=3\n\n[CDROM Drivers]\nVERBOSE=NO\nVOLUME=100\n; keep me\n"
         "\n[Other]\r\nX=1\n\n[Last]\nY=2\nZ=3\n"},
    };
    for (const Case& c : cases) {
        writeFile(ini, before);
        EXPECT_EQ(WriteIniString(c.section, c.key, c.value, ini.c_str()), 1) << c.name;
        EXPECT_EQ(readFile(ini), c.after) << c.name;
        EXPECT_EQ(listing(), "TVKSCSI.INI ") << c.name;   // no backup or temporary file is left
    }
}

TEST_F(ProfileTest, HeaderWithoutNewlineAtTheEndGetsTheKeyBelowIt) {
    // The header has to get its missing newline first, or the key would be joined to it.
    writeFile(ini, "[A]\nX=1\n[CDROM Drivers]");
    EXPECT_EQ(WriteIniString("CDROM Drivers", "VOLUME", "5", ini.c_str()), 1);
    EXPECT_EQ(readFile(ini), "[A]\nX=1\n\n[CDROM Drivers]\nVOLUME=5\n");
}

TEST_F(ProfileTest, LongLinesSurviveWhole) {
    // The bracket comes after 608 characters, so code that read the line in pieces could take its
    // tail for a section header.
    std::string longLine = "COMMENT=" + std::string(600, 'c') + "[not a header";
    writeFile(ini, "[A]\n" + longLine + "\n");
    EXPECT_EQ(WriteIniString("A", "K", "v", ini.c_str()), 1);
    EXPECT_EQ(readFile(ini), "[A]\n" + longLine + "\nK=v\n");
}

TEST_F(ProfileTest, NoFileCreatesItWithTheSection) {
    EXPECT_EQ(WriteIniString("CDROM Drivers", "DRIVERNAME", "MSCD001", ini.c_str()), 1);
    // A new file has no line end to copy, so it gets CR LF.
    EXPECT_EQ(readFile(ini), "[CDROM Drivers]\r\nDRIVERNAME=MSCD001\r\n");
    // A missing directory is not created; the write fails.
    EXPECT_EQ(WriteIniString("S", "K", "v", (dir / "missing" / "X.INI").string().c_str()), 0);
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFile) {
    // Writes beyond 2 KiB fail: the new text cannot be written whole.
    struct Case {
        size_t fill;
        // In the first case the file is over the limit from the start. In the second the old text
        // has 1528 bytes and fits, but the 1000 digits bring the new one to 2525.
        size_t valueLength;
    } cases[] = {{3000, 1}, {1500, 1000}};
    for (const Case& c : cases) {
        const std::string before = "[CDROM Drivers]\nVOLUME=100\n" + std::string(c.fill, ';') + "\n";
        writeFile(ini, before);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // The signal's default action would end the test program. While it is ignored, the write
        // just fails with an error.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered, so the process may raise it again without special
        // rights.
        small.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &small);
        int result = WriteIniString("CDROM Drivers", "VOLUME", std::string(c.valueLength, '7').c_str(), ini.c_str());
        // Limit and handler are restored before the checks, since their output may itself go to a
        // file.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(result, 0) << c.fill;
        EXPECT_EQ(readFile(ini), before) << c.fill;
        EXPECT_EQ(listing(), "TVKSCSI.INI ") << c.fill;
    }
}

TEST_F(ProfileTest, BlankLines) {
    // Line ends count as blank, so a line can be tested with its CR LF still on it.
    EXPECT_TRUE(IsBlankIniLine(" \t\r\n"));
    EXPECT_FALSE(IsBlankIniLine(" x"));
}
