// Summary Information shown and saved as a text file, Backup Info of a catalog, About.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "backup/engine/catalog_file.h"
#include "backup/engine/device_list.h"
#include "backup/ui/summary_dialogs.h"
#include "platform/win/dialog_manager.h"
#include "support/sim_pc.h"
#include "ui_fixture.h"

namespace {

// These tests run the summary, backup info and about dialogs on a headless desktop and compare
// what they show and save. run() is modal, so each test first queues its steps with inDialog, and
// they play in that order as dialogs with the given captions come up. Message boxes go to a hook
// that records their text in `boxes` and replies from the front of `answers`, or with OK once that
// is empty. The summary tests share one report file, written in SetUp.
class Summary : public ui_test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        mount('C', dos::DriveKind::fixed, "WORK");
        mount('R', dos::DriveKind::fixed, "LOCKED");
        dos::drives().setCurrentDrive(2);
        // Index 17 is drive R, counting from A as 0. Being read-only, it makes a save to it fail.
        dos::drives().drive(17)->readOnly = true;
        // The hook holds `this`, so TearDown removes it before anything else goes.
        win::setMessageBoxHook([this](const win::MessageBoxCall& call) {
            boxes.push_back(call.text);
            const int answer = answers.empty() ? IDOK : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return answer;
        });
        frame = std::make_unique<zAppFrame>(nullptr, new zSizer(0, 0, 640, 400), WS_OVERLAPPEDWINDOW, "Stowby");
        frame->show();
        // A report of 40000 bytes: numbered lines.
        for (int i = 0; report.size() < 40000; ++i) report += "Line " + std::to_string(i) + " of the report\r\n";
        report.resize(40000);
        // Written straight into the host folder behind C:, in binary so that the line ends stay CR
        // LF. The temporary stream closes the file at the end of the statement.
        std::ofstream(root / "C" / "CAP1.TMP", std::ios::binary) << report;
    }
    void TearDown() override
    {
        win::setMessageBoxHook(nullptr);
        // The frame window goes before the base class releases the selection model and the drives.
        frame.reset();
        UiFixture::TearDown();
    }
    // The save dialog: a name typed and OK.
    void saveAs(const char* name)
    {
        inDialog("TavikSCSI Backup", [this, name](HWND dialog) {
            SetDlgItemText(dialog, 1152, name);
            click(dialog, IDOK);
        });
    }
    // Reads a whole file by its host path, bypassing the DOS layer. A file that does not exist
    // gives an empty string, which fails any comparison with the report.
    std::string hostFile(const char* relative)
    {
        std::ifstream in(root / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<zAppFrame> frame;
    std::string report;
    std::vector<std::string> boxes;
    std::vector<int> answers;
};

TEST_F(Summary, ShowsTheStartOfTheReportAndSavesAllOfItAskingBeforeOverwriting)
{
    std::string shown;
    inDialog("Summary Information", [&](HWND dialog) {
        const HWND edit = GetDlgItem(dialog, 2701);
        // The buffer is larger than the 40000 byte report, so a shorter text must have been cut by
        // the dialog and not by this read.
        std::vector<char> text(50000);
        GetWindowText(edit, text.data(), static_cast<int>(text.size()));
        shown = text.data();
        click(dialog, 2702);
    });
    saveAs("C:\\SAVED.TXT");
    // After a save the summary dialog is back and waits again, so every round needs its own step.
    inDialog("Summary Information", [&](HWND dialog) { click(dialog, 2702); });
    // Two file dialogs belong to this one click on Save: answering No opens the file dialog again,
    // and Yes ends it.
    saveAs("C:\\SAVED.TXT");   // exists: No goes back to the file dialog
    saveAs("C:\\SAVED.TXT");   // and Yes writes over it
    inDialog("Summary Information", [&](HWND dialog) { click(dialog, IDOK); });
    // The answers are used up in the order the questions appear. They may be set after the steps
    // are queued, since nothing plays before run().
    answers = {IDNO, IDYES};
    SummaryDlg dialog("C:\\CAP1.TMP", frame.get());
    EXPECT_EQ(IDOK, dialog.run());

    EXPECT_EQ(report.substr(0, SummaryDlg::kShownBytes), shown);
    // The saved file holds the full report although the edit control shows only its first
    // kShownBytes, so the text must come from the file and not from the control.
    EXPECT_EQ(report, hostFile("C/SAVED.TXT"));
    EXPECT_EQ((std::vector<std::string>{"This file already exists.  Do you wish to overwrite?",
                                        "This file already exists.  Do you wish to overwrite?"}),
              boxes);
}

// The order of steps shows that the summary dialog survives both a failed save and a cancelled
// one. Exactly one recorded message proves that cancelling reports nothing.
TEST_F(Summary, AFileThatCannotBeWrittenIsReported)
{
    inDialog("Summary Information", [&](HWND dialog) { click(dialog, 2702); });
    saveAs("R:\\SAVED.TXT");
    inDialog("Summary Information", [&](HWND dialog) { click(dialog, 2702); });
    inDialog("TavikSCSI Backup", [&](HWND dialog) { click(dialog, IDCANCEL); });   // cancelled: nothing
    // Cancel, as the system menu's Close gives it: the dialog has no button of it.
    inDialog("Summary Information", [&](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    SummaryDlg dialog("C:\\CAP1.TMP", frame.get());
    EXPECT_EQ(IDCANCEL, dialog.run());
    EXPECT_EQ((std::vector<std::string>{"The summary file could not be written.  Check to make sure the destination "
                                        "drive is not write-protected."}),
              boxes);
}

TEST_F(Summary, BackupInfoOfATapeSetWhoseDriveIsGone)
{
    makeDir("C:\\CAT");
    // The header takes its creation date and time from this clock, and the test copies them to the
    // tape record. That is why 10:41:00 is expected both for the set and in the tape's Date line.
    test_support::setVirtualClock(1996, 3, 15, 10, 41);
    EngineErrorCode rc = 0;
    CatalogFile set("C:\\CAT\\", &rc);
    ASSERT_EQ(eEngineOk, rc);
    CatalogSetHeader header;
    header.setSetName("WEEKLY");
    header.setSetComment("all of drive C");
    ASSERT_EQ(eEngineOk, set.writeHeader(header));
    HeaderBlock block;
    DeviceIdentity identity;
    identity.setDeviceType(SetInfoRecord::kDeviceTape);
    identity.setHostAdapter(0);
    // The set names target 3 on adapter 0, while the PC simulated below has that adapter with no
    // targets. The dialog can therefore only say "Tape Drive".
    identity.setTargetId(3);
    block.setIdentity(identity);
    SetInfoRecord record;
    record.setTapeName("MONDAY TAPE");
    record.setTapeComment("first of five");
    record.setTapeDateTime(header.getCreationDate(), header.getCreationTime());
    record.setVolumeNumber(2);
    block.setSetRecord(record);
    ASSERT_EQ(eEngineOk, set.writeHeaderBlock(block));
    CountPair counters[4];
    // 12 files with 1536 bytes: 1536 / 1024 = 1.5, shown as "12 Files  1.5 Kb".
    counters[0].set(12, 1536);
    ASSERT_EQ(eEngineOk, set.writeTrailer(2, counters));
    set.close();

    test_support::SimPc pc{R"([Adapter 0]
Name = FIRST BUS
)",
                           {}};
    DeviceList devices;
    std::map<int, std::string> texts;
    std::string caption;
    // The step looks the dialog up by this caption, so it already fails if the set's name is
    // missing from the title.
    inDialog("Backup Info - WEEKLY", [&](HWND dialog) {
        char text[512];
        GetWindowText(dialog, text, sizeof text);
        caption = text;
        for (int id : {2411, 2412, 2415, 2407, 2413, 2405}) {
            GetDlgItemText(dialog, id, text, sizeof text);
            texts[id] = text;
        }
        click(dialog, IDOK);
    });
    BackupInfoDlg info(&set, &devices, frame.get());
    EXPECT_EQ(IDOK, info.run());
    EXPECT_EQ("Backup Info - WEEKLY", caption);
    EXPECT_EQ("all of drive C", texts[2411]);
    EXPECT_EQ("03/15/1996   10:41:00", texts[2412]);
    EXPECT_EQ("12 Files  1.5 Kb", texts[2415]);
    EXPECT_EQ("Tape Drive", texts[2407]);
    EXPECT_EQ("Name:  MONDAY TAPE\n\nComment:  first of five\n\nDate:  03/15/1996   10:41:00\nSeries Number: 2",
              texts[2413]);
    // The test does not choose the catalog's own name, so the field is compared with what the
    // catalog reports.
    EXPECT_EQ(std::string(set.getName()), texts[2405]);
}

TEST_F(Summary, AboutShowsTheVersionAndThePicture)
{
    std::string version;
    COLORREF middle = 0;
    inDialog("TavikSCSI Backup", [&](HWND dialog) {
        char text[512];
        GetDlgItemText(dialog, 1503, text, sizeof text);
        version = text;
        // Lets the dialog paint before its pixels are read.
        session.pump();
        RECT place{};
        GetWindowRect(GetDlgItem(dialog, 1502), &place);
        // GetWindowRect gives screen coordinates, so the pixel is read from the screen's device
        // context and not the dialog's.
        const HDC screen = GetDC(0);
        middle = GetPixel(screen, (place.left + place.right) / 2, (place.top + place.bottom) / 2);
        ReleaseDC(0, screen);
        click(dialog, IDOK);
    });
    BackupAboutDialog about(frame.get());
    EXPECT_EQ(IDOK, about.run());
    EXPECT_EQ(0u, version.find("Version 1.01.\n"));
    // 192, 192, 192 is the plain light gray; another colour in the middle of the control shows
    // that the picture was drawn.
    EXPECT_NE(RGB(192, 192, 192), middle);
}

}  // namespace
