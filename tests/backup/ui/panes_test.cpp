// The drive, folder and file panes driven with the mouse and the keyboard on a small PC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "backup/engine/backup_device.h"
#include "backup/engine/selection_criteria.h"
#include "backup/ui/texts.h"
#include "platform/dos/far_pointers.h"
#include "backup/ui/view_options.h"
#include "ui_fixture.h"

namespace {

using ui_test::itemRect;
using ui_test::PaneFrame;

// Builds a small simulated PC with a fixed drive C: and a network drive H:, then drives the drive,
// folder and file panes on it with clicks, keys and list box messages. The drive list owns the
// tree of folders and files; the frame's panes show it and change its tags, so the tests act on a
// pane and check the nodes, or the other way round. Input takes effect when the session is pumped.
// The view options are shared by the whole program and are reset around each test.
class Panes : public ui_test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        mount('C', dos::DriveKind::fixed, "WORK");
        mount('H', dos::DriveKind::network, "SHARE");
        // Drives count from zero, so 2 is C: and, further down, 7 is H:.
        dos::drives().setCurrentDrive(2);
        makeDir("C:\\DOCS");
        makeDir("C:\\DOCS\\OLD");
        makeDir("C:\\GAMES");
        makeDir("C:\\EMPTY");
        writeFile("C:\\AUTOEXEC.BAT", 120);
        // The sizes and the last argument feed the sums and orders checked below. The files
        // directly in DOCS come to 3000 + 70000 + 500 = 73500 bytes. In the date order LETTER.TXT
        // with 5 comes before NOTES.DOC with 2, and BUDGET.XLS, given no value, comes last.
        writeFile("C:\\DOCS\\LETTER.TXT", 3000, 5);
        writeFile("C:\\DOCS\\BUDGET.XLS", 70000);
        writeFile("C:\\DOCS\\NOTES.DOC", 500, 2);
        writeFile("C:\\DOCS\\OLD\\MEMO.TXT", 900);
        writeFile("C:\\GAMES\\CHESS.EXE", 41000);
        // Reset before the frame is built, so that its panes start from the default view.
        ViewOptions::current() = ViewOptions();
        list = liveList();
        frame = std::make_unique<PaneFrame>(list.get());
        session.pump();
    }
    void TearDown() override
    {
        // The frame was given a bare pointer to the list, so it goes first, and the base fixture
        // is taken down only after both.
        frame.reset();
        list.reset();
        ViewOptions::current() = ViewOptions();
        UiFixture::TearDown();
    }

    // Clicks the tag box of a list's item.
    void clickTagBox(zWindow& pane, int index, int boxX)
    {
        // boxX is where the box begins within the row: 36 for a folder directly below the root, 4
        // for a file. Eight more pixels land inside it, so a folder is clicked at 44 and a file at
        // 12.
        const RECT r = itemRect(pane, index);
        session.advance(1000);   // apart from any click before, so never a double click
        session.clickIn(pane.hwnd(), r.left + boxX + 8, (r.top + r.bottom) / 2);
        session.pump();
    }
    // List items hold far pointers, which are turned back into nodes before their names are
    // compared. Only rows now in the list are searched, so a folder inside a collapsed one gives
    // -1.
    int folderIndex(const char* name)
    {
        for (int i = 0; i < frame->folders->count(); ++i)
            if (auto* node = static_cast<DirectoryNode*>(dos::farPointers().object(frame->folders->item(i))))
                if (node->getName() == name) return i;
        return -1;
    }
    // Reads the names in display order by moving the caret from row to row, and leaves it on the
    // last one. Rows without a file, such as the message in an empty folder, are skipped.
    std::vector<std::string> fileNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < frame->files->count(); ++i) {
            frame->files->send(LB_SETCARETINDEX, static_cast<WPARAM>(i));
            if (FileNode* f = frame->files->getFocusedFile()) names.push_back(f->getName());
        }
        return names;
    }
    // Selects a folder by clicking 4 pixels from the right end of its row, well away from the tag
    // box, so no tag changes. A missing folder ends only this helper; the calling test goes on.
    void showFolder(const char* name)
    {
        const int index = folderIndex(name);
        ASSERT_GE(index, 0) << name;
        const RECT r = itemRect(*frame->folders, index);
        session.clickIn(frame->folders->hwnd(), r.right - 4, (r.top + r.bottom) / 2);
        session.pump();
    }

    // Declared before the frame, so it would also outlive it if the members were destroyed without
    // TearDown.
    std::unique_ptr<DriveList> list;
    std::unique_ptr<PaneFrame> frame;
};

