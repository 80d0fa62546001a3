/*
 * Checks the message box in two stages: the layout as plain arithmetic, then the box itself on a
 * headless host. The layout tests pass text, type flags and screen size to LayOutMessageBox and
 * compare the lines, corners and button places it returns. The others script keys into a host,
 * start the kit on it and call ShowMessageBox, which returns the result of the chosen button, or 0
 * if the box does not fit or the input ends. The kit is shared state, so it is stopped after each
 * of these tests.
 */
#include "drvsetup/message_box.h"

#include <gtest/gtest.h>

#include "platform/textui/host_headless.h"
#include "platform/textui/keys.h"
#include "platform/textui/kit.h"

using namespace textui;

TEST(MessageBoxLayoutTest, WrapsAtWordsAndPlacesTheBox) {
    // 100 characters: words of 9 letters and a blank.
    std::string text;
    for (int i = 0; i < 10; ++i) text += std::string(9, static_cast<char>('a' + i)) + (i < 9 ? " " : "");
    MessageBoxLayout box = LayOutMessageBox(text.c_str(), MB_YESNO, 25, 80);
    // A word joins while the line's length plus the word's is at most 35 (blanks not
    // counted): 29 + 9 = 38 closes each line after three words.
    EXPECT_EQ(box.lines, (std::vector<std::string>{"aaaaaaaaa bbbbbbbbb ccccccccc", "ddddddddd eeeeeeeee fffffffff",
                                                    "ggggggggg hhhhhhhhh iiiiiiiii", "jjjjjjjjj"}));
    // J = L + 4 = 8.
    EXPECT_EQ(box.firstRow, 12 - 4);
    // The box is centred and J rows further down it ends: 25 / 2 - 8 / 2 = 8, and 8 + 8 = 16.
    EXPECT_EQ(box.lastRow, 16);
    EXPECT_EQ(box.firstCol, 40 - 17);
    // The last column lies the text width plus 3 to the right of the first: 35 + 3 = 38.
    EXPECT_EQ(box.lastCol, 23 + 38);
    EXPECT_EQ(box.buttonRow, 7);
    // Two buttons stand near the thirds of the 38 columns, in integer arithmetic: 12 - 3 = 9 and
    // 25 - 1 = 24.
    EXPECT_EQ(box.buttonCols, (std::vector<int>{38 / 3 - 3, 2 * 38 / 3 - 1}));
    EXPECT_EQ(box.buttonResults, (std::vector<int16_t>{IDYES, IDNO}));
}

TEST(MessageBoxLayoutTest, TypesAndLineBreaks) {
    // One button goes to the middle, two to the thirds and three to the quarters of the span,
    // which is the width plus 3: 38, or 68 for a wide box. Type 0x77 gets a single button at 16,
    // as MB_OK does. An empty line between two newlines is kept, but a newline at the end adds no
    // line.
    struct Case {
        const char* text;
        uint16_t type;
        std::vector<std::string> lines;
        std::vector<int> buttonCols;
        int width;
    } cases[] = {
        {"short\nline", MB_OK, {"short", "line"}, {19 - 3}, 35},
        {"a b\n\nc", MB_ABORTRETRYIGNORE, {"a b", "", "c"}, {38 / 4 - 4, 19 - 3, 3 * 38 / 4 - 1}, 35},
        {"ends with newline\n", MB_OKCANCEL | MB_LEFTTEXT, {"ends with newline"}, {38 / 3 - 3, 2 * 38 / 3 - 1}, 35},
        {"x", MB_WIDE | MB_YESNOCANCEL, {"x"}, {68 / 4 - 4, 34 - 3, 3 * 68 / 4 - 1}, 65},
        {"y", 0x77, {"y"}, {16}, 35},
    };
    for (const Case& c : cases) {
        MessageBoxLayout box = LayOutMessageBox(c.text, c.type, 25, 80);
        EXPECT_EQ(box.lines, c.lines) << c.text;
        EXPECT_EQ(box.buttonCols, c.buttonCols) << c.text;
        EXPECT_EQ(box.width, c.width) << c.text;
    }
    std::string wide;
    for (int i = 0; i < 13; ++i) wide += "word ";
    EXPECT_EQ(LayOutMessageBox(wide.c_str(), MB_WIDE, 25, 80).lines.size(), 1u);   // 64 characters fit 65
    // Seven words make 34 characters, and 34 + 4 = 38 is over 35, so the other six go to a second
    // line.
    EXPECT_EQ(LayOutMessageBox(wide.c_str(), 0, 25, 80).lines.size(), 2u);
    EXPECT_TRUE(LayOutMessageBox("x", MB_LEFTTEXT, 25, 80).leftText);
    // MB_WIDE wins over MB_LEFTTEXT, and below over MB_EXPLODE.
    EXPECT_FALSE(LayOutMessageBox("x", MB_LEFTTEXT | MB_WIDE, 25, 80).leftText);
    EXPECT_TRUE(LayOutMessageBox("x", MB_EXPLODE, 25, 80).explode);
    EXPECT_FALSE(LayOutMessageBox("x", MB_EXPLODE | MB_WIDE, 25, 80).explode);
    // A word longer than the line is cut hard at 35 characters: 35 + 35 + 10.
    EXPECT_EQ(LayOutMessageBox(std::string(80, 'z').c_str(), 0, 25, 80).lines,
              (std::vector<std::string>{std::string(35, 'z'), std::string(35, 'z'), std::string(10, 'z')}));
}

