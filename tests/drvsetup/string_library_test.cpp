/*
 * Checks that numbered texts come back from a string library, whether its bytes are put together
 * here or by the builder tool. A library is an index of 16-bit offsets, low byte first, followed
 * by the texts, each ended by a newline. OpenStringLibrary takes the path of the program and finds
 * GANTRY.SLB beside it; the read calls then work on that one open library until
 * CloseStringLibrary.
 */
#include "drvsetup/string_library.h"

#include <cstdlib>
#include <cstring>

#include "temp_dir.h"

namespace {

// A library of the given texts (NULL for a missing string) in the file layout.
std::string BuildLibrary(const std::vector<const char*>& texts, bool finalNewline = true) {
    std::string index, body;
    // Offsets count from the start of the file, so the first text lies right behind the index:
    // with 7 entries, at 14.
    size_t offset = 2 * texts.size();
    for (size_t i = 0; i < texts.size(); ++i) {
        // Marks a number that has no text; it takes an index entry but adds nothing to the body.
        unsigned value = 0xFFFF;
        if (texts[i]) {
            value = static_cast<unsigned>(offset);
            body += texts[i];
            if (finalNewline || i + 1 < texts.size()) body += "\n";
            // Taken from the body's length, so a missing string leaves the next text's offset
            // unchanged.
            offset = 2 * texts.size() + body.size();
        }
        index += static_cast<char>(value & 0xFF);
        index += static_cast<char>(value >> 8);
    }
    return index + body;
}

}  // namespace

class StringLibraryTest : public TempDirTest {
protected:
    // The open library is shared by the whole process, so it is closed before the directory goes
    // and before another test opens its own.
    void TearDown() override {
        CloseStringLibrary();
        TempDirTest::TearDown();
    }
    void open(const std::string& bytes) {
        writeFile((dir / "GANTRY.SLB").string(), bytes);
        // GANTRY.EXE does not exist here; its path only tells where to look for the library.
        ASSERT_NE(OpenStringLibrary((dir / "GANTRY.EXE").string().c_str()), nullptr);
    }
};

// The escapes are @7 for a tab, @8 for a newline and @9 for a quote. A doubled @ is no escape: in
// "@@9" the first @ stays and the rest becomes a quote. A CR before the newline is dropped.
TEST_F(StringLibraryTest, ReadsTextsAndExpandsEscapes) {
    open(BuildLibrary({"plain", "say @9hello@9@8", nullptr, "tab@7here", "at @@9 sign", "dos line\r", "last"}, false));
    struct Case {
        int n;
        const char* text;
    } cases[] = {
        {0, "plain"},
        {1, "say \"hello\"\n"},
        {3, "tab\there"},
        {4, "at @\" sign"},
        {5, "dos line"},
        {6, "last"},   // the last text without a newline is read whole
    };
    for (const Case& c : cases) EXPECT_STREQ(LibraryString(c.n), c.text) << c.n;
    // ReadLibraryString tells a missing text from an empty one by returning null; LibraryString
    // turns it into an empty string that callers can print.
    EXPECT_EQ(ReadLibraryString(StringLibraryFile(), 2), nullptr);
    EXPECT_STREQ(LibraryString(2), "");
}

TEST_F(StringLibraryTest, TextsBeyond32KiBRead) {
    // Offsets are unsigned 16-bit: texts starting past 32767 and up to 65534 are reachable.
    std::vector<std::string> texts;
    for (int i = 0; i < 250; ++i) texts.push_back(std::to_string(i) + std::string(240, 'x'));
    std::vector<const char*> pointers;
    // A second loop, because growing the vector above can move the strings and leave earlier
    // pointers dangling.
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    open(BuildLibrary(pointers));
    // The index takes 500 bytes, so text 130 starts at 32110, just below the signed limit, while
    // 200 starts at 49190 and 249 at 61146.
    for (int n : {130, 200, 249}) EXPECT_EQ(LibraryString(n), texts[static_cast<size_t>(n)]) << n;
}

