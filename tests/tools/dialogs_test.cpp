// The dialog kit's meter, the About and System Information dialogs, the Esc question of long
// loops, and printing the log on the virtual printer.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/win/printer.h"
#include "tools/about_dialog.h"
#include "tools/dialog_kit.h"
#include "tools/log_print.h"
#include "tools/meter_dialog.h"
#include "tools/sysinfo_dialog.h"
#include "tools/system_helpers.h"
#include "tools_fixture.h"

namespace {

using tools_test::ToolsFixture;

// Text beyond 127 characters is cut. The buffer starts zeroed, so a control that delivers nothing
// gives an empty string.
std::string itemText(HWND dialog, int id)
{
    char text[128] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The frame owns the dialogs under test. As a member it is created after the ToolsFixture base and
// destroyed before it.
struct Dialogs : ToolsFixture {
    zAppFrame frame{nullptr, new zSizer(5, 5, 400, 300), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Owner"};
};

TEST_F(Dialogs, SystemInformationOfAnI486WithItsCoprocessor)
{
    // The constructor already fills the items, so they can be read without showing the dialog or
    // running it modally.
    SysInfoDialog dialog(&frame, zResId(eSysInfoDialogTemplate));
    EXPECT_EQ("System Information", dialog.text().str());
    EXPECT_EQ("2", itemText(dialog.hwnd(), 100));
    EXPECT_EQ("DOS version 6.22", itemText(dialog.hwnd(), 101));
    EXPECT_EQ("Microsoft Windows version 3.10", itemText(dialog.hwnd(), 102));
    EXPECT_EQ("386 enhanced mode", itemText(dialog.hwnd(), 103));
    EXPECT_EQ("Intel i486", itemText(dialog.hwnd(), 104));
    EXPECT_EQ("built in", itemText(dialog.hwnd(), 105));
}

TEST_F(Dialogs, AboutShowsItsTextsAndEndsOnOk)
{
    AboutDialog dialog(&frame, zResId(eAboutDialogTemplate));
    EXPECT_EQ("About TavikSCSI Tools for Windows", dialog.text().str());
    EXPECT_EQ("TavikSCSI Tools for Windows  Version 1.00", itemText(dialog.hwnd(), 101));
    // The click is scripted before modal(), which returns only when the dialog has ended. Without
    // it nothing would press the button.
    session.script().then([&] { session.clickCenter(dialog.item(100)); });
    EXPECT_EQ(IDOK, dialog.modal());
}

// The kit's rollup keeps an object for its window's system menu; the window, not the object,
// owns the menu.
TEST_F(Dialogs, ARollupHoldsItsWindowsSystemMenu)
{
    AppRollup rollup(&frame, zResId(eSysInfoDialogTemplate));
    ASSERT_NE(nullptr, rollup.systemMenu());
    EXPECT_NE(HMENU(0), rollup.systemMenu()->handle());
    // With FALSE, GetSystemMenu returns the window's present menu and does not reset it, so the
    // two handles can be compared.
    EXPECT_EQ(GetSystemMenu(rollup.hwnd(), FALSE), rollup.systemMenu()->handle());
    AppRollup bare(&frame, new zSizer(10, 10, 120, 80));
    // A rollup built from a sizer still has a menu object, which can be dereferenced, but its
    // handle is null.
    EXPECT_EQ(HMENU(0), bare.systemMenu()->handle());
}

TEST_F(Dialogs, MeterStepsOneAtATime)
{
    MeterDialog meter(&frame, zResId(eMeterDialogTemplate));
    // The limit and the start are set before stepping. Each updateMeter adds one, so five calls
    // from 0 give 5 while the limit stays 16.
    meter.setMeterLimit(16);
    meter.setMeterProgress(0);
    for (int i = 0; i < 5; ++i) meter.updateMeter();
    EXPECT_EQ(5, meter.meter()->getProgress());
    EXPECT_EQ(16, meter.meter()->getMeterLimit());
    meter.setMeterText("ASPI host 0, SCSI id 4, SCSI lun 0");
    EXPECT_EQ("ASPI host 0, SCSI id 4, SCSI lun 0", meter.meter()->text().str());
    // Shown and stepped while the list is built, with no message loop running: the meter is
    // drawn over the template's canvas at once.
    meter.text("Scanning");
    meter.show();
    // This is the sixth step, so the picture is taken at 6 of 16.
    meter.updateMeter();
    // An empty result means that the window matches the stored picture. Anything else is a
    // difference, and the failed comparison prints it.
    EXPECT_EQ("", session.compare(std::string(TAVIK_SOURCE_DIR) + "/tests/tools/meter_dialog.png"));
}

// Adds an edit line whose text shows which characters queryAbort passed on.
struct Abort : Dialogs {
    zEditLine edit{&frame, new zSizer(10, 10, 200, 20), WS_CHILD | WS_VISIBLE, "", 300};
    void SetUp() override { SetFocus(edit.hwnd()); }
};

TEST_F(Abort, EscAnsweredNoGoesOnAndOtherKeysReachTheFocusedWindow)
{
    PostMessage(edit.hwnd(), WM_CHAR, 'a', 0);
    PostMessage(edit.hwnd(), WM_CHAR, 27, 0);
    PostMessage(edit.hwnd(), WM_CHAR, 'b', 0);
    // The answer is queued before the call, because the question is asked inside queryAbort.
    answers = {IDNO};
    EXPECT_EQ(0, queryAbort(&frame, "Scan", "Abort scan of SCSI bus?"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Abort scan of SCSI bus?", boxes[0]);
    EXPECT_EQ("Scan", captions[0]);
    // One call handles all three messages. The characters on both sides of Esc arrive in order,
    // and Esc itself is not passed on.
    EXPECT_EQ("ab", edit.text().str());
}

TEST_F(Abort, EscAnsweredYesStopsAtOnce)
{
    PostMessage(edit.hwnd(), WM_CHAR, 27, 0);
    PostMessage(edit.hwnd(), WM_CHAR, 'c', 0);
    answers = {IDYES};
    EXPECT_EQ(1, queryAbort(&frame, "Scan", "Abort?"));
    // After Yes the call returns with 'c' still in the queue. The next call delivers it and,
    // finding no Esc, returns 0.
    EXPECT_EQ("", edit.text().str());
    EXPECT_EQ(0, queryAbort(&frame, "Scan", "Abort?"));
    EXPECT_EQ("c", edit.text().str());
}

// Prepares the virtual printer and works out the page size independently of printLog, so that the
// tests don't depend on fixed row counts.
struct Printing : Dialogs {
    Printing()
    {
        // Each dialog is answered with OK as it appears. The message is posted, not sent, so it is
        // handled by the dialog's own message loop after the hook has returned.
        win::setDialogShownHook([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); });
        printInit(frame.hwnd());
    }
    // The hook is not part of the fixture and would otherwise still answer dialogs in later tests.
    ~Printing() override { win::setDialogShownHook(nullptr); }
    // The rows of one printed page in the printer's fixed-pitch font.
    static int rowsPerPage() { return pageGeometry().first; }
    // Rows of a page and the height of one, in the printer's fixed-pitch font.
    static std::pair<int, int> pageGeometry()
    {
        HDC printer = CreateDC("VIRTUAL", "Virtual Printer", "LPT1:", nullptr);
        SelectObject(printer, GetStockObject(DEVICE_DEFAULT_FONT));
        TEXTMETRIC tm{};
        GetTextMetrics(printer, &tm);
        // The flag reads the wrong way round: TMPF_FIXED_PITCH is set when the font has variable
        // pitch. In that case the fixed OEM font takes over, and its metrics have to be read
        // again.
        if (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) {
            SelectObject(printer, GetStockObject(OEM_FIXED_FONT));
            GetTextMetrics(printer, &tm);
        }
        const int height = tm.tmHeight + tm.tmExternalLeading;
        // One row is taken off for the empty row at the top of each page. With 3000 pixels and a
        // row height of 50, this gives 60 - 1 = 59 rows of text.
        const int rows = GetDeviceCaps(printer, VERTRES) / height - 1;
        DeleteDC(printer);
        return {rows, height};
    }
    std::string lines(int count, const std::string& text = "line")
    {
        std::string s;
        for (int i = 0; i < count; ++i) s += text + "\r\n";
        return s;
    }
};

TEST_F(Printing, PagesOfTheFileWithTheFirstRowOfEachEmpty)
{
    const int rows = rowsPerPage();
    ASSERT_GT(rows, 10);
    // Three lines more than a page holds fill the first page and leave 3 rows for the second. The
    // check for more than 10 rows makes sure that those three fit.
    writeFile("P.LOG", lines(rows + 3));
    EXPECT_EQ(1, printLog(zApp::resourceInstance(), frame.hwnd(), "C:\\P.LOG"));
    ASSERT_EQ(1u, win::printJobs().size());
    const win::PrintJob& job = win::printJobs()[0];
    EXPECT_EQ("Tavik SCSI Util Log", job.name);
    EXPECT_TRUE(job.ended);
    ASSERT_EQ(2u, job.pages.size());
    EXPECT_EQ(static_cast<size_t>(rows), job.pages[0].text.size());
    EXPECT_EQ(3u, job.pages[1].text.size());
    EXPECT_TRUE(IsWindowEnabled(frame.hwnd()));
    const int height = pageGeometry().second;
    // Reports whether a band of pixel rows, from top up to but not including bottom, has a pixel
    // that is not white. The mask drops the high byte, which is not part of the colour.
    const auto inked = [](const win::Surface& page, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width; ++x)
                if ((page.row(y)[x] & 0xFFFFFF) != 0xFFFFFF) return true;
        return false;
    };
    // With a row height of 20, pixel rows 0 to 19 must be blank and 20 to 39 must carry ink, on
    // the second page as well as the first.
    for (const win::PrintedPage& page : job.pages) {
        EXPECT_FALSE(inked(page.image, 0, height));
        EXPECT_TRUE(inked(page.image, height, 2 * height));
    }
}

TEST_F(Printing, AFileEndingAtAPageBoundaryGetsAnEmptyPageAndAnEmptyFileOnePage)
{
    const int rows = rowsPerPage();
    writeFile("FULL.LOG", lines(rows));
    writeFile("EMPTY.LOG", "");
    printLog(zApp::resourceInstance(), frame.hwnd(), "C:\\FULL.LOG");
    printLog(zApp::resourceInstance(), frame.hwnd(), "C:\\EMPTY.LOG");
    ASSERT_EQ(2u, win::printJobs().size());
    // For lines that need no wrapping the page count is lines / rows + 1 in whole numbers: a full
    // page of lines gives 2 and an empty file gives 1.
    ASSERT_EQ(2u, win::printJobs()[0].pages.size());
    EXPECT_TRUE(win::printJobs()[0].pages[1].text.empty());
    ASSERT_EQ(1u, win::printJobs()[1].pages.size());
    EXPECT_TRUE(win::printJobs()[1].pages[0].text.empty());
}

TEST_F(Printing, ALongLineIsPrintedInRowsOf126)
{
    writeFile("LONG.LOG", std::string(200, 'w') + "\r\n");
    printLog(zApp::resourceInstance(), frame.hwnd(), "C:\\LONG.LOG");
    ASSERT_EQ(1u, win::printJobs().size());
    const auto& text = win::printJobs()[0].pages.at(0).text;
    // The row limit counts characters: 200 = 126 + 74. The line end adds no row of its own.
    ASSERT_EQ(2u, text.size());
    EXPECT_EQ(std::string(126, 'w'), text[0]);
    EXPECT_EQ(std::string(74, 'w'), text[1]);
}

TEST_F(Printing, CancelledOrMissingPrintsNothing)
{
    // Replaces the fixture's OK answer, so that the print dialog is cancelled.
    win::setDialogShownHook([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    writeFile("P.LOG", lines(3));
    // Cancelling returns 1, the same as a finished print. Only the missing file below returns 0.
    EXPECT_EQ(1, printLog(zApp::resourceInstance(), frame.hwnd(), "C:\\P.LOG"));
    // OK is restored so that the next call fails because of the missing file and not because of a
    // cancelled dialog.
    win::setDialogShownHook([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(0, printLog(zApp::resourceInstance(), frame.hwnd(), "C:\\NONE.LOG"));
    EXPECT_TRUE(win::printJobs().empty());
    // Only the warning of the printer's variable-pitch font, which the user accepted.
    for (const std::string& box : boxes) EXPECT_EQ("Variable pitch printer font selected!", box);
}

TEST_F(Printing, RefusingTheFixedPitchFontPrintsNothing)
{
    writeFile("P.LOG", lines(3));
    // This answers the warning about the variable-pitch font, not the print dialog. Refusing here
    // returns 0, while cancelling the print dialog returns 1.
    answers = {IDCANCEL};
    EXPECT_EQ(0, printLog(zApp::resourceInstance(), frame.hwnd(), "C:\\P.LOG"));
    EXPECT_TRUE(win::printJobs().empty());
    // Exactly one box appears, so the refusal is not followed by an error message.
    ASSERT_EQ(1u, captions.size());
    EXPECT_EQ("SCSI Log", captions[0]);
}

}  // namespace
