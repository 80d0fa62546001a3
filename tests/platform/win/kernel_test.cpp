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

namespace {

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        path = std::filesystem::temp_directory_path() / ("tavik_win_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "TEMP");
        win::system().hostPath = [p = path](const std::string& dos) {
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
    EXPECT_EQ(8, GetPrivateProfileString("main", "NAME", "none", buf, sizeof buf, "C:\\APP.INI"));
    EXPECT_STREQ("Tape One", buf);
    EXPECT_EQ(4, GetPrivateProfileString("Main", "missing", " none ", buf, sizeof buf, "C:\\APP.INI"));
    EXPECT_STREQ("none", buf);
    EXPECT_EQ(3, GetPrivateProfileString("Main", "Name", "", buf, 4, "C:\\APP.INI"));
    EXPECT_EQ(40000u, GetPrivateProfileInt("Main", "Count", 5, "C:\\APP.INI"));
    EXPECT_EQ(5u, GetPrivateProfileInt("Main", "Nothing", 5, "C:\\APP.INI"));
    EXPECT_EQ(11, GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "C:\\APP.INI"));
    EXPECT_EQ(std::string("Main\0Other\0", 11), std::string(buf, 11));

    EXPECT_TRUE(WritePrivateProfileString("MAIN", "Added", "yes", "C:\\APP.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Main", "count", nullptr, "C:\\APP.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, "C:\\APP.INI"));
    EXPECT_TRUE(WritePrivateProfileString("New", "k", "v", "C:\\APP.INI"));
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\APP.INI"));
    std::ifstream in(dir.path / "APP.INI", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("; settings\r\n[Main]\r\nName = Tape One \r\nAdded=yes\r\n\r\n[New]\r\nk=v\r\n", text);
}

TEST(Strings, WsprintfUsesWin16ArgumentWidths)
{
    char out[1100];
    wsprintf(out, "%d|%u|%ld|%04X|%-4s|%c|%lx|%5.2s", 40000, 70000, 40000L, 0xAB, "ab", 'z', 0x12345678L, "xyz");
    EXPECT_STREQ("-25536|4464|40000|00AB|ab  |z|12345678|   xy", out);
    const std::string longText(2000, 'a');
    EXPECT_EQ(1023, wsprintf(out, "%s", longText.c_str()));
}

TEST(Shell, WinExecTakesAnArgumentVectorAndNeverAShell)
{
    host::Session s;
    std::vector<std::string> seen;
    win::system().launcher = [&](const std::vector<std::string>& argv) {
        seen = argv;
        return UINT(33);
    };
    EXPECT_EQ(33, WinExec("notepad \"C:\\LOG FILE.TXT\";rm -rf x", SW_SHOWNORMAL));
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
    ASSERT_NE(0, GetTempFileName(0, "bkp", 0, a));
    ASSERT_NE(0, GetTempFileName(0, "bkp", 0, b));
    EXPECT_STRNE(a, b);
    EXPECT_EQ(0, std::string(a).rfind("C:\\TEMP\\~BKP", 0));
    OFSTRUCT of;
    EXPECT_EQ(1, OpenFile(a, &of, OF_EXIST));
    EXPECT_EQ(0, OpenFile("log.txt", &of, OF_PARSE));
    EXPECT_STREQ("C:\\LOG.TXT", of.szPathName);
    dos::environment().clear();
}

}  // namespace

namespace {

TEST(CommonDialogs, OpenFileAndPrintToTheVirtualPrinter)
{
    host::Session s;
    TempDir dir;
    std::ofstream(dir.path / "B.LOG") << "b";
    std::ofstream(dir.path / "A.LOG") << "a";
    std::ofstream(dir.path / "C.TXT") << "c";
    char file[144] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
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
        s.clickIn(list, 10, 14 + 5);
        s.key(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ("C:\\B.LOG", file);
    EXPECT_EQ(3u, ofn.nFileOffset);

    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC | PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlg(&pd));
    DOCINFO di{sizeof(DOCINFO), "Report", nullptr};
    ASSERT_GT(StartDoc(pd.hDC, &di), 0);
    TextOut(pd.hDC, 100, 100, "Page one", -1);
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

}  // namespace
