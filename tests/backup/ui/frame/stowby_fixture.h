#pragma once
// Stowby on a small simulated PC: a tape drive at 0:2 with a blank cartridge, the program's
// folder, C: with a folder of data, D: for restores and E: for set files; and a driver that
// plays the user, one step whenever the program waits, each step waiting for what it needs
// on the screen before it acts.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "backup/engine/directory_node.h"
#include "backup/ui/button_bar.h"
#include "backup/ui/folder_list_box.h"
#include "backup/ui/tab_fields.h"
#include "backup/ui/frame/file_man_frame.h"
#include "backup/ui/frame/stowby_app.h"
#include "platform/dlls/panora/panora.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/interrupts.h"
#include "platform/host/session.h"
#include "platform/machine/machine_startup.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/host_adapter.h"
#include "platform/scsibus/tape_image.h"
#include "platform/scsibus/tape_target.h"
#include "platform/win/resources.h"
#include "platform/zapp/zapp.h"
#include "support/sim_pc.h"
#include "support/tool_run.h"

namespace stowby_test {

inline constexpr char kStowbyPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = first.tap

[Drives]
C = drive_c
D = drive_d
E = drive_e
)";

// The first cartridge takes part of the data only.
inline constexpr uint64_t kShortCartridge = 320 * 1024;
inline constexpr uint64_t kCartridge = 1024 * 1024;

inline std::string windowText(HWND hwnd)
{
    char text[1024] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// The text of a message box: its static child without an identifier of its own.
inline std::string boxText(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child != 0; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == 0xFFFF && !windowText(child).empty())
            return windowText(child);
    return std::string();
}

// One user action after a condition on the screen holds.
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