TEST_F(StringLibraryTest, LongTextsAreCutAndExpansionRunsInOrder) {
    std::string longText(300, 'a');
    open(BuildLibrary({longText.c_str(), "@@99", "@98"}));
    EXPECT_EQ(std::string(LibraryString(0)), std::string(254, 'a'));
    EXPECT_STREQ(LibraryString(1), "@\"9");
    EXPECT_STREQ(LibraryString(2), "\"8");   // "@9" is expanded before "@8" is looked for
    std::string t = "a@8b@7c@9";
    EXPECT_EQ(ExpandLibraryEscapes(t), "a\nb\tc\"");
}

TEST_F(StringLibraryTest, MissingLibraryDoesNotOpen) {
    EXPECT_EQ(OpenStringLibrary((dir / "GANTRY.EXE").string().c_str()), nullptr);
    EXPECT_STREQ(LibraryString(0), "");
}

TEST(ShippedStringLibraryTest, HoldsEveryNumberTheScreensUse) {
    ASSERT_NE(OpenStringLibrary(TAVIK_BINARY_DIR "/drvsetup/gantry"), nullptr);
    const int used[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  16,  17,
                        18,  19,  20,  21,  24,  25,  26,  27,  30,  33,  34,  36,  46,  77,  78,  79,  80,
                        82,  84,  85,  86,  87,  88,  89,  90,  93,  96,  97,  101, 102, 103, 104, 105, 107,
                        108, 109, 110, 111, 112, 113, 114, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125,
                        126, 127, 128, 129, 130, 131};
    for (int n : used) {
        // Uses the call that returns null, since LibraryString would hide a missing number behind
        // an empty text.
        const char* text = ReadLibraryString(StringLibraryFile(), n);
        ASSERT_NE(text, nullptr) << n;
        EXPECT_GT(std::strlen(text), 0u) << n;
    }
    EXPECT_EQ(ReadLibraryString(StringLibraryFile(), 15), nullptr);
    CloseStringLibrary();
}

TEST_F(StringLibraryTest, BuilderWritesTheLayoutAndRefusesBadSources) {
    const std::string tool = TAVIK_BINARY_DIR "/drvsetup/gantry_make_slb";
    const std::string source = (dir / "strings.txt").string();
    const std::string library = (dir / "GANTRY.SLB").string();
    // Gives the tool's exit status, zero for success; its messages are discarded because the bad
    // sources make it complain.
    auto build = [&](const std::string& text) {
        writeFile(source, text);
        return std::system((tool + " " + source + " " + library + " 2>/dev/null").c_str());
    };
    ASSERT_EQ(build("# comment\r\n0\tfirst\r\n2\tsay @9hi@9\n"), 0);
    // Three entries fill 6 bytes, so text 0 is at 6, number 1 is missing, and "first" with its
    // newline puts text 2 at 12, or 0x0C. A kept CR would have made that 13. The length is given
    // because the bytes contain NULs.
    EXPECT_EQ(readFile(library).substr(0, 6), std::string("\x06\x00\xFF\xFF\x0C\x00", 6));
    ASSERT_NE(OpenStringLibrary((dir / "GANTRY.EXE").string().c_str()), nullptr);
    EXPECT_STREQ(LibraryString(0), "first");
    EXPECT_EQ(ReadLibraryString(StringLibraryFile(), 1), nullptr);
    EXPECT_STREQ(LibraryString(2), "say \"hi\"");
    // A number twice, no number, no tab, a text too long to read back whole, no strings.
    const std::vector<std::string> bad{"0\ta\n0\tb\n", "x\ttext\n", "7 no tab\n", "1\t" + std::string(254, 'a') + "\n", ""};
    for (const std::string& text : bad) EXPECT_NE(build(text), 0) << text;
}
