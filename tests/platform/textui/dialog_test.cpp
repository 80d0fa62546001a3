#include "platform/textui/dialog.h"

#include "kit_fixture.h"
#include "platform/textui/keys.h"

using namespace textui;

using DialogTest = KitTest;

TEST_F(DialogTest, DrawsFrameHeaderClippedLabelsAndButtons) {
    Dialog d({11, 6, 30, 10}, greyDialogColors());
    d.window().addHeader(" Title ", FrameHeader::eTopCenter);
    d.writeText(1, 1, std::string(70, 'x'), 0x1F);
    d.addButton("&OK", 4, 2, 8, 200, true);
    d.addButton("&Cancel", 4, 12, 8, 4);
    host.snap("s");
    EXPECT_EQ(d.process(), ccError);
    EXPECT_EQ(d.getLastError(), keInputClosed);
    EXPECT_EQ(d.getLastError(), keNone);
    // Frame corners one cell outside the interior, header centred on the top line.
    EXPECT_EQ(cell(5, 10).ch, 0xDA);
    EXPECT_EQ(cell(11, 31).ch, 0xD9);
    EXPECT_EQ(rowText(5, 17, 7), " Title ");
    // The label stops at the interior's right edge.
    EXPECT_EQ(cell(6, 30), (Cell{'x', 0x1F}));
    EXPECT_EQ(cell(6, 31).ch, 0xB3);
    // The focused first button shows its arrows; the hot key letter of the other is marked.
    EXPECT_EQ(cell(9, 12), (Cell{0x10, 0x1F}));
    EXPECT_EQ(rowText(9, 23, 6), "Cancel");
    EXPECT_EQ(cell(9, 23).attr, greyDialogColors().hotkey);
    EXPECT_EQ(host.shots().at("s").text, kit().screen().text());
}

TEST_F(DialogTest, KeysPickCommands) {
    struct Case {
        std::vector<uint16_t> keys;
        uint16_t command;
    } cases[] = {
        {{kEnter}, 201},                       // focus on the first control, an entry field: default button
        {{kTab, kEnter}, 200},                 // Enter presses the focused button
        {{kTab, kTab, kSpace}, 201},           // Space too
        {{kShiftTab, kEnter}, 201},            // Shift-Tab wraps round to the last
        {{kEsc}, ccQuit},
        {{kF1}, ccHelp},
        {{altKey('n')}, 200},                  // Alt and the hot key
        {{kTab, 'd'}, 201},                    // a plain hot key while a button has the focus
    };
    for (const Case& c : cases) {
        startKit(host);
        Dialog d({10, 5, 40, 12}, greyDialogColors());
        d.addEntry(2, 2, 5, "X", "");
        d.addButton("&Next", 5, 2, 8, 200);
        d.addButton("&Done", 5, 12, 8, 201, true);
        for (uint16_t k : c.keys) host.key(k);
        EXPECT_EQ(d.process(), c.command) << c.keys.size();
    }
}

TEST_F(DialogTest, MouseOnButtonAndDialogTooBigForScreen) {
    {
        Dialog d({10, 5, 40, 12}, greyDialogColors());
        d.addButton("Go", 5, 4, 8, 222);
        host.click(9, 15);
        EXPECT_EQ(d.process(), 222);
    }
    Dialog big({10, 20, 40, 30}, greyDialogColors());
    EXPECT_FALSE(big.init());
    EXPECT_EQ(big.process(), ccError);
    EXPECT_EQ(big.getLastError(), keNoRoom);
}

TEST_F(DialogTest, EraseRestoresWhatWasUnder) {
    kit().setTextAttr(0x10);
    kit().clearScreen();
    std::string before = kit().screen().attributes();
    {
        Dialog d({10, 5, 40, 12}, greyDialogColors());
        d.window().setExplode(20);
        d.process();
        EXPECT_GT(host.pauses(), 0);
        EXPECT_EQ(cell(6, 10).attr, 0x71);
    }
    EXPECT_EQ(kit().screen().attributes(), before);
}

