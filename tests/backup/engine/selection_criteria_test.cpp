/*
 * Tests how SelectionCriteria decides whether a file takes part in a backup. Its static matches
 * compares one pattern with one name, while test combines the file's own tag, its attributes, date
 * and pattern list, and the tag of its parent. The first two tests run tables of cases through
 * these calls, and the last follows the state of one object: its pattern list, changed flag,
 * activity and copies.
 */
#include <gtest/gtest.h>

#include "backup/engine/file_record.h"
#include "backup/engine/selection_criteria.h"

namespace {

// The defaults give an archive file whose date word is 0x2000. The date cases below use limits of
// 0x1FFF, 0x2000 and 0x2001, one step to either side of it.
FileRecordData file(const char* name, uint8_t attributes = 0x20, uint16_t date = 0x2000)
{
    FileRecordData data;
    data.setName(name);
    data.setAttribute(attributes);
    data.setDate(date);
    return data;
}

}  // namespace

TEST(SelectionCriteria, WildcardExpansion)
{
    // The results are those of names laid out as 8 + 3 characters. "ABCDEFGHIJK" spills its last
    // three letters into the extension, "?" also accepts an empty place, and "*" without a dot
    // leaves the extension empty, so it misses README.TXT. Letter case counts here.
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "README.TXT", true},  {"*.*", "README", true},        {"*", "README", true},
        {"*", "README.TXT", false},   {"A?.TXT", "A.TXT", true},      {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "ABC.TXT", false}, {"*.BAK", "OLD.BAK", true},     {"*.BAK", "OLD.BAX", false},
        {"R*.T?T", "README.TXT", true}, {"readme.txt", "README.TXT", false}, {"ABCDEFGHIJK", "ABCDEFGH.IJK", true},
        {"*.", "README", true},       {"*.", "README.TXT", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectionCriteria::matches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(SelectionCriteria, TestsInTheirOrder)
{
    SelectionCriteria defaults;
    EXPECT_FALSE(defaults.isActive());
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and fit in the
        // table.
        void (*setup)(SelectionCriteria&);
        uint16_t tag;
        FileRecordData data;
        uint16_t parentTag;
        // 1 means selected, 0 turned down by a tag, and 3 turned down by the criteria. A file tag
        // of 1 wins over both the criteria and the parent, and a tag of 2 loses even with default
        // criteria. With tag 0 the criteria and the parent's tag decide.
        int result;
    } cases[] = {
        {"defaults select", [](SelectionCriteria&) {}, 0, file("A.TXT"), 0, 1},
        {"untagged parent", [](SelectionCriteria&) {}, 0, file("A.TXT"), 2, 0},
        {"tagged passes all", [](SelectionCriteria& c) { c.setExcludeArchive(1); }, 1, file("A.TXT"), 2, 1},
        {"untagged loses all", [](SelectionCriteria&) {}, 2, file("A.TXT"), 0, 0},
        {"archive only, clear", [](SelectionCriteria& c) { c.setArchiveOnly(1); }, 0, file("A.TXT", 0), 0, 3},
        {"archive only, set", [](SelectionCriteria& c) { c.setArchiveOnly(1); }, 0, file("A.TXT", 0x20), 0, 1},
        {"archive only and excluded archive",
         [](SelectionCriteria& c) {
             // The two settings together select no file without a tag: one refuses files lacking
             // the archive bit, the other those having it.
             c.setArchiveOnly(1);
             c.setExcludeArchive(1);
         },
         0, file("A.TXT", 0x20), 0, 3},
        {"hidden excluded", [](SelectionCriteria& c) { c.setExcludeHidden(1); }, 0, file("A.TXT", 0x22), 0, 3},
        {"on the after date", [](SelectionCriteria& c) { c.setAfterDateWord(0x2000); }, 0, file("A.TXT"), 0, 1},
        {"before the after date", [](SelectionCriteria& c) { c.setAfterDateWord(0x2001); }, 0, file("A.TXT"), 0, 3},
        {"on the before date", [](SelectionCriteria& c) { c.setBeforeDateWord(0x2000); }, 0, file("A.TXT"), 0, 1},
        {"after the before date", [](SelectionCriteria& c) { c.setBeforeDateWord(0x1FFF); }, 0, file("A.TXT"), 0,
         3},
        {"include hit",
         [](SelectionCriteria& c) {
             // One matching pattern is enough; README.TXT passes although it misses *.DOC.
             c.addPattern("*.TXT");
             c.addPattern("*.DOC");
         },
         0, file("README.TXT"), 0, 1},
        {"include miss",
         [](SelectionCriteria& c) {
             c.addPattern("*.TXT");
             c.addPattern("*.DOC");
         },
         0, file("README"), 0, 3},
        {"exclude lone star, no extension",
         [](SelectionCriteria& c) {
             // "*" matches only names without an extension, so in exclude mode it drops README and
             // keeps README.TXT.
             c.addPattern("*");
             c.setExcludeMode(1);
         },
         0, file("README"), 0, 3},
        {"exclude lone star, extension",
         [](SelectionCriteria& c) {
             c.addPattern("*");
             c.setExcludeMode(1);
         },
         0, file("README.TXT"), 0, 1},
        {"passing file, untagged parent", [](SelectionCriteria& c) { c.addPattern("*.TXT"); }, 0, file("A.TXT"), 2,
         0},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps settings from leaking into the next one.
        SelectionCriteria criteria;
        c.setup(criteria);
        EXPECT_EQ(criteria.test(c.tag, c.data, c.parentTag), c.result) << c.what;
    }
}