TEST_F(Panes, ClickingTagBoxesTagsBranchesAndFilesAndTheTotalsFollow)
{
    // OLD is not among the rows because DOCS starts collapsed.
    ASSERT_EQ(4, frame->folders->count());   // c:\ and its three folders, in name order
    EXPECT_EQ(1, folderIndex("DOCS"));
    EXPECT_EQ(2, folderIndex("EMPTY"));
    EXPECT_EQ(3, folderIndex("GAMES"));
    DirectoryNode* rootNode = list->getCurrentDrive()->getRoot();
    // test() gives 0 for nothing tagged, 1 for everything and 2 for a part, as the steps below go
    // through.
    EXPECT_EQ(0, rootNode->test());

    // The tag box of DOCS: the branch and everything below it is tagged, the root is partly.
    frame->folders->send(LB_SETCURSEL, 1);
    clickTagBox(*frame->folders, 1, 36);
    DirectoryNode* docs = frame->folders->getSelectedDirectory();
    ASSERT_EQ("DOCS", docs->getName());
    EXPECT_EQ(1, docs->test());
    EXPECT_EQ(2, rootNode->test());
    EXPECT_EQ(2, DriveListBox::driveTagState(list->getCurrentDrive()));
    ASSERT_EQ(frame->files->getDirectory(), docs);
    uint32_t bytes = 0;
    // The totals cover the folder's own files only: MEMO.TXT in OLD, 900 bytes, is tagged with the
    // branch but not counted here.
    EXPECT_EQ(3u, docs->getSelectedTotals(&bytes));
    EXPECT_EQ(73500u, bytes);

    // The tag box of one file untags it: the folder becomes partly selected, the totals drop.
    frame->files->send(LB_SETSEL, FALSE, -1);
    // The row is looked up by name because it depends on the sort order. If the name is missing,
    // find gives the end and the index equals the size, which the assertion catches.
    const std::vector<std::string> names = fileNames();
    const int budget = static_cast<int>(std::find(names.begin(), names.end(), "BUDGET.XLS") - names.begin());
    ASSERT_LT(budget, static_cast<int>(names.size()));
    clickTagBox(*frame->files, budget, 4);
    EXPECT_EQ(2, docs->test());
    EXPECT_EQ(2u, docs->getSelectedTotals(&bytes));
    // 73500 less the 70000 of BUDGET.XLS.
    EXPECT_EQ(3500u, bytes);
    // Clicking it again tags it once more.
    clickTagBox(*frame->files, budget, 4);
    EXPECT_EQ(1, docs->test());

    // A click beside the tag box only selects.
    frame->folders->send(LB_SETCURSEL, 3);
    const RECT games = itemRect(*frame->folders, 3);
    // 76 pixels into the row, past the box that a click at 44 hits.
    session.clickIn(frame->folders->hwnd(), games.left + 36 + 40, (games.top + games.bottom) / 2);
    session.pump();
    EXPECT_EQ(0, frame->folders->getSelectedDirectory()->test());
}