TEST(MessageBoxLayoutTest, NextWordSplits) {
    bool nl = false;
    EXPECT_STREQ(NextWord("  one two\nthree", " ", &nl), "one");
    EXPECT_FALSE(nl);
    // As with strtok, a null text goes on where the last call stopped. The flag tells whether a
    // line break follows the word returned, so it is set with "two" and not with "three".
    EXPECT_STREQ(NextWord(nullptr, " ", &nl), "two");
    EXPECT_TRUE(nl);
    EXPECT_STREQ(NextWord(nullptr, " ", &nl), "three");
    EXPECT_EQ(NextWord(nullptr, " ", &nl), nullptr);
}

class MessageBoxTest : public ::testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so the kit stops while its host
    // still exists.
    void TearDown() override { stopKit(); }
    // The case loop calls this repeatedly with no stopKit in between, so startKit has to cope with
    // a kit already running.
    int16_t show(const char* text, const char* caption, uint16_t type) {
        startKit(host);
        return ShowMessageBox(nullptr, text, caption, type);
    }
    HeadlessHost host;
};

TEST_F(MessageBoxTest, AnswersWithTheButtonsResults) {
    // Left on the first button wraps round to the last. Down moves on like Right, Space presses
    // like Enter, and a button's letter answers at once.
    struct Case {
        uint16_t type;
        std::vector<uint16_t> keys;
        int16_t result;
    } cases[] = {
        {MB_YESNO, {kEnter}, IDYES},
        {MB_YESNO, {kRight, kEnter}, IDNO},
        {MB_YESNO, {kTab, kShiftTab, kEnter}, IDYES},
        {MB_YESNO, {kEsc}, IDCANCEL},   // Esc answers Cancel even without a Cancel button
        {MB_YESNO, {'n'}, IDNO},
        {MB_ABORTRETRYIGNORE, {kLeft, kEnter}, IDIGNORE},
        {MB_RETRYCANCEL, {kDown, kSpace}, IDCANCEL},
        {MB_OK, {}, 0},                 // the kit's error command
    };
    for (const Case& c : cases) {
        HeadlessHost fresh;
        // Assigning a fresh host clears the script and keeps the same object for the kit.
        host = fresh;
        for (uint16_t k : c.keys) host.key(k);
        EXPECT_EQ(show("Question?", "Caption", c.type), c.result) << c.type;
    }
}

TEST_F(MessageBoxTest, DrawsCaptionTextAndButtonsAndRestoresKeyTables) {
    host.snap("box").key(kEnter);
    startKit(host);
    // The box may change the dialog keys while it is open, so a copy is kept to compare with
    // afterwards.
    KeyTable before = kit().dialogKeys();
    // This attribute differs from the box's 0x71, so a cell the box failed to put back would show.
    kit().setTextAttr(0x10);
    kit().clearScreen();
    EXPECT_EQ(ShowMessageBox(nullptr, "Leave this screen without saving the changes?", "Discard", MB_YESNO), IDYES);
    EXPECT_TRUE(kit().dialogKeys() == before);
    EXPECT_TRUE(kit().mouseShown());
    // The attributes hold two digits per cell and a line end, 2 * 80 + 1 = 161 characters per row.
    // Offset 9 * 161 + 2 * 30 is thus the cell in row 10, column 31.
    const ScreenShot& shot = host.shots().at("box");
    // 2 lines: J = 6, rows 9..15, columns 23..61; the frame lies one cell outside.
    std::vector<std::string> rows;
    size_t at = 0;
    // The vector counts from 0 and the screen from 1: rows[7] is screen row 8, the frame line just
    // above the box.
    for (int r = 0; r < 25; ++r) {
        size_t nl = shot.text.find('\n', at);
        rows.push_back(shot.text.substr(at, nl - at));
        at = nl + 1;
    }
    EXPECT_NE(rows[7].find(" Discard "), std::string::npos);
    EXPECT_NE(rows[9].find("Leave this screen without saving the"), std::string::npos);
    EXPECT_NE(rows[10].find("changes?"), std::string::npos);
    EXPECT_NE(rows[12].find("Yes"), std::string::npos);
    EXPECT_NE(rows[12].find("No"), std::string::npos);
    // Text blue on light grey; the screen under the box is put back afterwards.
    EXPECT_EQ(shot.attributes.substr(9 * 161 + 2 * 30, 2), "71");
    EXPECT_EQ(kit().screen().at(10, 30).attr, 0x10);
}

TEST_F(MessageBoxTest, NoBoxWhenItDoesNotFit) {
    std::string tall;
    // 30 lines need J = 34 rows, more than the 25 there are.
    for (int i = 0; i < 30; ++i) tall += "line\n";
    EXPECT_EQ(show(tall.c_str(), nullptr, MB_OK), 0);
    EXPECT_EQ(host.waits(), 0);
}
