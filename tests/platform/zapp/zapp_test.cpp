// The framework driven through the headless desktop: the idle list inside a modal dialog,
// posted SCSI requests completed in the idle step, handlers for any message, notifications
// by code, number edits and stream printing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/session.h"
#include "platform/zapp/zapp.h"
#include "scsi.h"
#include "support/sim_pc.h"

namespace {

// The session is declared first, so it exists before the application object and is destroyed after
// it.
struct Framework : ::testing::Test {
    host::Session session;
    zApp app;
};

TEST_F(Framework, IdleCallbacksRunInsideAModalDialogUntilTheyAreDone)
{
    zAppFrame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Main");
    zDialogFrame dialog(&frame, new zSizer(40, 40, 200, 120), WS_POPUP | WS_CAPTION, "Working");
    int steps = 0;
    // Starts true and is only ever ANDed, so a single step that finds the frame enabled leaves it
    // false for good.
    bool frameDisabled = true;
    // The dialog's own loop keeps calling back until the work is done, which ends it.
    const int token = app.addIdle([&] {
        frameDisabled = frameDisabled && !IsWindowEnabled(frame.hwnd());
        // Steps 1 to 4 return 1 to be called again. The fifth ends the dialog with OK and returns
        // 0, which reports the work as done.
        if (++steps == 5) dialog.endOk();
        return steps < 5 ? 1 : 0;
    });
    EXPECT_EQ(IDOK, dialog.modal());
    EXPECT_EQ(5, steps);
    EXPECT_TRUE(frameDisabled);
    EXPECT_TRUE(IsWindowEnabled(frame.hwnd()));
    // The callback refers to locals of this test, so it must not stay registered beyond them. The
    // runIdle() below shows that it is no longer called.
    app.removeIdle(token);
    const int before = steps;
    app.runIdle();
    EXPECT_EQ(before, steps);
}

// The completion is a plain function without a context argument, so the window to close and the
// text it read travel through these globals.
HWND postedFrame = 0;
std::string postedAnswer;

void closeOnCompletion(AspiIoSrb* srb)
{
    const ScsiData& data = srb->getDataBlock();
    // Bytes 8 to 15 of standard inquiry data hold the vendor name, padded with spaces to eight
    // characters.
    for (uint32_t i = 8; i < 16; ++i)
        postedAnswer += static_cast<char>(data.getByte(i));
    // The block is deleted only after its data has been read, because data is a reference obtained
    // from it.
    delete srb;
    // Posting puts the close in the queue, so the frame is not torn down from within the
    // completion.
    PostMessage(postedFrame, WM_CLOSE, 0, 0);
}

// Nothing but the running loop completes the request: its completion is what ends the loop.
TEST(PostedRequests, CompleteInTheIdleStepOfARunningMessageLoop)
{
    host::Session session;
    test_support::SimPc pc;
    zApp app;
    zAppFrame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Main");
    postedFrame = frame.hwnd();
    ScsiDevice disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    ScsiInquiryData inquiry;
    // Passing a completion makes the call return at once with eScsiPending. The answer is later
    // taken from the request block, not from the local inquiry object.
    ASSERT_EQ(disk.scsiInquiry(ScsiInquiryCdb(), sense, inquiry, &closeOnCompletion), eScsiPending);
    EXPECT_EQ(0, app.go());
    EXPECT_EQ(postedAnswer, "TAVIK   ");
}

struct Counting : zPane {
    using zPane::zPane;
    int sized = 0;
    // Adding one proves that both the parameter and the result pass through the handler: 41 goes
    // in and 42 comes out.
    int custom(zEvent* e) { return static_cast<int>(e->parm1()) + 1; }
};

TEST_F(Framework, HandlersForAnyMessageAndNotificationsByCode)
{
    zAppFrame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Main");
    auto* pane = new Counting(&frame, new zGravSizer(zGravCenter, frame.sizer()));
    pane->setHandler(pane, &Counting::custom, WM_USER + 77);
    EXPECT_EQ(42, SendMessage(pane->hwnd(), WM_USER + 77, 41, 0));
    pane->removeHandler(WM_USER + 77);
    // With the handler removed the same message falls through to the default handling, which
    // answers 0.
    EXPECT_EQ(0, SendMessage(pane->hwnd(), WM_USER + 77, 41, 0));

    zPushButton button(pane, new zSizer(5, 5, 60, 20), WS_VISIBLE, "Go", 12);
    int clicks = 0;
    // The handler is chosen by notification code, and the event still carries the control's id,
    // the 12 given to the constructor.
    button.setNotify(BN_CLICKED, [&](zEvent* e) {
        EXPECT_EQ(12u, static_cast<zNotifyEvt*>(e)->id());
        return ++clicks;
    });
    session.clickCenter(button.hwnd());
    session.pump();
    EXPECT_EQ(1, clicks);
    // The pane fills what the frame's client area leaves.
    RECT client;
    GetClientRect(frame.hwnd(), &client);
    EXPECT_EQ(zRect(client), pane->clientRect());
}

TEST_F(Framework, NumberEditRefusesWhatIsNoNumberInRange)
{
    zAppFrame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Main");
    // Starts at 7 and accepts 1 to 99, both of which the cases below rely on.
    zNumEdit edit(&frame, new zSizer(5, 5, 80, 20), WS_VISIBLE | WS_BORDER, 7, 1, 99);
    struct Case {
        const char* text;
        bool ok;
        long value;
    };
    // "0" and "100" lie just outside the range, " 7 " shows that surrounding spaces are accepted,
    // and the twenty nines do not fit a long.
    const Case cases[] = {{"42", true, 42}, {" 7 ", true, 7}, {"0", false, 0}, {"100", false, 0}, {"4x", false, 0},
                          {"", false, 0}, {"99999999999999999999", false, 0}};
    for (const Case& c : cases) {
        edit.text(c.text);
        // A refused text must leave the caller's variable alone. For "100" the call returns false
        // and v is still -5; the 0 in that table row is not used.
        long v = -5;
        EXPECT_EQ(c.ok, edit.value(v)) << c.text;
        EXPECT_EQ(c.ok ? c.value : -5, v) << c.text;
    }
    edit.setValue(12);
    EXPECT_EQ(std::string("12"), edit.text().str());
}

struct Modeless : zDialogFrame {
    using zDialogFrame::zDialogFrame;
    std::vector<UINT> commands;
    // Records the command and then passes it to the base class, so that IDCANCEL still ends the
    // dialog.
    int command(zCommandEvt* e) override
    {
        commands.push_back(e->cmd());
        return zDialogFrame::command(e);
    }
};

TEST_F(Framework, TheLoopGivesAModelessDialogItsKeyboard)
{
    zAppFrame frame(nullptr, new zSizer(10, 10, 400, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Main");
    Modeless dialog(&frame, new zSizer(40, 40, 220, 120), WS_POPUP | WS_CAPTION | WS_SYSMENU, "Tools");
    zPushButton apply(&dialog, new zSizer(10, 10, 60, 20), WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "Apply", 21);
    zPushButton next(&dialog, new zSizer(80, 10, 60, 20), WS_VISIBLE | WS_TABSTOP, "Next", 22);
    dialog.modeless();
    // The keyboard steps count from here: the first Tab goes from Apply to Next, and the second
    // wraps round to Apply, as there are only two tab stops.
    SetFocus(apply.hwnd());
    HWND afterTab = 0;
    session.script().then([&] { session.key(VK_TAB); });
    session.script().then([&] {
        afterTab = GetFocus();
        session.key(VK_TAB);
        session.key(VK_RETURN);
    });
    session.script().then([&] { session.key(VK_ESCAPE); });
    session.script().then([&] { PostMessage(frame.hwnd(), WM_CLOSE, 0, 0); });
    // The handles are saved before the loop runs, because Esc destroys the dialog's window inside
    // it.
    const HWND dialogWindow = dialog.hwnd(), nextWindow = next.hwnd();
    app.go();
    EXPECT_EQ(nextWindow, afterTab);
    // Enter presses the default button; Esc ends the dialog through IDCANCEL.
    EXPECT_EQ((std::vector<UINT>{21, IDCANCEL}), dialog.commands);
    EXPECT_FALSE(IsWindow(dialogWindow));
}

struct Collect : zTextStream {
    std::string out;
    // Collects whatever the stream hands over, so the tests see exactly what reached put().
    void put(const char* text) override { out += text; }
};

TEST_F(Framework, StreamPrintingReachesPut)
{
    Collect c;
    c.printf("%s %u", "unit", 3u);
    c << " and " << 4L;
    EXPECT_EQ("unit 3 and 4", c.out);
    std::string longText(600, 'x');
    Collect cut;
    cut.printf("%s", longText.c_str());
    // A single printf passes on at most 511 characters, so 600 are cut and not split over several
    // calls.
    EXPECT_EQ(511u, cut.out.size());
}

TEST_F(Framework, AppFrameClosingEndsTheLoop)
{
    zAppFrame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Main");
    // Creating a frame without a parent was enough to make it the root window; the test never
    // registers it.
    EXPECT_EQ(&frame, app.rootWindow());
    session.script().then([&] { PostMessage(frame.hwnd(), WM_CLOSE, 0, 0); });
    // This step comes after the close in the script. If it ever runs, the loop has outlived its
    // frame.
    session.script().then([&] { ADD_FAILURE() << "the loop went on after the frame closed"; });
    EXPECT_EQ(0, app.go());
    EXPECT_FALSE(IsWindow(frame.hwnd()));
}

}  // namespace