TEST_F(Panes, DoubleClickExpandsAndCollapsesAndTheLastChildsLineStopsHalfway)
{
    const int docs = folderIndex("DOCS");
    const RECT r = itemRect(*frame->folders, docs);
    session.doubleClick(0, 0);   // a double click elsewhere first, so the next is fresh
    session.pump();
    POINT p{static_cast<int16_t>(r.right - 4), static_cast<int16_t>((r.top + r.bottom) / 2)};
    // doubleClick takes screen coordinates, unlike clickIn, which is given the window.
    ClientToScreen(frame->folders->hwnd(), &p);
    session.doubleClick(p.x, p.y);
    session.pump();
    // Only OLD is added to the four rows, directly below its parent.
    ASSERT_EQ(5, frame->folders->count());
    EXPECT_EQ(docs + 1, folderIndex("OLD"));

    // GAMES, the root's last child, draws its tree line down to the middle of its row only;
    // DOCS, which has a next sibling, down to its bottom.
    session.pump();
    const HDC dc = GetDC(frame->folders->hwnd());
    const RECT last = itemRect(*frame->folders, folderIndex("GAMES"));
    const RECT first = itemRect(*frame->folders, docs);
    // The line runs 10 pixels left of the tag boxes of the root's children, at 26 from the row's
    // edge.
    const int lineX = first.left + 36 - 10;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // A pixel that differs from the window colour means the line is drawn there. For GAMES the
    // middle of the row must have it and the bottom must not.
    EXPECT_NE(window, GetPixel(dc, lineX, first.bottom - 1));
    EXPECT_NE(window, GetPixel(dc, lineX, (last.top + last.bottom) / 2));
    EXPECT_EQ(window, GetPixel(dc, lineX, last.bottom - 1));
    // OLD, the only child of DOCS, has DOCS's line beside it (DOCS has a next sibling).
    const RECT old = itemRect(*frame->folders, folderIndex("OLD"));
    EXPECT_NE(window, GetPixel(dc, lineX, old.bottom - 1));
    ReleaseDC(frame->folders->hwnd(), dc);

    // toggleExpand works on the selected folder, so DOCS is selected first; it is open at this
    // point, and the call closes it.
    frame->folders->send(LB_SETCURSEL, static_cast<WPARAM>(docs));
    frame->folders->toggleExpand();
    EXPECT_EQ(4, frame->folders->count());
    frame->folders->expandAll();
    EXPECT_EQ(5, frame->folders->count());
    // OLD, the deepest folder, is two levels below the root: 2 * 36 + 80 = 152.
    EXPECT_EQ(36 * 2 + 80, frame->folders->send(LB_GETHORIZONTALEXTENT));
}

TEST_F(Panes, SortingAndDetailColumnsFollowTheViewOptions)
{
    showFolder("DOCS");
    EXPECT_EQ((std::vector<std::string>{"BUDGET.XLS", "LETTER.TXT", "NOTES.DOC"}), fileNames());

    struct Case {
        uint16_t key;
        bool reverse;
        std::vector<std::string> order;
    };
    // By type the extensions run DOC, TXT, XLS. By size the largest comes first, 70000, 3000, 500,
    // and reversing that puts the smallest first.
    const Case cases[] = {
        {kSortByType, false, {"NOTES.DOC", "LETTER.TXT", "BUDGET.XLS"}},
        {kSortBySize, false, {"BUDGET.XLS", "LETTER.TXT", "NOTES.DOC"}},
        {kSortBySize, true, {"NOTES.DOC", "LETTER.TXT", "BUDGET.XLS"}},
        {kSortByName, true, {"NOTES.DOC", "LETTER.TXT", "BUDGET.XLS"}},
        {kSortByDate, false, {"LETTER.TXT", "NOTES.DOC", "BUDGET.XLS"}},
    };
    for (const Case& c : cases) {
        // toggleReverse flips the current setting, so without a fresh start one case's reversal
        // would carry over into the next.
        ViewOptions::current() = ViewOptions();
        ViewOptions::current().setSortKey(c.key);
        if (c.reverse) ViewOptions::current().toggleReverse();
        // Setting the same folder again refills the list, which is when the new sort key takes
        // effect.
        frame->files->setDirectory(frame->files->getDirectory());
        EXPECT_EQ(c.order, fileNames()) << "key " << c.key << " reverse " << c.reverse;
    }

    ViewOptions& view = ViewOptions::current();
    view = ViewOptions();
    EXPECT_NE(0u, GetWindowLong(frame->files->hwnd(), GWL_STYLE) & LBS_MULTICOLUMN);
    view.setDetail(kDetailSize, true);
    view.setDetail(kDetailAttributes, true);
    // Size adds 80 and attributes 30, for 220 in all. The two columns still off add 80 and 60,
    // which makes the 360 checked below.
    EXPECT_EQ(110 + 80 + 30, view.getDetailsWidth());
    EXPECT_TRUE(view.anyDetails());
    EXPECT_FALSE(view.allDetails());
    view.setAllDetails(true);
    EXPECT_EQ(110 + 80 + 80 + 60 + 30, view.getDetailsWidth());
    // A list box's multicolumn style is settled when it is created, so going from the plain list
    // to the detailed one takes this call and not just a refill.
    frame->makeFileList();
    // 360 + 24 = 384.
    EXPECT_EQ(view.getDetailsWidth() + 24, frame->files->send(LB_GETHORIZONTALEXTENT));
    EXPECT_EQ(0u, GetWindowLong(frame->files->hwnd(), GWL_STYLE) & LBS_MULTICOLUMN);
    // DOCS tagged but for one file, its subfolder shown.
    frame->folders->send(LB_SETCURSEL, static_cast<WPARAM>(folderIndex("DOCS")));
    frame->folders->tagBranch(true);
    frame->folders->expandOneLevel();
    // Row 2 is the last of the three files. Untagging it leaves DOCS partly tagged, so the picture
    // shows mixed states as well.
    frame->files->send(LB_SETSEL, TRUE, 2);
    frame->files->tagSelection(kTagDeselect);
    frame->drives->invalidate();
    SetFocus(frame->files->hwnd());
    session.pump();

    // The panes with every column: the committed picture of the program's look.
    const std::string reference = std::string(TAVIK_SOURCE_DIR) + "/tests/backup/ui/panes.png";
    // With the variable set the picture is written first, and the comparison below then reads the
    // one just made.
    if (std::getenv("TAVIK_UPDATE_REFERENCES")) session.screenshot(reference);
    EXPECT_EQ("", session.compare(reference));
}

