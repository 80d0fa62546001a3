/*
 * Builds a simulated PC in a temporary profile, runs the player on it and drives it through window
 * messages, mouse and keys. The constructor writes the discs and starts the machine, start() opens
 * the player, and close() runs its message loop to the end. Between them the input helpers pump
 * the session, so a test sees the handled result as soon as a helper returns. Time moves only when
 * a test advances the session's clock.
 */
#include "cdplayer/player_fixture.h"

#include <fstream>

#include "cdplayer/main_window.h"
#include "cdplayer/player_state.h"
#include "cdplayer/settings.h"
#include "cdplayer/title_database.h"
#include "platform/dlls/panora/panora.h"
#include "platform/dos/interrupts.h"
#include "platform/drivers/cdrom_system.h"
#include "platform/machine/machine_startup.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/system.h"

namespace player_test {

namespace {

// The PC's profile: one CD-ROM drive at 0:5, or two with a second at 0:6.
std::string profile(bool twoDrives)
{
    // The image names match the cue sheets the constructor writes with makeDisc("disc") and
    // makeDisc("second").
    std::string text = "[ASPI]\nManager = Test ASPI\n\n[Adapter 0]\nName = RV-TEST\nScsiId = 7\n\n"
                       "[Target 0:5]\nKind = cdrom\nVendor = TAVIK\nProduct = TEST CDROM\nImage = disc.cue\n\n";
    if (twoDrives)
        text += "[Target 0:6]\nKind = cdrom\nVendor = TAVIK\nProduct = SECOND CDROM\nImage = second.cue\n\n";
    text += "[Drives]\nC = drive_c\n\n[Drivers]\nCdExtensions = ";
    // One drive letter per CD-ROM target: D alone, or D and E.
    return text + (twoDrives ? "DE\n" : "D\n");
}

}  // namespace

PlayerTest::PlayerTest() : PlayerTest(false) {}

PlayerTest::PlayerTest(bool twoDrives)
    : pc_(std::make_unique<test_support::SimPc>(profile(twoDrives), std::vector<test_support::Image>{}))
{
    std::filesystem::create_directories(pc_->dir() / "drive_c" / "TAVIK");
    std::filesystem::create_directories(pc_->dir() / "drive_c" / "WINDOWS");
    // Both discs are written before startMachine, because the profile names them as drive images.
    makeDisc("disc", threeTracks());
    scsibus::ToneDiscSpec second;
    second.tones = {{5, 330}, {5, 770}};
    makeDisc("second", second);
    session_ = std::make_unique<host::Session>();
    dos::resetInterrupts();
    machine::startMachine(pc_->profile());
    panora::reset();
    ResetPlayerState();
    // Scripted replies are used up in order. Without one, a Yes/No box gets No and other boxes get
    // OK; the mask drops the icon and default-button bits before the comparison.
    win::setMessageBoxHook([this](const win::MessageBoxCall& call) {
        boxes_.push_back({call.text, call.caption, call.type});
        int reply = IDOK;
        if (!answers_.empty()) {
            reply = answers_.front();
            answers_.pop_front();
        } else if ((call.type & MB_TYPEMASK) == MB_YESNO) {
            reply = IDNO;
        }
        return reply;
    });
}

// Teardown runs from the player down to the PC: the database closes first, and pc_, whose folder
// holds the files, goes last.
PlayerTest::~PlayerTest()
{
    CloseDatabase();
    session_.reset();
    machine::resetMachine();
    drivers::resetCdromSystem(pc::Profile{});
    dos::resetInterrupts();
    pc_.reset();
}

scsibus::ToneDiscSpec PlayerTest::threeTracks()
{
    scsibus::ToneDiscSpec spec;
    // At 75 sectors a second the tracks take 300, 450 and 150 sectors, so they start at 0, 300 and
    // 750.
    spec.tones = {{4, 440}, {6, 550}, {2, 660}};
    return spec;
}

std::string PlayerTest::makeDisc(const std::string& name, const scsibus::ToneDiscSpec& spec)
{
    const std::string cue = pc_->file(name + ".cue");
    std::string error;
    EXPECT_TRUE(scsibus::writeToneDisc(cue, spec, error)) << error;
    return cue;
}

scsibus::CdromUnit& PlayerTest::unit(char letter) { return drivers::cdromSystem().extensions().driver(letter)->unit(); }

void PlayerTest::insertDisc(const std::string& cue)
{
    std::string error;
    EXPECT_TRUE(unit().insert(cue, error)) << error;
}

void PlayerTest::ejectDisc() { EXPECT_TRUE(unit().eject()); }

void PlayerTest::setting(const std::string& key, const std::string& value) { settings_.emplace_back(key, value); }

int PlayerTest::start()
{
    // Settings stay queued, so a second start() in one test writes the earlier keys again,
    // followed by the new ones.
    if (!settings_.empty()) {
        std::ofstream ini(pc_->dir() / "drive_c" / "WINDOWS" / "PANORA.INI", std::ios::binary);
        ini << "[Player]\r\n";
        for (const auto& [key, value] : settings_)
            ini << key << "=" << value << "\r\n";
    }
    const int result = StartPlayer(GetModuleHandle("VINYRA"), 0, const_cast<char*>(""), SW_SHOWNORMAL);
    session_->pump();
    return result;
}

int PlayerTest::close()
{
    // After a start that ended without a window there is nothing to close, and only the loop runs.
    if (IsWindow(MainWindow))
        PostMessage(MainWindow, WM_CLOSE, 0, 0);
    return RunPlayer();
}

void PlayerTest::tick(int n)
{
    for (int i = 0; i < n; ++i)
        session_->advance(DeviceState == ePlaying ? PlayInterval : IdleInterval);
    session_->pump();
}

void PlayerTest::click(uint16_t id)
{
    session_->clickCenter(item(id));
    session_->pump();
}

void PlayerTest::command(uint16_t id)
{
    // Sent straight to the window, so a command needs no button to click.
    SendMessage(MainWindow, WM_COMMAND, id, 0);
    session_->pump();
}

void PlayerTest::key(uint16_t vk, unsigned modifiers)
{
    session_->key(vk, modifiers);
    session_->pump();
}

HWND PlayerTest::item(uint16_t id) const { return GetDlgItem(MainWindow, id); }

std::string PlayerTest::text(uint16_t id) const
{
    char buffer[128] = {};
    GetWindowText(item(id), buffer, sizeof buffer);
    return buffer;
}

std::string PlayerTest::caption() const
{
    char buffer[128] = {};
    GetWindowText(MainWindow, buffer, sizeof buffer);
    return buffer;
}

void PlayerTest::selectRow(int row)
{
    const HWND list = item(124);
    const LRESULT height = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    // Aims at the middle of the row, counted from 0 at the list's top edge: with a height of 16,
    // row 2 gives y = 40.
    session_->clickIn(list, 20, static_cast<int>(row * height + height / 2));
    session_->pump();
}

void PlayerTest::doubleClickRow(int row)
{
    const HWND list = item(124);
    const LRESULT height = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    POINT p{20, static_cast<int16_t>(row * height + height / 2)};
    // doubleClick gets screen coordinates, unlike clickIn, which takes the list and a point inside
    // it.
    ClientToScreen(list, &p);
    session_->doubleClick(p.x, p.y);
    session_->pump();
}

bool PlayerTest::boxShown(const std::string& text) const
{
    for (const Box& b : boxes_)
        if (b.text.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace player_test