TEST_F(DialogTest, CheckClusterTogglesBoundFlags) {
    bool a = false, b = true;
    Dialog d({5, 3, 60, 20}, greyDialogColors());
    CheckCluster& cl = d.addCluster(3, 4, 20);
    cl.add("Alpha", a);
    cl.add("Beta", b);
    d.addButton("OK", 10, 3, 8, 200, true);
    host.key(kSpace).key(kDown).key(kSpace).key(kSpace).click(6, 10).snap("s").key(kEnter);
    EXPECT_EQ(d.process(), 200);
    EXPECT_TRUE(a);    // toggled by Space
    EXPECT_FALSE(b);   // toggled twice by Space, once by the mouse
    // The frame is at dialog row 2, the items below it: "[X] Alpha" at screen row 5.
    EXPECT_EQ(rowText(5, 8, 9), "[X] Alpha");
    EXPECT_EQ(cell(4, 7).ch, 0xDA);
}

TEST_F(DialogTest, EntryFieldPictureAndTypeOver) {
    Dialog d({5, 3, 60, 20}, greyDialogColors());
    EntryField& digits = d.addEntry(2, 10, 3, "9", "255");
    EntryField& any = d.addEntry(4, 10, 4, "!", "ab");
    digits.setPrompt("Volume:", 2, 1);
    d.addButton("OK", 10, 3, 8, 200, true);
    host.type("1x2").key(kBackspace).type("7").key(kHome).type("9").type("9").key(kTab).key(kEnd).type("cd").key(kEnter);
    EXPECT_EQ(d.process(), 200);
    EXPECT_EQ(digits.text(), "917");   // typed over, x refused, edited, then 9 before and the third refused as full
    EXPECT_EQ(any.text(), "abCD");
    EXPECT_EQ(kit().beepCount(), 2);
    EXPECT_EQ(rowText(4, 5, 7), "Volume:");
}

TEST_F(DialogTest, PickListFrameCursorCallbackAndCount) {
    std::vector<std::string> items{"one", "two", "three", "four", "five"};
    std::vector<int> moves;
    Dialog d({5, 3, 60, 20}, greyDialogColors());
    d.addButton("OK", 12, 30, 8, 200, true);
    PickList& list = d.addPickList(2, 2, 10, 3, 5, [&](int n) {
        return n >= 1 && n <= static_cast<int>(items.size()) ? items[static_cast<size_t>(n - 1)] : std::string();
    });
    list.setCursorMoved([&](int n) { moves.push_back(n); });
    host.snap("unfocused").key(kTab).key(kDown).key(kDown).key(kDown).snap("focused").key(kEnd).key(kEnter);
    EXPECT_EQ(d.process(), 200);
    EXPECT_EQ(moves, (std::vector<int>{2, 3, 4, 5}));
    // Frame top-left at dialog (2,2): screen row 4, column 6.
    const std::string& un = host.shots().at("unfocused").text;
    const std::string& fo = host.shots().at("focused").text;
    EXPECT_NE(un.find("┌──────────┐"), std::string::npos);
    EXPECT_NE(fo.find("╔══════════╗"), std::string::npos);
    EXPECT_NE(fo.find("║four      ↓"), std::string::npos);   // scrolled so the cursor shows
    list.setItemCount(2);
    EXPECT_EQ(list.current(), 2);
    list.setItemCount(0);
    EXPECT_EQ(list.current(), 0);
}

TEST_F(DialogTest, KeyTablesSaveAndRestore) {
    KeyTable standard = kit().dialogKeys();
    kit().saveKeyTables();
    kit().dialogKeys().bind(kLeft, kaPrevField);
    kit().dialogKeys().bind(kEsc, kaNone);
    EXPECT_EQ(kit().dialogKeys().lookup(kLeft), kaPrevField);
    kit().restoreKeyTables();
    EXPECT_TRUE(kit().dialogKeys() == standard);
    EXPECT_EQ(kit().dialogKeys().lookup(kEsc), kaQuit);
}

TEST_F(DialogTest, LineModesAndScreenText) {
    EXPECT_EQ(kit().screen().rows(), 25);
    kit().setRows(50);
    EXPECT_TRUE(kit().screen().font8x8());
    EXPECT_EQ(kit().screen().rows(), 50);
    kit().setRows(43);
    EXPECT_EQ(kit().screen().rows(), 43);
    kit().setRows(30);
    EXPECT_EQ(kit().screen().rows(), 25);
    kit().setTextAttr(0x1F);
    kit().clearScreen();
    kit().screen().put(2, 3, Cell{0xC9, 0x4E});
    std::string text = kit().screen().text();
    std::string attrs = kit().screen().attributes();
    EXPECT_EQ(text.substr(81, 3 + 3 - 1), "  ╔");
    EXPECT_EQ(attrs.substr(161 + 4, 2), "4E");
    EXPECT_EQ(attrs.substr(0, 4), "1F1F");
}
