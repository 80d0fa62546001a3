/*
 * Checks the mapping of host file names to DOS 8.3 names and the matching of DOS wildcards.
 * shortNames() takes a whole directory at once, because uniqueness can only be judged across all
 * its names, and returns the results in input order. isShortName() then serves as the judge of
 * what it produced.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/dos/dos_names.h"

TEST(DosNames, ShortNameRules)
{
    // The base has one to eight characters; a dot must be followed by one to three more, and a
    // second dot is refused.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"README.TXT", true}, {"readme.txt", true}, {"A", true},        {"12345678.123", true},
        {"$#!~.{}", true},    {"123456789", false}, {"A.1234", false},  {".PROFILE", false},
        {"A.", false},        {"A.B.C", false},     {"A B.TXT", false}, {"A+B", false},
        {"", false},          {"\xC3\xA9T\xC3\xA9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::isShortName(c.name), c.valid) << c.name;
}

TEST(DosNames, ValidNamesPassUpperCasedAndTheFirstOfACaseClashKeepsIt)
{
    const auto names = dos::shortNames({"readme.txt", "Makefile", "README.TXT"});
    EXPECT_EQ(names[1], "MAKEFILE");
    EXPECT_EQ(names[2], "README.TXT");   // byte order puts upper case first
    EXPECT_NE(names[0], "README.TXT");
    EXPECT_TRUE(dos::isShortName(names[0]));
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".TXT");
}

TEST(DosNames, MangledNamesAreStableUniqueAndValid)
{
    const std::vector<std::string> hosts = {"A Long File Name.document", ".hidden", "name.with.dots.txt",
                                            "r\xC3\xA9sum\xC3\xA9.pdf", "+++"};
    const auto alone = dos::shortNames({hosts[0]});
    auto crowded = hosts;
    // This entry is already valid and resembles a mangled form of hosts[0], so it tests for a
    // collision. hosts[0] must still get the name it had alone.
    crowded.push_back("ALONGF~1.DOC");
    crowded.push_back("zzz.txt");
    const auto names = dos::shortNames(crowded);
    EXPECT_EQ(names[0], alone[0]) << "a long name's short name does not depend on its neighbours";
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    for (const auto& n : names)
        EXPECT_TRUE(dos::isShortName(n)) << n;
    // The space is dropped, giving AL, and the extension is cut to three letters.
    EXPECT_EQ(names[0].substr(0, 2), "AL");
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".DOC");
    EXPECT_EQ(names[2].substr(names[2].size() - 4), ".TXT");
}

TEST(DosNames, PatternsMatchAsDosDoes)
{
    // Base and extension match separately: `*` alone demands an empty extension, while `*.*`
    // accepts one. A `?` at the end of a part may also match nothing.
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "README.TXT", true}, {"*.*", "MAKEFILE", true}, {"*.CAT", "960315KW.CAT", true},
        {"*.CAT", "960315KW.BAK", false}, {"A?.TXT", "A.TXT", true}, {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "ABC.TXT", false}, {"*", "MAKEFILE", true}, {"*", "README.TXT", false},
        {"read*.t*", "README.TXT", true}, {"README.TXT", "README.TXT", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}