TEST_F(Panes, WhileTheButtonIsDownInTheFileListTheCursorStaysOnIt)
{
    showFolder("DOCS");
    // This rectangle hides the fixture's drive list of the same name for the rest of the test.
    RECT list{};
    GetWindowRect(frame->files->hwnd(), &list);
    session.moveTo(list.left + 50, list.top + 8);
    session.pump();
    SendMessage(frame->files->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 8));
    // The target lies outside on two sides, so the cursor should be held at the left edge and at
    // the bottom one.
    session.moveTo(list.left - 100, list.bottom + 40);
    session.pump();
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(list.left, p.x);
    // A window rectangle's bottom lies just outside the window, so the last row the cursor can
    // reach is one less.
    EXPECT_EQ(list.bottom - 1, p.y);
    // Releasing the button frees the cursor: the same move as before now gets past the left edge.
    SendMessage(frame->files->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    session.moveTo(list.left - 100, list.bottom + 40);
    session.pump();
    GetCursorPos(&p);
    EXPECT_EQ(list.left - 100, p.x);
}

TEST_F(Panes, AFolderWithoutFilesShowsNoFilesFoundAndCannotBeTagged)
{
    showFolder("EMPTY");
    EXPECT_TRUE(frame->files->isEmpty());
    // The one row is the message, so count() alone does not tell whether a folder has files;
    // isEmpty() does.
    EXPECT_EQ(1, frame->files->count());
    EXPECT_FALSE(IsWindowEnabled(frame->files->hwnd()));
    EXPECT_EQ(nullptr, frame->files->getFocusedFile());
    // Disabling a window stops mouse and keyboard input but not messages sent to it, so the
    // selection and the tagging are tried directly on the message row.
    frame->files->send(LB_SETSEL, TRUE, 0);
    frame->files->tagSelection(kTagSelect);
    EXPECT_FALSE(frame->files->hitTagBox());
    // Filling with a folder that has files enables the list again.
    showFolder("DOCS");
    EXPECT_TRUE(IsWindowEnabled(frame->files->hwnd()));
    EXPECT_FALSE(frame->files->isEmpty());
}

