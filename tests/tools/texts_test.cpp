// The program's texts: one resource module from every library's script, the peripheral
// type and ANSI version texts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "platform/zapp/app.h"
#include "tools/app_strings.h"
#include "tools/device_texts.h"

namespace {

struct Texts : ::testing::Test {
    host::Session session;
    zApp app{win::moduleInstance("PROBIX")};
};

TEST_F(Texts, TheModuleParsesAndHoldsTheStringTable)
{
    // The pointer is asserted because the checks below dereference it; an empty error text means
    // that the scripts parsed.
    const win::ResourceSet* resources = win::resourcesOf(win::moduleInstance("PROBIX"));
    ASSERT_NE(nullptr, resources);
    EXPECT_EQ("", resources->error);
    EXPECT_EQ("TavikSCSI Tools for Windows", appString(11000));
    EXPECT_EQ("Log file C:\\A.LOG opened successfully.", appFormat(12000, "C:\\A.LOG"));
    // An id without a string yields an empty text, not a failure.
    EXPECT_EQ("", appString(1));
    for (const char* menu : {"#10000", "#10001", "#10002", "#10004", "#10005"})
        EXPECT_EQ(1u, resources->menus.count(menu)) << menu;
    for (const char* dialog : {"#9000", "#9001", "#9012", "#9038", "#9044"})
        EXPECT_EQ(1u, resources->dialogs.count(dialog)) << dialog;
}

// The expected texts keep two number styles, 0x09 for some types and a bare 0a for others. The
// cases also pin the edges: 31 is the last type with a text of its own, and 32 and 255 are
// invalid.
TEST_F(Texts, PeripheralTypes)
{
    const struct {
        uint16_t type;
        const char* text;
    } cases[] = {
        {0, "Direct access device (0x00)"},   {3, "Processor device (0x03)"},
        {9, "Communications device (0x09)"},  {10, "Graphics pre-press device (0a)"},
        {11, "Graphics pre-press device (0b)"}, {12, "Reserved (0c)"},
        {30, "Reserved (1e)"},                {31, "Unknown device (0x1F)"},
        {32, "Invalid device type (20)"},     {255, "Invalid device type (ff)"},
    };
    char text[80];
    for (const auto& c : cases) EXPECT_STREQ(c.text, getPeripheralTypeText(c.type, text, sizeof text)) << c.type;
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the long text is cut to "Process"
    // and stays terminated.
    EXPECT_STREQ("Process", getPeripheralTypeText(3, small, sizeof small));
}

// The module takes the first script's text for an id that two scripts give, so a text edited
// in the second would silently never show.
TEST(TextScripts, EveryStringIdIsInOneScriptOnly)
{
    std::map<int, std::string> owner;
    // Matches a line such as 11000, "Text" and captures the number; the quote must follow the
    // comma, which leaves other lines out.
    const std::regex entry(R"(^\s*(\d+),\s*")");
    for (const char* script : {"tools/probix.rc", "tools/devices/devices.rc", "tools/optical/optical.rc"}) {
        std::ifstream in(std::string(TAVIK_SOURCE_DIR) + "/" + script);
        ASSERT_TRUE(in) << script;
        bool strings = false;
        for (std::string line; std::getline(in, line);) {
            // Finding the word at position 0 makes this a prefix test. Only lines between
            // STRINGTABLE and an unindented END count, so ids in menus and dialogs are not taken
            // for strings.
            if (line.rfind("STRINGTABLE", 0) == 0) strings = true;
            if (line.rfind("END", 0) == 0) strings = false;
            std::smatch m;
            if (!strings || !std::regex_search(line, m, entry)) continue;
            // emplace keeps the first owner and reports false for a repeated id, so the message
            // can name both scripts. A repeat within one script fails too.
            const auto [at, added] = owner.emplace(std::stoi(m[1]), script);
            EXPECT_TRUE(added) << m[1] << " in " << at->second << " and " << script;
        }
    }
    // Guards against an empty pass: if the pattern matched nothing, the loop would check no id at
    // all.
    EXPECT_GT(owner.size(), 100u);
}

}  // namespace