TEST(SelectionCriteria, PatternsChangedFlagActivityAndCopies)
{
    SelectionCriteria criteria;
    EXPECT_FALSE(criteria.isChanged());
    EXPECT_EQ(criteria.addPattern("*.TXT"), 1);
    // A duplicate is refused with 0 and the list keeps its order, as the walk below shows.
    // nextPattern returns null after the last pattern.
    EXPECT_EQ(criteria.addPattern("*.TXT"), 0);
    EXPECT_EQ(criteria.addPattern("*.DOC"), 1);
    EXPECT_TRUE(criteria.isChanged());
    EXPECT_TRUE(criteria.isActive());
    EXPECT_STREQ(criteria.firstPattern(), "*.TXT");
    EXPECT_STREQ(criteria.nextPattern(), "*.DOC");
    EXPECT_EQ(criteria.nextPattern(), nullptr);

    // The flag is cleared first, so that the check after it can only see the effect of
    // setExcludeMode.
    criteria.setChanged(0);
    criteria.setExcludeMode(1);
    EXPECT_TRUE(criteria.isChanged());
    criteria.setAfterDate(16, 3, 15);
    uint16_t y = 0, m = 0, d = 0;
    // The year counts from 1980, so 16 is 1996. The call returns the packed word, 8192 + 96 + 15 =
    // 8303, and also fills in the three parts.
    EXPECT_EQ(criteria.getAfterDate(&y, &m, &d), (16 << 9) | (3 << 5) | 15);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 15);

    SelectionCriteria copy(criteria);
    // Removing the pattern after the copy was made shows whether the two objects share a list.
    criteria.removePattern("*.TXT");
    EXPECT_STREQ(criteria.firstPattern(), "*.DOC");
    EXPECT_STREQ(copy.firstPattern(), "*.TXT") << "the copy has its own list";
    EXPECT_EQ(copy.getExcludeMode(), 1);
    EXPECT_EQ(copy.getAfterDate(&y, &m, &d), criteria.getAfterDate(&y, &m, &d));

    SelectionCriteria modeOnly;
    modeOnly.setExcludeMode(1);
    EXPECT_FALSE(modeOnly.isActive()) << "the exclude mode alone does not count";
    modeOnly.setExcludeSystem(1);
    EXPECT_EQ(modeOnly.getExcludeSystem(), 1);
    EXPECT_TRUE(modeOnly.isActive());
}