TEST_F(Panes, DrivesShowLabelsOrTheirNetworkNameAndTheirTagStates)
{
    ASSERT_EQ(2, frame->drives->count());
    DriveEntry* c = list->findDrive(2);
    DriveEntry* h = list->findDrive(7);
    ASSERT_NE(nullptr, h);
    // Labels are shown in lower case. Once H: has a network connection, its drive letter and
    // network path take the label's place.
    EXPECT_EQ("work", DriveListBox::driveText(c));
    EXPECT_EQ("share", DriveListBox::driveText(h));
    win::system().networkConnections["H:"] = "\\\\SERVER\\PUBLIC";
    EXPECT_EQ("h:\\\\server\\public", DriveListBox::driveText(h));

    EXPECT_EQ(c, frame->drives->getSelectedDrive());
    // H: has no root loaded and tag state 0; C: is untagged: none of the drives is selected.
    EXPECT_EQ(0, frame->drives->getAllDrivesTagState());
    // This tags everything on C:. Untagging the DOCS branch below then leaves the drive partly
    // tagged, which turns the combined state from 1 to 2.
    frame->drives->setAllDrivesTagState(1);
    EXPECT_EQ(1, c->getRoot()->test());
    EXPECT_EQ(1, frame->drives->getAllDrivesTagState());
    frame->folders->send(LB_SETCURSEL, 1);
    frame->folders->tagBranch(false);
    EXPECT_EQ(2, frame->drives->getAllDrivesTagState());

    // Only the tagged drives in a box that asks for them.
    DriveListBox tagged(frame.get(), new zSizer(320, 4, 200, 60), WS_CHILD, 310, true, list.get());
    // C: is only partly tagged by now and is still listed, while H: with state 0 is left out,
    // which gives one row.
    h->setTagState(0);
    tagged.fill(false);
    EXPECT_EQ(1, tagged.count());
}

TEST_F(Panes, SpaceAsksTheFrameToTagOrUntagAndTabStepsTheFocus)
{
    SetFocus(frame->folders->hwnd());
    frame->folders->send(LB_SETCURSEL, 1);
    session.key(VK_SPACE);
    session.pump();
    // The frame in this test only records the commands, so the branch is tagged by hand. The next
    // space then finds a tagged folder and asks to untag it.
    frame->folders->tagBranch(true);
    session.key(VK_SPACE);
    // Shift with the space bar asks for nothing, which is why only two commands are recorded.
    session.key(VK_SPACE, host::Shift);
    session.key(VK_TAB);
    session.key(VK_TAB, host::Shift);
    session.pump();
    EXPECT_EQ((std::vector<UINT>{kCommandTag, kCommandUntag}), frame->commands);
    ASSERT_EQ(2u, frame->focusSteps.size());
    EXPECT_EQ(frame->folders.get(), frame->focusSteps[0].first);
    // Tab asks for a step of 1 and Shift+Tab for -1, and the request names the pane it came from.
    EXPECT_EQ(1, frame->focusSteps[0].second);
    EXPECT_EQ(-1, frame->focusSteps[1].second);
}

TEST_F(Panes, StatusTextOfAFileNamesItsPathTheModeAndWhatIsMissing)
{
    showFolder("DOCS");
    FileNode* letter = nullptr;
    for (FileNode* f = frame->files->getDirectory()->firstFile(); f; f = frame->files->getDirectory()->nextFile())
        if (f->getName() == "LETTER.TXT") letter = f;
    ASSERT_NE(nullptr, letter);
    // The second argument picks the wording: 0 for backup, 1 for restore and 2 for verify. The two
    // spaces at the end are there even when no reason in brackets follows.
    EXPECT_EQ("C:\\DOCS\\LETTER.TXT will not be backed up.  ", std::string(FileListBox::getStatusText(letter, 0)));
    letter->select(true);
    EXPECT_EQ("C:\\DOCS\\LETTER.TXT will be restored.  ", std::string(FileListBox::getStatusText(letter, 1)));
    // A partial copy only adds its reason; the file stays tagged and is still to be verified.
    letter->setStatus(kFileStatusCopyFailed);
    EXPECT_EQ("C:\\DOCS\\LETTER.TXT will be verified.  (a portion of the file was not backed up)",
              std::string(FileListBox::getStatusText(letter, 2)));
    // A file the backup could not read is never to be restored, whatever its tag.
    letter->setStatus(kFileStatusNotOpened);
    EXPECT_EQ("C:\\DOCS\\LETTER.TXT will not be restored.  (the file could not be backed up)",
              std::string(FileListBox::getStatusText(letter, 1)));
    letter->setStatus(kFileStatusGood);
    list->getCriteria().addPattern("*.TXT");
    list->getCriteria().setExcludeMode(1);
    // Takes back the select(true) made above. With the status good again, the criteria are the one
    // reason left for the text to give.
    letter->clearTag(true);
    EXPECT_EQ("C:\\DOCS\\LETTER.TXT will not be backed up.   (excluded by criteria)",
              std::string(FileListBox::getStatusText(letter, 0)));
}

}  // namespace
