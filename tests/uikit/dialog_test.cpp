// The dialog base: owner-draw messages routed to the list by control id, attribute requests
// to the wrappers; and the wrappers' answers for every kind and part.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "uikit/dorvex_controls.h"
#include "uikit/dorvex_dialog.h"
#include "uikit/owner_lists.h"

namespace {

struct Hooked : zOwnerListBox {
    using zOwnerListBox::zOwnerListBox;
    int draws = 0, measures = 0, compares = 0;
    int onDrawItem(zEvent*) override { return ++draws; }
    int onMeasureItem(zEvent*) override { return ++measures; }
    int onCompareItem(zEvent* e) override
    {
        ++compares;
        const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(e->parm2());
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
};

// Counts the attribute requests that reach it and answers like a check box wrapper.
struct CountingBox : zDorvexCheckBox {
    using zDorvexCheckBox::zDorvexCheckBox;
    int requests = 0;
    int setControlAttributes(zEvent* e) override
    {
        ++requests;
        return zDorvexCheckBox::setControlAttributes(e);
    }
};

struct DialogBase : ::testing::Test {
    host::Session session;
    zApp app{win::moduleInstance("UIKIT")};
    void SetUp() override { VTREGISTERDEFAULTS(); }
    void TearDown() override { VTRELEASEDEFAULTS(); }
};

TEST_F(DialogBase, OwnerDrawMessagesReachTheListWithThatControlId)
{
    zDorvexDialog dialog(nullptr, zResId("LISTS"));
    Hooked list(1, &dialog, 300);
    zOwnerComboBox combo(0, &dialog, 301);
    // A sorted owner-drawn list asks the dialog to compare on every insertion.
    EXPECT_EQ(0, list.add(30));
    EXPECT_EQ(0, list.add(10));
    EXPECT_EQ(1, list.add(20));
    EXPECT_GE(list.compares, 2);
    EXPECT_EQ(10u, list.item(0));
    EXPECT_EQ(30u, list.item(2));
    EXPECT_EQ(0u, list.item(3));
    EXPECT_EQ(0, combo.add(7));
    EXPECT_EQ(1, combo.add(7));
    EXPECT_EQ(0, combo.selection(static_cast<DWORD>(7)));

    DRAWITEMSTRUCT draw{ODT_LISTBOX, 300, 0, ODA_DRAWENTIRE, 0, list.hwnd(), 0, {}, 10};
    const int before = list.draws;
    SendMessage(dialog.hwnd(), WM_DRAWITEM, 300, reinterpret_cast<LPARAM>(&draw));
    EXPECT_EQ(before + 1, list.draws);
    // A button's owner draw is answered without reaching any list.
    DRAWITEMSTRUCT button{ODT_BUTTON, 300, 0, ODA_DRAWENTIRE, 0, list.hwnd(), 0, {}, 0};
    zEvent e(dialog.hwnd(), WM_DRAWITEM, 300, reinterpret_cast<LPARAM>(&button));
    EXPECT_EQ(1, dialog.onOwnerDraw(&e));
    EXPECT_EQ(before + 1, list.draws);
    // No object with the id: answered 1, nothing called.
    DRAWITEMSTRUCT stray{ODT_LISTBOX, 399, 0, ODA_DRAWENTIRE, 0, 0, 0, {}, 0};
    zEvent s(dialog.hwnd(), WM_DRAWITEM, 399, reinterpret_cast<LPARAM>(&stray));
    EXPECT_EQ(1, dialog.onOwnerDraw(&s));
}

TEST_F(DialogBase, AttributeRequestsReachOnlyTheControlsWrapper)
{
    zDorvexDialog dialog(nullptr, zResId("LISTS"));
    CountingBox box(&dialog, 303);
    dialog.modeless();
    session.pump();
    EXPECT_GT(box.requests, 0);
    // The plain button (id 302) has no wrapper: its requests are ignored and it still draws.
    const int before = box.requests;
    InvalidateRect(dialog.item(302), nullptr, TRUE);
    session.pump();
    EXPECT_EQ(before, box.requests);
}

HBITMAP bitmap() { return CreateBitmap(4, 4, 1, 32, nullptr); }
HBRUSH brush() { return CreateSolidBrush(RGB(1, 2, 3)); }
HFONT font() { return CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif"); }

// What a wrapper's answer handed over, as the control saw it: a later paint uses it.
struct Answer {
    int result;
    uint16_t part;
    uint16_t kind;
};

int ask(zGenericDorvexControl& w, uint16_t part, uint16_t kind)
{
    const uint8_t words[4] = {static_cast<uint8_t>(part), static_cast<uint8_t>(part >> 8), static_cast<uint8_t>(kind), 0};
    zEvent e(GetParent(w.hwnd()), VTM_CTLATTRIBUTES, w.hwnd(), reinterpret_cast<LPARAM>(words));
    return w.setControlAttributes(&e);
}

TEST_F(DialogBase, EveryWrapperKindAnswersByItsRule)
{
    zDorvexDialog dialog(nullptr, new zSizer(0, 0, 300, 200), WS_CAPTION, "Wrappers");
    auto place = [](int y) { return new zSizer(5, y, 100, 16); };
    std::vector<std::unique_ptr<zGenericDorvexControl>> keep;

    auto* box = new zDorvexCheckBox(&dialog, place(0), WS_VISIBLE, "box", 1, bitmap(), 0, 0, 0, 0, 0, brush(), 0, 0);
    auto* radio = new zDorvexRadioButton(&dialog, place(20), WS_VISIBLE, "radio", 2, 0, 0, bitmap(), 0, 0, font(), RGB(9, 9, 9));
    auto* text = new zDorvexStaticText(&dialog, place(40), WS_VISIBLE, "text", 3, 0, brush(), 0);
    auto* button = new zDorvexButton(&dialog, place(60), WS_VISIBLE, "button", 4, bitmap(), 0, 0, 0, brush());
    auto* bare = new zDorvexButton(&dialog, place(80), WS_VISIBLE, "bare", 5);
    auto* meter = new zDorvexMeter(&dialog, place(100), WS_VISIBLE, "", 6, 50, 0, RGB(0, 0, 200), 0);
    auto* spin = new zDorvexSpinButton(&dialog, place(120), WS_VISIBLE, 7, 50, 0, 0, 0, bitmap());
    auto* canvas = new zDorvexCanvas(&dialog, place(140), WS_VISIBLE, "", 8, brush());
    for (zGenericDorvexControl* w : std::initializer_list<zGenericDorvexControl*>{box, radio, text, button, bare, meter, spin, canvas})
        keep.emplace_back(w);

    struct Case {
        zGenericDorvexControl* wrapper;
        uint16_t part;
        uint16_t kind;
        int answer;
    };
    const Case cases[] = {
        {box, 0, VTK_CHECKBOX, 1},        // its empty bitmap
        {box, 4, VTK_CHECKBOX, 1},        // no bitmap, no font: the back brush
        {box, 0, VTK_BUTTON, 0},          // another kind sets nothing
        {radio, 1, VTK_RADIOBUTTON, 1},   // the selected bitmap
        {radio, 0, VTK_RADIOBUTTON, 1},   // no bitmap: font and colour
        {text, 0, VTK_STATIC, 1},         // no font or colour: the brush
        {button, 0, VTK_BUTTON, 1},       // bitmap AND brush
        {button, 7, VTK_BUTTON, 0},       // no bitmap for part 7: the brush alone, ANDed with 0
        {bare, 0, VTK_BUTTON, 0},
        {meter, 0, VTK_METER, 1},         // progress colour with no font
        {meter, 1, VTK_METER, 0},         // no remainder colour
        {spin, 0x0101, VTK_SPIN, 1},      // decrease pressed: its bitmap
        {spin, 0x0000, VTK_SPIN, 0},
        {canvas, 0, VTK_STATIC, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, ask(*c.wrapper, c.part, c.kind)) << c.wrapper->id() << " part " << c.part;

    // A handed-over object of the wrong kind is refused by the control.
    EXPECT_EQ(0, VTSETCTLBITMAP(box->hwnd(), brush()));
    EXPECT_EQ(0, VTSETCTLBRUSH(dialog.hwnd(), static_cast<HBRUSH>(VTGETDEFAULT(VTD_DIALOGBRUSH))));
    EXPECT_EQ(1, VTACKCTLCOLOR(box->hwnd()));
    EXPECT_EQ(0, VTACKCTLCOLOR(dialog.hwnd()));
}

TEST_F(DialogBase, BackgroundIsGreyOrTheCustomControlsSolidDialogBrush)
{
    zDorvexDialog tools(nullptr, new zSizer(0, 0, 100, 80), WS_CAPTION, "Tools");
    EXPECT_EQ(RGB(192, 192, 192), tools.backgroundColor());
    zDorvexDialog::useVantrolBackground(true);
    LOGBRUSH logical{};
    GetObject(static_cast<HBRUSH>(VTGETDEFAULT(VTD_DIALOGBRUSH)), sizeof logical, &logical);
    zDorvexDialog backup(nullptr, new zSizer(0, 0, 100, 80), WS_CAPTION, "Backup");
    EXPECT_EQ(logical.lbColor, backup.backgroundColor());
    VTRELEASEDEFAULTS();
    zDorvexDialog bare(nullptr, new zSizer(0, 0, 100, 80), WS_CAPTION, "No defaults");
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), bare.backgroundColor());
    zDorvexDialog::useVantrolBackground(false);
    VTREGISTERDEFAULTS();
}

TEST_F(DialogBase, ControlMessagesOfCheckBoxMeterAndSpin)
{
    zDorvexDialog dialog(nullptr, new zSizer(0, 0, 300, 200), WS_CAPTION, "Messages");
    zDorvexCheckBox box(&dialog, new zSizer(5, 5, 100, 16), WS_VISIBLE, "box", 1);
    box.check(5);
    EXPECT_EQ(1, box.check());
    EXPECT_TRUE(box.getCheckState());
    box.check(0);
    EXPECT_FALSE(box.getCheckState());
    zDorvexMeter meter(&dialog, new zSizer(5, 30, 100, 16), WS_VISIBLE, "", 2, 40);
    EXPECT_EQ(40, meter.getMeterLimit());
    meter.setProgress(55);
    EXPECT_EQ(40, meter.getProgress());   // never past the limit
    meter.setMeterText("half");
    char text[16] = {};
    meter.getMeterText(text, sizeof text);
    EXPECT_STREQ("half", text);
}

}  // namespace
