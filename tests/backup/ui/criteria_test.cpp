// Select Criteria, Include / Exclude and Partial Details driven through their controls.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "backup/engine/selection_criteria.h"
#include "backup/ui/criteria_dialogs.h"
#include "backup/ui/partial_details_dialog.h"
#include "backup/ui/view_options.h"
#include "ui_fixture.h"

namespace {

// Runs modal dialogs over a small drive of three files and checks what the list's criteria and the
// view options hold afterwards. A test hands its clicks to inDialog before it calls run(), in the
// order in which the dialogs come up, because run() returns only when its dialog is closed. Tags
// and totals are then read from the same list that the dialog worked on. The frame is built over
// that list, so the list has to outlive it.
class Criteria : public ui_test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        mount('C', dos::DriveKind::fixed, "WORK");
        // Drives count from 0 for A, so 2 is the C drive mounted above.
        dos::drives().setCurrentDrive(2);
        makeDir("C:\\DOCS");
        writeFile("C:\\DOCS\\LETTER.TXT", 3000);
        writeFile("C:\\DOCS\\BUDGET.XLS", 7000);
        writeFile("C:\\README.TXT", 100);
        // The description takes two lookups: the extension names a class, and the class holds the
        // text, which gives "*.TXT (Text Document)". The lengths leave out the closing zero.
        RegSetValue(HKEY_CLASSES_ROOT, ".txt", REG_SZ, "txtfile", 7);
        RegSetValue(HKEY_CLASSES_ROOT, "txtfile", REG_SZ, "Text Document", 13);
        RegSetValue(HKEY_CLASSES_ROOT, ".xls", REG_SZ, "sheet", 5);
        RegSetValue(HKEY_CLASSES_ROOT, "sheet", REG_SZ, "", 0);
        // A key that is not an extension: the type list is expected to show two lines and none for
        // this.
        RegSetValue(HKEY_CLASSES_ROOT, "txtfile\\shell", REG_SZ, "", 0);
        list = liveList();
        // Everything selected, the files' tags left to the criteria.
        list->getCurrentDrive()->getRoot()->select(false);
        list->getCurrentDrive()->setTagState(1);
        frame = std::make_unique<ui_test::PaneFrame>(list.get());
    }
    void TearDown() override
    {
        // The frame holds a plain pointer to the list and so goes first.
        frame.reset();
        list.reset();
        UiFixture::TearDown();
    }

    static std::string text(HWND dialog, int id)
    {
        // Zeroed, so a control that is not there reads as an empty text. Texts longer than 255
        // characters are cut.
        char buffer[256] = {};
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    static std::vector<std::string> lines(HWND listBox)
    {
        std::vector<std::string> out;
        // An error count of -1 gives no lines, as the loop then does not run.
        const int n = static_cast<int>(SendMessage(listBox, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            // LB_GETTEXT takes no buffer size, so the lines read here must stay below 256
            // characters.
            SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    }
    // Returns the number of files. The byte total is asked for only because the call takes a place
    // for it.
    uint32_t selectedFiles()
    {
        uint32_t bytes = 0;
        return list->getSelectedTotals(&bytes);
    }
    // Finds a file by its exact name in the root, when folder is null, or in a folder directly
    // below it; deeper ones are not searched. Returns null when the folder or file is missing, and
    // the callers use the result unchecked.
    FileNode* file(const char* folder, const char* name)
    {
        DirectoryNode* root = list->getCurrentDrive()->getRoot();
        DirectoryNode* dir = root;
        if (folder)
            for (dir = root->getFirstChild(); dir && dir->getName() != folder; dir = dir->getNextSibling()) {}
        if (!dir) return nullptr;
        dir->loadFiles();
        // nextFile takes no position, so the directory keeps its own: a second walk over the same
        // directory inside this one would upset it.
        for (FileNode* f = dir->firstFile(); f; f = dir->nextFile())
            if (f->getName() == name) return f;
        return nullptr;
    }

    std::unique_ptr<DriveList> list;
    std::unique_ptr<ui_test::PaneFrame> frame;
};

TEST_F(Criteria, AnExcludePatternAddedOnceChangesWhatIsSelectedAndTheTotals)
{
    ScanState scan;
    // The scan goes in steps and has to reach phase 4 before the totals count all three files.
    do list->scanStep(scan);
    while (scan.phase != 4);
    EXPECT_EQ(3u, selectedFiles());

    // Filled by the handlers while run() is going on and compared after it, so they must live
    // outside the handlers.
    std::vector<std::string> typeLines, patternLines;
    inDialog("Select Criteria", [&](HWND dialog) {
        EXPECT_EQ("01/01/1980", text(dialog, 424));
        EXPECT_EQ("12/31/2099", text(dialog, 423));
        click(dialog, 427);
        // Opens the second dialog over this one. Its handler comes next, and the third takes up
        // this same dialog again once the second has closed.
        click(dialog, 428);
    });
    inDialog("Include / Exclude", [&](HWND dialog) {
        EXPECT_EQ("Enter the specification for files to exclude.", text(dialog, 701));
        const HWND combo = GetDlgItem(dialog, 705);
        for (int i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
            char line[128] = {};
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
            typeLines.push_back(line);
        }
        // Blanks in front, the words after the pattern and the small letters are all dropped: what
        // is stored is *.TXT.
        SetWindowText(combo, "  *.txt  and more");
        click(dialog, 707);   // Add: taken, the dialog stays
        SetWindowText(combo, "*.TXT");
        click(dialog, IDOK);  // the same pattern again: not added twice
    });
    inDialog("Select Criteria", [&](HWND dialog) {
        patternLines = lines(GetDlgItem(dialog, 401));
        click(dialog, IDOK);
    });
    SelectCriteriaDlg dialog(list.get(), frame.get());
    EXPECT_TRUE(dialog.run());

    EXPECT_EQ((std::vector<std::string>{"*.TXT (Text Document)", "*.XLS"}), typeLines);
    EXPECT_EQ((std::vector<std::string>{"*.TXT (Text Document)"}), patternLines);
    SelectionCriteria& c = list->getCriteria();
    EXPECT_EQ(1, c.getExcludeMode());
    EXPECT_STREQ("*.TXT", c.firstPattern());
    // No second pattern, so the one given again with OK was recognised as the same.
    EXPECT_EQ(nullptr, c.nextPattern());
    // test() gives 3 for a file the pattern excludes and 1 for one that stays selected. The
    // pattern holds in every folder here, so README.TXT in the root is out too, and of three files
    // one is left.
    EXPECT_EQ(3, file("DOCS", "LETTER.TXT")->test());
    EXPECT_EQ(3, file(nullptr, "README.TXT")->test());
    EXPECT_EQ(1, file("DOCS", "BUDGET.XLS")->test());
    EXPECT_EQ(1u, selectedFiles());

    // Deleting the pattern (its line up to the first blank) and OK bring the files back.
    inDialog("Select Criteria", [&](HWND dialog) {
        const HWND patterns = GetDlgItem(dialog, 401);
        click(dialog, 417);   // nothing selected: a beep, nothing removed
        EXPECT_EQ(1u, lines(patterns).size());
        SendMessage(patterns, LB_SETCURSEL, 0, 0);
        click(dialog, 417);
        EXPECT_TRUE(lines(patterns).empty());
        click(dialog, IDOK);
    });
    SelectCriteriaDlg again(list.get(), frame.get());
    EXPECT_TRUE(again.run());
    EXPECT_EQ(nullptr, list->getCriteria().firstPattern());
    EXPECT_EQ(3u, selectedFiles());
    bool beeped = false;
    // Looks through all the calls of the session for the beep from the click made with no line
    // selected.
    for (const win::RecordedCall& call : session.calls()) beeped = beeped || call.name == "MessageBeep";
    EXPECT_TRUE(beeped);
}

TEST_F(Criteria, DatesAreCheckedBeforeTheyAreTaken)
{
    // The earliest date after the latest: the dialog stays open with the latest's text selected.
    inDialog("Select Criteria", [&](HWND dialog) {
        SetDlgItemText(dialog, 424, "05/01/1996");
        SetDlgItemText(dialog, 423, "04/30/1996");
        click(dialog, IDOK);
        // Can be asked at once, since the click has been handled and the refused dialog is still
        // open.
        EXPECT_EQ(GetDlgItem(dialog, 423), GetFocus());
        const LRESULT selection = SendDlgItemMessage(dialog, 423, EM_GETSEL, 0, 0);
        EXPECT_EQ(0, LOWORD(static_cast<uint32_t>(selection)));
        // EM_GETSEL packs the start in the low word and the end in the high one: 0 to 10 is the
        // whole of "04/30/1996".
        EXPECT_EQ(10, HIWORD(static_cast<uint32_t>(selection)));
        // Not a date at all: the earliest's text is selected.
        SetDlgItemText(dialog, 424, "13/45/1996");
        click(dialog, IDOK);
        EXPECT_EQ(GetDlgItem(dialog, 424), GetFocus());
        // Both tries with OK were refused, so without this the dialog would stay open and run()
        // would not return.
        click(dialog, IDCANCEL);
    });
    SelectCriteriaDlg cancelled(list.get(), frame.get());
    EXPECT_FALSE(cancelled.run());
    uint16_t years = 0, month = 0, day = 0;
    // The call returns the whole date and fills in its parts. The refused dates have left the
    // default in place.
    EXPECT_EQ(SelectionCriteria::kDefaultAfterDate, list->getCriteria().getAfterDate(&years, &month, &day));

    // A year before 1980 counts as 1980; an empty edit stands for its side's default.
    inDialog("Select Criteria", [&](HWND dialog) {
        SetDlgItemText(dialog, 424, "06/15/1975");
        SetDlgItemText(dialog, 423, "");
        click(dialog, IDOK);
    });
    SelectCriteriaDlg taken(list.get(), frame.get());
    EXPECT_TRUE(taken.run());
    list->getCriteria().getAfterDate(&years, &month, &day);
    // Years count from 1980, so 1975 is held at 0, while its month and day are kept.
    EXPECT_EQ(0, years);
    EXPECT_EQ(6, month);
    EXPECT_EQ(15, day);
    EXPECT_EQ(SelectionCriteria::kDefaultBeforeDate, list->getCriteria().getBeforeDate(&years, &month, &day));
    // A date past what a DOS date holds is kept at its last year instead of wrapping round.
    inDialog("Select Criteria", [&](HWND dialog) {
        SetDlgItemText(dialog, 423, "01/01/2200");
        click(dialog, IDOK);
    });
    SelectCriteriaDlg late(list.get(), frame.get());
    EXPECT_TRUE(late.run());
    list->getCriteria().getBeforeDate(&years, &month, &day);
    // The year has seven bits, at most 127, which is 2107. The year 2200 would be 220 and, wrapped
    // round, 92, which is 2072.
    EXPECT_EQ(127, years);
}

TEST_F(Criteria, PartialDetailsWritesTheColumnsBackOnlyOnOk)
{
    ViewOptions options;
    options.setDetail(kDetailDate, true);
    inDialog("Partial Details", [&](HWND dialog) {
        // The boxes show the options as they are on opening: 503 is the size, still off, and 508
        // the date, switched on above.
        EXPECT_EQ(0, SendDlgItemMessage(dialog, 503, 0x400, 0, 0));
        EXPECT_EQ(1, SendDlgItemMessage(dialog, 508, 0x400, 0, 0));
        click(dialog, 503);
        click(dialog, 508);
        // Both boxes are changed by now, so the checks below would notice anything written before
        // OK.
        click(dialog, IDCANCEL);
    });
    PartialDetailsDlg cancelled(&options, frame.get());
    EXPECT_FALSE(cancelled.run());
    EXPECT_FALSE(options.getDetail(kDetailSize));
    EXPECT_TRUE(options.getDetail(kDetailDate));

    inDialog("Partial Details", [&](HWND dialog) {
        // The boxes start from the options again, not from the cancelled clicks: size and
        // attributes go on, and the date goes off.
        click(dialog, 503);
        click(dialog, 507);
        click(dialog, 508);
        click(dialog, IDOK);
    });
    PartialDetailsDlg taken(&options, frame.get());
    EXPECT_TRUE(taken.run());
    EXPECT_TRUE(taken.isOk());
    EXPECT_TRUE(options.getDetail(kDetailSize));
    EXPECT_TRUE(options.getDetail(kDetailAttributes));
    EXPECT_FALSE(options.getDetail(kDetailDate));
    EXPECT_FALSE(options.getDetail(kDetailTime));
    // The width follows the columns that are on, here size and attributes: 220 in all.
    EXPECT_EQ(110 + 80 + 30, options.getDetailsWidth());
}

}  // namespace