class StowbyTest : public ::testing::Test {
protected:
    StowbyTest()
        : interruptsFirst_((dos::interrupts(), 0)),
          pc_(std::make_unique<test_support::SimPc>(
              kStowbyPc, std::vector<test_support::Image>{{"first.tap", kShortCartridge, 0x13},
                                                          {"second.tap", kCartridge, 0x13},
                                                          {"third.tap", kCartridge, 0x13}}))
    {
        for (const char* dir : {"drive_c/TAVIK", "drive_c/TEMP", "drive_c/WINDOWS", "drive_d", "drive_e/SETS"})
            std::filesystem::create_directories(pc_->dir() / dir);
        write("drive_c/TAVIK/TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"8\n");
        write("drive_c/AUTOEXEC.BAT", "SET TEMP=C:\\TEMP\r\n");
        panora::reset();
        panora::setSettingsFilePath("C:\\TVKSCSI.INI");
        machine::resetMachine();
        machine::startMachine(pc_->profile());
    }
    ~StowbyTest() override
    {
        machine::resetMachine();
        panora::reset();
        dos::resetDrives();
    }

    std::filesystem::path host(const std::string& relative) const { return root_ / relative; }
    void write(const std::string& relative, const std::string& content) const
    {
        std::filesystem::create_directories(host(relative).parent_path());
        std::ofstream(host(relative), std::ios::binary) << content;
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every file below a host folder, by its path relative to it, with its bytes.
    std::map<std::string, std::string> tree(const std::string& relative) const
    {
        std::map<std::string, std::string> files;
        const std::filesystem::path base = host(relative);
        if (!std::filesystem::exists(base))
            return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
            if (entry.is_regular_file() && entry.path().filename().string().rfind(".", 0) != 0 &&
                entry.path().extension() != ".attr")
                files[std::filesystem::relative(entry.path(), base).string()] = read(
                    std::filesystem::relative(entry.path(), root_).string());
        return files;
    }
    // The user changes the cartridge with the PC's tool, another process on the PC; the
    // running program takes the change at its next command to the drive.
    void insertCartridge(const std::string& name)
    {
        const test_support::ToolRun r = test_support::runCommand("TAVIK_PC='" + pc_->profilePath() + "' " TAVIKPC
                                                                 " insert-tape 0:2 '" + pc_->file(name) + "'");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }

    // The user's steps, then the program run until it ends.
    void then(const std::string& what, std::function<bool()> ready, std::function<void()> act)
    {
        steps_.push_back({what, std::move(ready), std::move(act)});
    }
    void then(const std::string& what, std::function<void()> act)
    {
        then(what, [] { return true; }, std::move(act));
    }
    void runProgram()
    {
        session_.script().then([this] { pump(); });
        zApp app{win::moduleInstance("STOWBY")};
        stowbyMain(&app);
        EXPECT_TRUE(steps_.empty()) << "the program ended before: " << (steps_.empty() ? "" : steps_.front().what);
    }

    // The active window when its caption is `caption`.
    HWND active(const std::string& caption) const
    {
        const HWND window = GetActiveWindow();
        return window != 0 && windowText(window) == caption ? window : 0;
    }
    HWND activeBox() const { return active("TavikSCSI Backup"); }
    bool boxSays(const std::string& part) const
    {
        const HWND box = activeBox();
        return box != 0 && boxText(box).find(part) != std::string::npos;
    }
    void press(HWND dialog, int id) { session_.clickCenter(GetDlgItem(dialog, id)); }
    void answer(int id) { press(GetActiveWindow(), id); }
    FileManFrame* frame() const { return FileManFrame::mainFrame(); }
    bool frameReady() const { return frame() != nullptr && GetActiveWindow() == frame()->hwnd(); }
    // Clicks item `index` of an open or closed owner-drawn list.
    void clickListItem(HWND list, int index)
    {
        const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        session_.clickIn(list, 60, index * height + height / 2);
    }
    // Opens a drop-down list with a click, then picks entry `index` with the keys.
    void chooseComboEntry(const std::string& what, std::function<HWND()> combo, int index)
    {
        then(what, [this, combo] { session_.clickCenter(combo()); });
        then(what + " dropped", [combo] { return SendMessage(combo(), CB_GETDROPPEDSTATE, 0, 0) != 0; },
             [this, index] {
                 session_.key(VK_HOME);
                 for (int i = 0; i < index; ++i)
                     session_.key(VK_DOWN);
                 session_.key(VK_RETURN);
             });
    }
    void menu(char popup, const char* item)
    {
        session_.key(static_cast<uint16_t>(popup), host::Alt);
        session_.type(item);
    }

    void makeData(size_t bigFile = 150000)
    {
        write("drive_c/DATA/NOTES.TXT", "Notes of the week.\r\n");
        write("drive_c/DATA/BIG.DAT", pattern(bigFile, 7));
        write("drive_c/DATA/EMPTY.TXT", "");
        write("drive_c/DATA/SUB/TABLE.BIN", pattern(5000, 11));
    }
    static std::string pattern(size_t size, uint32_t seed)
    {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
        return bytes;
    }
    // The report file while the summary shows it, in the temporary folder or else in the
    // root; a DOS text file, given back with LF line ends.
    std::string currentReport() const
    {
        for (const char* folder : {"drive_c/TEMP", "drive_c"}) {
            if (!std::filesystem::is_directory(host(folder)))
                continue;
            for (const auto& entry : std::filesystem::directory_iterator(host(folder)))
                if (entry.path().filename().string().rfind("~CAP", 0) == 0)
                    return fromDosText(read(std::string(folder) + "/" + entry.path().filename().string()));
        }
        return "<no report>";
    }
    // A text with CR LF line ends as LF; a line end without its CR fails the test.
    static std::string fromDosText(const std::string& text)
    {
        std::string lf;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "a line end without CR at " << i << " in:\n" << text;
            } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                continue;
            }
            lf += text[i];
        }
        return lf;
    }
    // Untags the current drive with the space key, then tags the DATA folder of the tree.
    void tagDataFolder()
    {
        then("the main window", [this] { return frameReady(); }, [this] { session_.key(VK_SPACE); });
        then("the folder tree", [this] {
            const HWND tree = frame()->getFolderListBox()->hwnd();
            ASSERT_GE(SendMessage(tree, LB_GETCOUNT, 0, 0), 3);
            clickListItem(tree, 2);
        });
        then("DATA focused", [this] {
            DirectoryNode* focused = frame()->getFolderListBox()->getSelectedDirectory();
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->getName(), "DATA");
            session_.key(VK_SPACE);
        });
    }
    void closeSummary(std::string* report)
    {
        then("the summary", [this] { return active("Summary Information") != 0; }, [this, report] {
            *report = currentReport();
            answer(IDOK);
        });
    }
    // The toolbar's text button: Backup..., Restore... or Verify... by mode.
    void startOperation() { session_.clickIn(frame()->getToolbar()->hwnd(), 270, 14); }
    // Types the backup's name in its field.
    void nameBackup(const std::string& name)
    {
        session_.clickCenter(frame()->getNameEdit()->hwnd());
        session_.type(name);
    }
    // Names the tape in the Format Tape dialog and formats it.
    void formatTapeAs(HWND dialog, const std::string& name)
    {
        session_.clickCenter(GetDlgItem(dialog, 2003));
        session_.type(name);
        press(dialog, IDOK);
    }
    // A reference screenshot; the first run writes it for a person to look at.
    void compareScreen(const std::string& name, std::string* result)
    {
        const std::string path = std::string(TAVIK_SOURCE_DIR) + "/tests/backup/ui/frame/" + name;
        if (!std::filesystem::exists(path)) {
            session_.screenshot(path);
            *result = "written anew: " + path;
            return;
        }
        *result = session_.compare(path);
    }

    // The interrupt table is made before the drivers that hook into it, so that it outlives
    // them at the end of the process.
    int interruptsFirst_;
    host::Session session_;
    std::unique_ptr<test_support::SimPc> pc_;
    // The folder of the PC the program runs on, which holds its drive_c.
    std::filesystem::path root_ = pc_->dir();

private:
    void pump()
    {
        if (steps_.empty())
            return;
        Step& step = steps_.front();
        if (step.ready()) {
            waits_ = 0;
            const auto act = step.act;
            steps_.pop_front();
            act();
        } else if (++waits_ > kMaxWaits) {
            ADD_FAILURE() << "waited in vain for: " << step.what << " (active window \""
                          << windowText(GetActiveWindow()) << "\": " << boxText(GetActiveWindow()) << ")";
            steps_.clear();
            return;
        }
        session_.script().then([this] { pump(); });
    }

    static constexpr int kMaxWaits = 200000;
    std::deque<Step> steps_;
    int waits_ = 0;
};

}  // namespace stowby_test
