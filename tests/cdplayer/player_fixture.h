#pragma once
// Vinyra on a small simulated PC: one CD-ROM drive D: behind the CD-ROM extensions with a
// disc of tone tracks, a C: drive holding the program directory C:\TAVIK (the title
// database) and C:\WINDOWS (Panora's settings), a headless desktop on the virtual clock,
// and message boxes answered from a script and recorded.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/session.h"
#include "platform/scsibus/cd_image_writer.h"
#include "platform/scsibus/cdrom_unit.h"
#include "support/sim_pc.h"

namespace player_test {

struct Box {
    std::string text;
    std::string caption;
    UINT type;
};

class PlayerTest : public testing::Test {
protected:
    PlayerTest();
    // With a second CD-ROM drive E: holding a disc of two tracks (second.cue).
    explicit PlayerTest(bool twoDrives);
    ~PlayerTest() override;

    // Three audio tracks of 4, 6 and 2 seconds.
    static scsibus::ToneDiscSpec threeTracks();
    // Writes a disc into the PC's folder; the name of its cue sheet.
    std::string makeDisc(const std::string& name, const scsibus::ToneDiscSpec& spec);
    void insertDisc(const std::string& cue);
    void ejectDisc();
    // Keys of Panora's [Player] section for the next start.
    void setting(const std::string& key, const std::string& value);

    // WinMain's start; its result (0 with the window shown).
    int start();
    // Closes the window and runs the loop to its end; the quit code.
    int close();

    // One poll tick at the current interval, `n` times.
    void tick(int n = 1);
    void advance(uint32_t ms) { session_->advance(ms); }
    void click(uint16_t id);
    void command(uint16_t id);
    void key(uint16_t vk, unsigned modifiers = 0);
    HWND item(uint16_t id) const;
    std::string text(uint16_t id) const;
    std::string caption() const;
    // The row of the track list that shows track t.
    void doubleClickRow(int row);
    void selectRow(int row);

    // Answers for the next message boxes, in order (IDYES, IDNO, IDOK ...); others get IDOK.
    void answer(int reply) { answers_.push_back(reply); }
    const std::vector<Box>& boxes() const { return boxes_; }
    bool boxShown(const std::string& text) const;

    scsibus::CdromUnit& unit(char letter = 'D');
    host::Session& session() { return *session_; }
    test_support::SimPc& pc() { return *pc_; }
    std::filesystem::path programDir() const { return pc_->dir() / "drive_c" / "TAVIK"; }

private:
    std::unique_ptr<test_support::SimPc> pc_;
    std::unique_ptr<host::Session> session_;
    std::deque<int> answers_;
    std::vector<Box> boxes_;
    std::vector<std::pair<std::string, std::string>> settings_;
};

}  // namespace player_test
