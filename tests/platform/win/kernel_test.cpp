// KERNEL and SHELL stand-ins: profile files, wsprintf, temporary files, WinExec.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/dos/dos_environment.h"
#include "platform/host/session.h"
#include "platform/win/printer.h"
#include "platform/win/system.h"
#include "support/temp_dos_drive.h"

namespace {

// Exercises the system calls around the window code: profile files, string formatting, launching
// programs, help, temporary files, the open dialog and printing. DOS paths end up in a scratch
// directory on the host, through the path mapping installed here or through mounted DOS drives.
// The dialog tests queue their user input on the session's script before the modal call, which
// returns only once those steps have closed the dialog. Path mapping, launcher, environment and
// drives are reached through global accessors, so what a test sets there is not local to it.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // The process id keeps test processes that run at the same time apart; two of these
        // objects in one process would share the directory.
        path = std::filesystem::temp_directory_path() / ("tavik_win_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "TEMP");
        // The lambda carries its own copy of the path, so it does not depend on this object
        // staying alive.
        win::system().hostPath = [p = path](const std::string& dos) {
            // C:\TEMP\X becomes TEMP/X: the drive letter is dropped, so all letters lead to the
            // same directory. Case is kept, and on a case-sensitive host the file must be spelled
            // as the caller spells it.
            std::string rel = dos.size() > 2 && dos[1] == ':' ? dos.substr(3) : dos;
            for (char& c : rel)
                if (c == '\\') c = '/';
            return (p / rel).string();
        };
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(Profile, ReadsAndWritesLikeWindows)
{
    host::Session s;
    TempDir dir;
    std::ofstream(dir.path / "APP.INI", std::ios::binary) << "; settings\r\n[Main]\r\nName = Tape One \r\nCount=40000\r\n\r\n[Other]\r\nx=1\r\n";
    char buf[64];
    // Section and key match without regard to case, and the blanks around the value are trimmed,
    // which leaves 8 characters.
    EXPECT_EQ(8, GetPrivateProfileString("main", "NAME", "none", buf, sizeof buf, "C:\\APP.INI"));
    EXPECT_STREQ("Tape One", buf);
    EXPECT_EQ(4, GetPrivateProfileString("Main", "missing", " none ", buf, sizeof buf, "C:\\APP.INI"));
    EXPECT_STREQ("none", buf);
    // A buffer of 4 holds three characters and the terminator, and the count leaves the terminator
    // out.
    EXPECT_EQ(3, GetPrivateProfileString("Main", "Name", "", buf, 4, "C:\\APP.INI"));
    EXPECT_EQ(40000u, GetPrivateProfileInt("Main", "Count", 5, "C:\\APP.INI"));
    EXPECT_EQ(5u, GetPrivateProfileInt("Main", "Nothing", 5, "C:\\APP.INI"));
    // A null section asks for the section names, each ended by a NUL: 5 bytes for Main and 6 for
    // Other make 11. The expected string needs its explicit length because of those embedded NULs.
    EXPECT_EQ(11, GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "C:\\APP.INI"));
    EXPECT_EQ(std::string("Main\0Other\0", 11), std::string(buf, 11));

    EXPECT_TRUE(WritePrivateProfileString("MAIN", "Added", "yes", "C:\\APP.INI"));
    // A null value removes the key, and a null key, as in the next call, removes the whole
    // section.
    EXPECT_TRUE(WritePrivateProfileString("Main", "count", nullptr, "C:\\APP.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, "C:\\APP.INI"));
    EXPECT_TRUE(WritePrivateProfileString("New", "k", "v", "C:\\APP.INI"));
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\APP.INI"));
    std::ifstream in(dir.path / "APP.INI", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Untouched lines keep their spacing, and the added key lands after the section's last entry,
    // ahead of the blank line.
    EXPECT_EQ("; settings\r\n[Main]\r\nName = Tape One \r\nAdded=yes\r\n\r\n[New]\r\nk=v\r\n", text);
}

TEST(Strings, WsprintfUsesWin16ArgumentWidths)
{
    char out[1100];
    // Plain %d and %u take 16 bits: 40000 - 65536 = -25536 and 70000 - 65536 = 4464, while the l
    // forms keep 32. %5.2s cuts xyz to xy, then pads it to five.
    wsprintf(out, "%d|%u|%ld|%04X|%-4s|%c|%lx|%5.2s", 40000, 70000, 40000L, 0xAB, "ab", 'z', 0x12345678L, "xyz");
    EXPECT_STREQ("-25536|4464|40000|00AB|ab  |z|12345678|   xy", out);
    const std::string longText(2000, 'a');
    // Output stops at 1024 bytes with the terminator, so 1023 of the 2000 characters are counted.
    EXPECT_EQ(1023, wsprintf(out, "%s", longText.c_str()));
}

TEST(Shell, WinExecTakesAnArgumentVectorAndNeverAShell)
{
    host::Session s;
    std::vector<std::string> seen;
    // The recorder stands in for starting a process, and its 33 comes back as the result of
    // WinExec.
    win::system().launcher = [&](const std::vector<std::string>& argv) {
        seen = argv;
        return UINT(33);
    };
    EXPECT_EQ(33, WinExec("notepad \"C:\\LOG FILE.TXT\";rm -rf x", SW_SHOWNORMAL));
    // Only blanks outside quotes split the command. The semicolon is ordinary text and stays
    // joined to the quoted part before it.
    EXPECT_EQ((std::vector<std::string>{"notepad", "C:\\LOG FILE.TXT;rm", "-rf", "x"}), seen);
    EXPECT_FALSE(ExitWindows(0, 0));
    EXPECT_EQ("ExitWindows", s.calls().back().name);
    EXPECT_TRUE(WinHelp(0, "C:\\TAVIK\\VINYRA.HLP", HELP_CONTEXT, 2));
    EXPECT_TRUE(s.find("C:\\TAVIK\\VINYRA.HLP\nTopic 2"));
    EXPECT_TRUE(WinHelp(0, "C:\\TAVIK\\VINYRA.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(s.find("C:\\TAVIK\\VINYRA.HLP\nTopic 2"));
}

TEST(Kernel, TempFilesAreUniqueAndMade)
{
    host::Session s;
    TempDir dir;
    dos::environment().set("TEMP", "C:\\TEMP");
    char a[144], b[144];
    // A unique number of 0 makes the function choose the name and create the file, so the second
    // call has to find another one.
    ASSERT_NE(0, GetTempFileName(0, "bkp", 0, a));
    ASSERT_NE(0, GetTempFileName(0, "bkp", 0, b));
    EXPECT_STRNE(a, b);
    EXPECT_EQ(0, std::string(a).rfind("C:\\TEMP\\~BKP", 0));
    OFSTRUCT of;
    EXPECT_EQ(1, OpenFile(a, &of, OF_EXIST));
    // OF_PARSE only completes the name, so log.txt need not exist.
    EXPECT_EQ(0, OpenFile("log.txt", &of, OF_PARSE));
    EXPECT_STREQ("C:\\LOG.TXT", of.szPathName);
    dos::environment().clear();
}

}  // namespace

namespace {

TEST(CommonDialogs, OpenFileAndPrintToTheVirtualPrinter)
{
    host::Session s;
    test_support::TempDosDrive drive;
    drive.writeHostFile("B.LOG", "b");
    drive.writeHostFile("A.LOG", "a");
    drive.writeHostFile("C.TXT", "c");
    char file[144] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    // Descriptions and patterns alternate, each ended by a NUL; the literal's own terminator
    // supplies the extra one that ends the list.
    ofn.lpstrFilter = "Log files\0*.LOG\0All files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = "C:\\";
    s.script().then([&] {
        const HWND dlg = s.find("Open");
        ASSERT_TRUE(dlg);
        EXPECT_EQ(2, SendDlgItemMessage(dlg, 1120, LB_GETCOUNT, 0, 0));
        const HWND list = GetDlgItem(dlg, 1120);
        // A y of 19 falls in the second row, which is B.LOG although that file was written first.
        s.clickIn(list, 10, 14 + 5);
        s.key(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ("C:\\B.LOG", file);
    EXPECT_EQ(3u, ofn.nFileOffset);

    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    // PD_RETURNDEFAULT gives the default printer without showing a dialog, so no script step is
    // needed.
    pd.Flags = PD_RETURNDC | PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlg(&pd));
    DOCINFO di{sizeof(DOCINFO), "Report", nullptr};
    ASSERT_GT(StartDoc(pd.hDC, &di), 0);
    TextOut(pd.hDC, 100, 100, "Page one", -1);
    // NEWFRAME closes a page just as EndPage does below, which gives the job its two pages.
    EXPECT_EQ(1, Escape(pd.hDC, NEWFRAME, 0, nullptr, nullptr));
    TextOut(pd.hDC, 100, 100, "Page two", -1);
    EXPECT_EQ(1, EndPage(pd.hDC));
    EXPECT_EQ(1, EndDoc(pd.hDC));
    const win::PrintJob& job = win::printJobs().back();
    ASSERT_EQ(2u, job.pages.size());
    EXPECT_EQ(std::vector<std::string>{"Page two"}, job.pages[1].text);
    EXPECT_TRUE(job.ended);
    DeleteDC(pd.hDC);
}

std::vector<std::string> listed(HWND dlg, int id)
{
    std::vector<std::string> items;
    // An error result is negative, so the loop then does not run and the list comes back empty.
    const LRESULT n = SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[64] = "";
        // LB_GETTEXT is given no buffer size, so entries have to fit in 64 bytes with their
        // terminator.
        SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

std::string dialogText(HWND dlg, int id)
{
    char text[144] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

// The user moves through folders and drives by typing paths and patterns, and by the folder list.
TEST(CommonDialogs, TypedFoldersAndPatternsAndTheFolderListChangeWhatIsListed)
{
    host::Session s;
    test_support::TempDosDrive drive;
    for (const char* f : {"A.LOG", "C.TXT", "BACKUPS/SET.001", "BACKUPS/SET.002", "BACKUPS/NOTES.TXT", "BACKUPS/OLD/X.001"})
        drive.writeHostFile(f, "x");
    // D: and A: (a floppy drive without its disk) beside C:.
    const TempDir others;
    std::ofstream(others.path / "D.001") << "x";
    ASSERT_TRUE(dos::drives().mount('D', others.path.string(), dos::DriveKind::fixed));
    dos::MountOptions empty;
    empty.mediaPresent = false;
    ASSERT_TRUE(dos::drives().mount('A', (others.path / "TEMP").string(), dos::DriveKind::removable, "", empty));
    constexpr int name = 1152, files = 1120, folders = 1121, folder = 1088;
    using Names = std::vector<std::string>;

    char file[144] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "Log files\0*.LOG\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = "C:\\";
    // The first step sets this and the later ones share it by reference, so it has to outlive the
    // modal call. Each step checks what the keys of the step before it did.
    HWND dlg = 0;
    s.script().then([&] {
        dlg = s.find("Open");
        ASSERT_TRUE(dlg);
        EXPECT_EQ(Names{"A.LOG"}, listed(dlg, files));
        EXPECT_EQ((Names{"[BACKUPS]", "[-A-]", "[-C-]", "[-D-]"}), listed(dlg, folders));
        s.type("C:\\BACKUPS\\*.001");
        s.key(VK_RETURN);
    });
    s.script().then([&] {
        EXPECT_EQ("C:\\BACKUPS", dialogText(dlg, folder));
        EXPECT_EQ("*.001", dialogText(dlg, name));
        EXPECT_EQ(Names{"SET.001"}, listed(dlg, files));
        EXPECT_EQ((Names{"[..]", "[OLD]", "[-A-]", "[-C-]", "[-D-]"}), listed(dlg, folders));
        // Without a wildcard the text is taken as the subfolder OLD, and the pattern *.001 stays
        // in force.
        s.type("old");
        s.key(VK_RETURN);
    });
    s.script().then([&] {
        EXPECT_EQ("C:\\BACKUPS\\OLD", dialogText(dlg, folder));
        EXPECT_EQ(Names{"X.001"}, listed(dlg, files));
        // To the folder list, and up by its first entry.
        s.key(VK_TAB);
        s.key(VK_TAB);
        s.key(VK_HOME);
        s.key(VK_RETURN);
    });
    s.script().then([&] {
        EXPECT_EQ("C:\\BACKUPS", dialogText(dlg, folder));
        s.key(VK_END);
        s.key(VK_RETURN);
    });
    s.script().then([&] {
        EXPECT_EQ("D:\\", dialogText(dlg, folder));
        EXPECT_EQ(Names{"D.001"}, listed(dlg, files));
        // A: has no disk: the user is told, and the folder stays.
        s.key(VK_END);
        // The last entry is [-D-], so two steps up pass [-C-] and reach [-A-].
        s.key(VK_UP);
        s.key(VK_UP);
        s.key(VK_RETURN);
    });
    s.script().then([&] {
        // The message box is now the active window, and Enter closes it.
        EXPECT_NE(dlg, GetActiveWindow());
        s.key(VK_RETURN);
    });
    s.script().then([&] {
        EXPECT_EQ(dlg, GetActiveWindow());
        EXPECT_EQ("D:\\", dialogText(dlg, folder));
        // A folder that does not exist is refused the same way.
        s.key(VK_TAB, host::Shift);
        s.key(VK_TAB, host::Shift);
        s.type("C:\\NOPE\\*.001");
        s.key(VK_RETURN);
    });
    s.script().then([&] {
        EXPECT_NE(dlg, GetActiveWindow());
        s.key(VK_RETURN);
    });
    s.script().then([&] {
        EXPECT_EQ("D:\\", dialogText(dlg, folder));
        // A file named outright is accepted although *.001 does not list it, and its path comes
        // back in upper case.
        s.type("c:\\backups\\set.002");
        s.key(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ("C:\\BACKUPS\\SET.002", file);
    // The name starts after C:\BACKUPS\, which is 3 + 7 + 1 = 11 characters.
    EXPECT_EQ(11u, ofn.nFileOffset);
}

}  // namespace
