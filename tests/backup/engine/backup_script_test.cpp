// Backup scripts read, written and read back, and applied to the settings and criteria.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "backup/engine/backup_script.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/selection_criteria.h"
#include "backup/engine/drive_list.h"
#include "tests/support/temp_dos_drive.h"

namespace {

class ScriptTest : public ::testing::Test {
protected:
    int parse(const std::string& text, BackupScript* script, uint32_t* lines = nullptr)
    {
        drive_.writeHostFile("S.SCR", text);
        uint32_t count = 0;
        const int rc = parseBackupScript("C:\\S.SCR", script, &count);
        if (lines != nullptr)
            *lines = count;
        return rc;
    }
    test_support::TempDosDrive drive_;
};

struct ParseCase {
    const char* text;
    int result;
    uint32_t lines;
};

TEST_F(ScriptTest, ReaderResultsAndLineCounts)
{
    const ParseCase cases[] = {
        {"free text\n[x\nmore\n[OPERATION]\nbackup\n", 0, 5},
        {"[MODE]\nFULL \n", 0, 2},
        {"[TAPE INFO]\nNAME = 123456789012345678901\n", -5, 2},
        {"[TAPE INFO]\nNAME =\n", -6, 2},
        {"[TAPE INFO]\nNAME\n", -6, 2},
        {"[TAPE INFO]\nTIME = 00:00:00\n", -6, 2},
        {"[TAPE INFO]\nTIME = 24:00:00\n", -6, 2},
        {"[TAPE INFO]\nTIME = 12:60:00\n", -6, 2},
        {"[SAVE SET INFO]\nDATE = 15/03/1979\n", -6, 2},
        {"[SAVE SET INFO]\nDATE = 30/02/96\n", -6, 2},
        {"[SAVE SET INFO]\nDATE = 31/04/96\n", -6, 2},
        {"[SAVE SET INFO]\nDATE = 29/02/96\n", 0, 2},
        {"[SAVE SET INFO]\nDATE = 01/01/2108\n", -6, 2},
        {"[CRITERIA]\nEXCLUDE ATTRIBUTES = rhx\n", -4, 2},
        {"[CRITERIA]\nINCLUDE LIST END\n", -4, 2},
        {"[CRITERIA]\nINCLUDE LIST START\nEXCLUDE LIST START\n", -4, 3},
        {"[CRITERIA]\nARCHIVE ONLY = maybe\n", -4, 2},
        {"[NOWHERE]\n", -3, 1},
        {"[OPERATION\n[MODE]\n[OPERATION\n", -2, 3},
        {"[OPERATION]\nFORMAT\n", -3, 2},
        {"[RESTORE INFO]\nMODE = SOMETIMES\n", -4, 2},
        {"[RESTORE INFO]\nCOLOUR = RED\n", -3, 2},
        {"[TAPE DEVICE INFO]\nHAN = 7\n", -6, 2},
        {"[TAPE DEVICE INFO]\nLUN = 7\nCOMMENT = anything at all\n", 0, 3},
        {"[SOURCE]\nDOS = C:\\\n[DESTINATION]\nFLOPPY\n", -3, 4},
        {"[CLEAR ARCHIVE BIT]\nTRUE", 0, 2},
    };
    for (const ParseCase& c : cases) {
        BackupScript script;
        uint32_t lines = 0;
        EXPECT_EQ(parse(c.text, &script, &lines), c.result) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    BackupScript script;
    uint32_t lines = 1;
    EXPECT_EQ(parseBackupScript("C:\\NONE.SCR", &script, &lines), -7);
    EXPECT_EQ(lines, 0u);
}

TEST_F(ScriptTest, ValuesAsRead)
{
    BackupScript script;
    ASSERT_EQ(parse("[OPERATION]\n  verify\n[TAPE INFO]\nDATE = 15/03/96\nTIME = 23:59:58\n"
                    "[SAVE SET INFO]\nDATE=15/03/1996\n[CRITERIA]\nEXCLUDE ATTRIBUTES = hs,r\n"
                    "[CLEAR ARCHIVE BIT]\nTRUE\n[RESTORE INFO]\nMODE = never\nPATH = D:\\Old Files\n",
                    &script),
              0);
    EXPECT_EQ(script.operation, 3);
    EXPECT_EQ(script.tapeTime, 0xBF7D);
    EXPECT_EQ(script.tapeDate, script.setDate);
    EXPECT_EQ(script.tapeDate, ((1996 - 1980) << 9) | (3 << 5) | 15);
    EXPECT_EQ(script.setTime, 0);
    EXPECT_EQ(script.excludedAttributes, 0x06);
    EXPECT_EQ(script.clearArchive, 1);
    EXPECT_EQ(script.overwrite, 5);
    EXPECT_STREQ(script.restorePath, "D:\\Old Files");
}

TEST_F(ScriptTest, WrittenScriptReadsBackTheSame)
{
    OperationSettings settings;
    BackupScript& s = settings.getScript();
    s.operation = 2;
    s.mode = 3;
    std::strcpy(s.tapeName, "Weekly tape");
    std::strcpy(s.tapeComment, "Kept [off site] = safe");
    s.tapeDate = ((2026 - 1980) << 9) | (12 << 5) | 21;
    s.tapeTime = (20 << 11) | (15 << 5) | 29;
    std::strcpy(s.setName, "Monday");
    s.setDate = (16 << 9) | (2 << 5) | 29;
    s.restoreToOriginal = 1;
    std::strcpy(s.restorePath, "D:\\RESTORED");
    s.archiveOnly = 1;
    s.excludedAttributes = 0x27;
    s.afterDate = (10 << 9) | (1 << 5) | 1;
    s.clearArchive = 1;
    s.overwrite = 4;
    s.hostAdapter = 6;
    s.target = 5;
    s.lun = 7;
    s.patterns = std::make_unique<ScriptPattern>();
    std::strcpy(s.patterns->text, "*.DOC");
    s.patterns->next = std::make_unique<ScriptPattern>();
    std::strcpy(s.patterns->next->text, "*.TMP");
    s.patterns->next->exclude = 1;
    ASSERT_EQ(settings.writeScript("C:\\OUT.SCR"), 0);

    OperationSettings back;
    ASSERT_EQ(back.readScript("C:\\OUT.SCR"), 0);
    const BackupScript& b = back.getScript();
    EXPECT_EQ(b.operation, 2);
    EXPECT_EQ(b.mode, 3);
    EXPECT_STREQ(b.tapeName, "Weekly tape");
    EXPECT_STREQ(b.tapeComment, "Kept [off site] = safe");
    EXPECT_EQ(b.tapeDate, s.tapeDate);
    EXPECT_EQ(b.tapeTime, s.tapeTime);
    EXPECT_STREQ(b.setName, "Monday");
    EXPECT_STREQ(b.setComment, "");
    EXPECT_EQ(b.setDate, s.setDate);
    EXPECT_EQ(b.setTime, 0);
    EXPECT_EQ(b.restoreToOriginal, 1);
    EXPECT_EQ(b.preserve, 0);
    EXPECT_STREQ(b.restorePath, "D:\\RESTORED");
    EXPECT_EQ(b.archiveOnly, 1);
    EXPECT_EQ(b.excludedAttributes, 0x27);
    EXPECT_EQ(b.afterDate, s.afterDate);
    EXPECT_EQ(b.beforeDate, 0);
    EXPECT_EQ(b.clearArchive, 1);
    EXPECT_EQ(b.overwrite, 4);
    EXPECT_EQ(b.hostAdapter, 6);
    EXPECT_EQ(b.target, 5);
    EXPECT_EQ(b.lun, 7);
    ASSERT_TRUE(b.patterns && b.patterns->next);
    EXPECT_STREQ(b.patterns->text, "*.DOC");
    EXPECT_EQ(b.patterns->exclude, 0);
    EXPECT_STREQ(b.patterns->next->text, "*.TMP");
    EXPECT_EQ(b.patterns->next->exclude, 1);

    const std::string text = drive_.readHostFile("OUT.SCR");
    EXPECT_EQ(text.rfind("This is an automatically generated script.\r\n", 0), 0u);
    EXPECT_NE(text.find("DATE = 21/12/2026    (format dd/mm/yy)"), std::string::npos);
    EXPECT_NE(text.find("EXCLUDE ATTRIBUTES = ashr"), std::string::npos);
    EXPECT_EQ(text.find("BEFORE"), std::string::npos);
    EXPECT_EQ(settings.writeScript("Q:\\NOWHERE\\OUT.SCR"), -8);
}

TEST_F(ScriptTest, ApplyCopiesOnlyWhatTheScriptGives)
{
    DriveList list;
    SelectionCriteria& criteria = list.getCriteria();
    criteria.setBeforeDateWord((20 << 9) | (6 << 5) | 15);
    OperationSettings settings;
    settings.setKind(3);
    settings.setOverwriteMode(1);
    ASSERT_EQ(settings.readScript("C:\\MISSING.SCR"), -7);
    drive_.writeHostFile("A.SCR", "[OPERATION]\nRESTORE\n[MODE]\nSELECTIVE\n[CRITERIA]\nAFTER = 01/01/90\n"
                                  "EXCLUDE ATTRIBUTES = S\nINCLUDE LIST START\n*.txt\nINCLUDE LIST END\n");
    ASSERT_EQ(settings.readScript("C:\\A.SCR"), 0);
    EXPECT_EQ(settings.applyScript(), 0);
    EXPECT_EQ(settings.getKind(), 1);
    EXPECT_EQ(settings.getSelectionMode(), 1);
    EXPECT_EQ(settings.getOverwriteMode(), 1);
    EXPECT_EQ(settings.getClearArchive(), 0);
    EXPECT_EQ(criteria.getExcludeSystem(), 1);
    EXPECT_EQ(criteria.getExcludeHidden(), 0);
    uint16_t y = 0, m = 0, d = 0;
    criteria.getBeforeDate(&y, &m, &d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 200615);
    criteria.getAfterDate(&y, &m, &d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 100101);
    EXPECT_STREQ(criteria.firstPattern(), "*.TXT");
    EXPECT_EQ(criteria.nextPattern(), nullptr);
}

TEST_F(ScriptTest, AnExcludeListAppliesAsOne)
{
    struct ListCase {
        const char* lists;
        uint16_t excludeMode;
        const char* patterns;
    };
    const ListCase cases[] = {
        {"EXCLUDE LIST START\n*.tmp\n*.bak\nEXCLUDE LIST END\n", 1, "*.TMP *.BAK "},
        {"INCLUDE LIST START\n*.doc\nINCLUDE LIST END\n", 0, "*.DOC "},
        // Both: the include list, so nothing the user wants is left out.
        {"EXCLUDE LIST START\n*.tmp\nEXCLUDE LIST END\nINCLUDE LIST START\n*.doc\nINCLUDE LIST END\n", 0, "*.DOC "},
    };
    for (const ListCase& c : cases) {
        DriveList list;
        SelectionCriteria& criteria = list.getCriteria();
        criteria.setExcludeMode(c.excludeMode == 0 ? 1 : 0);
        OperationSettings settings;
        drive_.writeHostFile("L.SCR", std::string("[CRITERIA]\n") + c.lists);
        ASSERT_EQ(settings.readScript("C:\\L.SCR"), 0) << c.lists;
        EXPECT_EQ(settings.applyScript(), 0);
        EXPECT_EQ(criteria.getExcludeMode(), c.excludeMode) << c.lists;
        std::string patterns;
        for (const char* p = criteria.firstPattern(); p != nullptr; p = criteria.nextPattern())
            patterns += std::string(p) + " ";
        EXPECT_EQ(patterns, c.patterns) << c.lists;
    }
}

}  // namespace
