/*
 * Drives the Panora settings functions through a host session and a temporary C: drive, checking
 * the bytes they put in the caller's records and the text that reaches PANORA.INI. The dialog
 * functions show modal pages, so a test first queues its steps with answer() and only then makes
 * the call that opens the page; the steps run while that call is still in progress. The fixture
 * resets Panora before each test body, so each one starts from the defaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/dlls/panora/panora.h"
#include "platform/host/session.h"
#include "platform/win/system.h"
#include "platform/win/user.h"
#include "support/temp_dos_drive.h"

namespace {

// Low byte first: bytes 0x7F, 0x00 give 0x007F. Both offset and offset + 1 must lie inside the
// record.
uint16_t wordAt(const std::vector<uint8_t>& r, size_t offset) { return static_cast<uint16_t>(r[offset] | r[offset + 1] << 8); }
// Points into the record itself, so the text is readable only while the vector keeps its storage.
const char* textAt(const std::vector<uint8_t>& r, size_t offset) { return reinterpret_cast<const char*>(&r[offset]); }

class PanoraTest : public ::testing::Test {
protected:
    PanoraTest()
    {
        std::filesystem::create_directory(c.dir() / "WINDOWS");
        panora::reset();
    }

    // A missing file gives an empty string, because nothing is copied from a stream that failed to
    // open.
    std::string store() const
    {
        std::ifstream in(c.dir() / "WINDOWS" / "PANORA.INI");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs `open` (which shows a modal page) with the steps answering it.
    void answer(const char* caption, const std::function<void(HWND)>& steps)
    {
        // The steps are captured by value since they run after answer() has returned. Only the
        // pointer to the caption is kept, so it has to outlive the script, as a string literal
        // does.
        session.script().then([this, caption, steps] {
            const HWND dialog = session.find(caption);
            // A failed assertion leaves this lambda only: the steps are skipped, but the test
            // itself goes on.
            ASSERT_NE(dialog, 0) << caption;
            steps(dialog);
        });
    }

    // Pumping after the click lets the dialog handle it before the next step depends on the
    // result.
    void click(HWND dialog, int id)
    {
        session.clickCenter(GetDlgItem(dialog, id));
        session.pump();
    }

    host::Session session;
    test_support::TempDosDrive c;
};

TEST_F(PanoraTest, ToolsPreferencesLoadDefaultsAndPagesStoreWhatTheUserSet)
{
    // The 0xEE filler makes bytes that were never written recognisable afterwards.
    std::vector<uint8_t> record(panora::kScsiStructSize, 0xEE);
    EXPECT_EQ(GETSCSISETTINGS(record.data(), 0), 0);
    EXPECT_EQ(wordAt(record, 0), 0);
    EXPECT_STREQ(textAt(record, 154), "PROBIX.LOG");
    EXPECT_EQ(wordAt(record, 236), 0x1F);
    EXPECT_EQ(wordAt(record, 248), 0x7F);
    EXPECT_EQ(record[238], 0xEE) << "bytes Panora does not keep are left alone";

    answer("Application Preferences", [this](HWND dialog) {
        click(dialog, 101);
        SetDlgItemText(dialog, 103, "BUS.LOG");
        click(dialog, IDOK);
    });
    EXPECT_EQ(MAKESCSIDIALOG(0, record.data(), panora::kToolsApplicationPage), 0);
    answer("Diagnostics Preferences", [this](HWND dialog) {
        click(dialog, 115);   // the write/read test off
        SetDlgItemText(dialog, 110, "0");
        click(dialog, IDOK);
    });
    EXPECT_EQ(MAKESCSIDIALOG(0, record.data(), panora::kToolsDiagnosticsPage), 0);

    // A second, zeroed record shows that the values come back from Panora's store and not from the
    // record the pages edited.
    std::vector<uint8_t> again(panora::kScsiStructSize, 0);
    GETSCSISETTINGS(again.data(), 0);
    EXPECT_EQ(wordAt(again, 0), 1);
    EXPECT_STREQ(textAt(again, 154), "BUS.LOG");
    EXPECT_EQ(wordAt(again, 234), 0);
    // Switching the test off removes bit 4 from the default: 0x1F - 0x10 = 0x0F.
    EXPECT_EQ(wordAt(again, 236), 0x0F);
    EXPECT_NE(store().find("LogName=BUS.LOG"), std::string::npos);
}

TEST_F(PanoraTest, CancelAndUnknownPagesLeaveTheRecordAsItWas)
{
    std::vector<uint8_t> record(panora::kBackupPreferencesSize, 0);
    GETBACKUPSETTINGS(record.data(), 0);
    const std::vector<uint8_t> before = record;
    answer("Backup Preferences", [this](HWND dialog) {
        click(dialog, 206);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(MAKEBACKUPDIALOG(0, record.data(), panora::kBackupPreferencesPage), 1);
    // No steps are queued for this call or the next, since neither an unknown page nor a null
    // record opens a dialog; both return 1, like Cancel.
    EXPECT_EQ(MAKEBACKUPDIALOG(0, record.data(), 999), 1);
    EXPECT_EQ(MAKESCSIDIALOG(0, nullptr, panora::kToolsApplicationPage), 1);
    EXPECT_EQ(record, before);
}

TEST_F(PanoraTest, BackupAndPlayerRecordsKeepTheirOffsets)
{
    std::vector<uint8_t> backup(panora::kBackupPreferencesSize, 0);
    GETBACKUPSETTINGS(backup.data(), 0);
    EXPECT_EQ(wordAt(backup, 2800), 2) << "ask by default";
    answer("Backup Preferences", [this](HWND dialog) {
        click(dialog, 206);
        click(dialog, 203);
        SetDlgItemText(dialog, 204, "D:\\CATS");
        click(dialog, IDOK);
    });
    ASSERT_EQ(MAKEBACKUPDIALOG(0, backup.data(), panora::kBackupPreferencesPage), 0);
    EXPECT_EQ(wordAt(backup, 2800), 1);
    EXPECT_EQ(backup[2648], 1);
    EXPECT_STREQ(textAt(backup, 2650), "D:\\CATS");

    std::vector<uint8_t> player(panora::kPlayerSettingsSize, 0);
    GETPLAYERSETTINGS(player.data(), 0);
    EXPECT_EQ(wordAt(player, 0x18), 3);
    EXPECT_EQ(wordAt(player, 0x1C), 1);
    EXPECT_STREQ(textAt(player, 0x4E), "0 255 0");
    answer("Startup", [this](HWND dialog) {
        // Typed in lower case, the drive letter is expected in the record as upper case 'D'.
        SetDlgItemText(dialog, 307, "d");
        click(dialog, 303);
        click(dialog, 306);   // stay on top: the record's word is 0 for "on top"
        click(dialog, IDOK);
    });
    ASSERT_EQ(MAKEPLAYERDIALOG(0, player.data(), panora::kPlayerStartupPage), 0);
    EXPECT_EQ(player[0x26], 'D');
    EXPECT_EQ(wordAt(player, 0x06), 0);
    EXPECT_EQ(wordAt(player, 0x0C), 0);
}

TEST_F(PanoraTest, DeviceNamesAreStoredPerAddressAndType)
{
    char name[60] = "TAVIK   SIM TAPE";
    EXPECT_EQ(GETDEVICENAME(2, 0, 0, 1, name, sizeof name), 0);
    EXPECT_STREQ(name, "TAVIK   SIM TAPE") << "no stored name leaves the buffer";

    answer("Device Name", [this](HWND dialog) {
        SetDlgItemText(dialog, 502, "Backup tape");
        click(dialog, IDOK);
    });
    // OK returns 0 and copies the typed name to the buffer; the cancelled call below is told apart
    // by its own return code.
    EXPECT_EQ(SETDEVICENAME(0, 2, 0, 0, 1, "TAVIK SIM TAPE", name, sizeof name), 0);
    EXPECT_STREQ(name, "Backup tape");
    answer("Device Name", [this](HWND dialog) { click(dialog, IDCANCEL); });
    EXPECT_EQ(SETDEVICENAME(0, 2, 0, 0, 1, "TAVIK SIM TAPE", name, sizeof name), panora::kNameCancelled);

    // Eight bytes hold seven characters and the terminator, so "Backup tape" is cut after the
    // space.
    char found[8] = "";
    EXPECT_EQ(GETDEVICENAME(2, 0, 0, 1, found, sizeof found), 1);
    EXPECT_STREQ(found, "Backup ") << "cut to the caller's buffer, always terminated";
    char other[60] = "x";
    EXPECT_EQ(GETDEVICENAME(2, 0, 0, 5, other, sizeof other), 0) << "another peripheral type";
}

TEST_F(PanoraTest, TheSettingsFileIsFoundInTheWindowsDirectoryFirst)
{
    EXPECT_STREQ(FINDTHEINI(), "C:\\TVKSCSI.INI");
    c.writeHostFile("WINDOWS/TVKSCSI.INI", "[CDROM Drivers]\n");
    // The reset makes the next lookup start afresh, so it can find the file written after the
    // first one.
    panora::reset();
    EXPECT_STREQ(FINDTHEINI(), "C:\\WINDOWS\\TVKSCSI.INI");
    // An explicit path wins over the file in WINDOWS, and is returned although the test creates
    // nothing there.
    panora::setSettingsFilePath("D:\\SETTINGS.INI");
    EXPECT_STREQ(FINDTHEINI(), "D:\\SETTINGS.INI");
}

}  // namespace
