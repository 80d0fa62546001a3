// The media of one PC as every program on it sees them: a change made in the profile by
// another process reaches a running bus at its next command, and a program's eject reaches
// the profile.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/profile_media.h"
#include "platform/scsibus/aspi_manager.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/tape_image.h"
#include "raw_srb.h"
#include "support/virtual_clock.h"

namespace {

using scsibus_test::kTestUnitReady;
using scsibus_test::RawSrbs;

const char kMediaPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM EJECT
LoadTime = 2000
EjectCommand = yes
Image = a.tap

[Target 0:5]
Kind = cdrom
Vendor = TAVIK
Product = SIM CD-ROM
)";

struct Answer {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
};

class MediaFollowing : public ::testing::Test {
protected:
    void SetUp() override
    {
        EXPECT_EQ(command(2, kTestUnitReady).asc, 0x29);   // power on
        dos::clock().advance(2000);                         // the cartridge loads
    }
    void TearDown() override { dos::clock().followHost(); }

    Answer command(uint8_t id, const std::vector<uint8_t>& cdb, uint32_t dataLength = 0, uint8_t flags = 0)
    {
        const uint32_t srb = srbs.execute(0, id, 0, flags, cdb, dataLength);
        EXPECT_EQ(scsibus::callAspi(srb), 0);
        if (srbs.targetStatus(srb) != 2)
            return {};
        const uint8_t* s = srbs.sense(srb);
        return {static_cast<uint8_t>(s[2] & 0x0F), s[12], s[13]};
    }
    Answer writeRecord(uint8_t value)
    {
        const uint32_t srb = srbs.execute(0, 2, 0, 0x10, {0x0A, 0, 0, 2, 0, 0}, 512);
        std::fill_n(srbs.data(srb), 512, value);
        EXPECT_EQ(scsibus::callAspi(srb), 0);
        return {static_cast<uint8_t>(srbs.targetStatus(srb) == 2 ? srbs.sense(srb)[2] & 0x0F : 0), 0, 0};
    }
    // What another process on the PC does, in a child of this one.
    void elsewhere(const std::function<bool()>& act)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(act() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    bool putIn(uint8_t id, const std::string& image)
    {
        std::string error;
        const bool done = pc::setTargetImage(pc.profilePath(), 0, id, 0, image, error);
        EXPECT_TRUE(done) << error;
        return done;
    }
    std::string imageInProfile(uint8_t id)
    {
        pc::Profile p;
        std::string error;
        EXPECT_TRUE(pc::loadProfile(pc.profilePath(), p, error)) << error;
        for (const pc::TargetProfile& t : p.targets)
            if (t.id == id)
                return t.image;
        return "?";
    }

    // The PC's clock is virtual before its drives load their cartridges.
    const bool virtualClock_ = (test_support::setVirtualClock(1995, 6, 1, 12, 0), true);
    test_support::SimPc pc{kMediaPc, {{"a.tap", 1024 * 1024, 0x13}, {"b.tap", 1024 * 1024, 0x13}}};
    RawSrbs srbs{pc};
};

TEST_F(MediaFollowing, ACartridgeChangedElsewhereIsNotReadyWhileItLoadsThenAUnitAttention)
{
    ASSERT_EQ(writeRecord(1).key, 0);   // the tape is away from its beginning: the drive holds it
    elsewhere([&] { return putIn(2, pc.file("b.tap")); });
    Answer a = command(2, kTestUnitReady);
    EXPECT_EQ(a.key, 0x2);
    EXPECT_EQ(a.asc, 0x04);
    EXPECT_EQ(a.ascq, 0x01);
    dos::clock().advance(2000);
    a = command(2, kTestUnitReady);
    EXPECT_EQ(a.key, 0x6);
    EXPECT_EQ(a.asc, 0x28);
    EXPECT_EQ(command(2, kTestUnitReady).key, 0);

    // The old cartridge was closed with its record on it before the new one went in.
    scsibus::TapeImage old;
    std::string error;
    ASSERT_TRUE(old.open(pc.file("a.tap"), true, error)) << error;
    EXPECT_EQ(old.count(), 1u);

    elsewhere([&] { return putIn(2, ""); });
    a = command(2, kTestUnitReady);
    EXPECT_EQ(a.key, 0x2);
    EXPECT_EQ(a.asc, 0x3A);
}

// Whoever writes the profile, a command after it sees the change: here an editor that writes
// the file where it is instead of replacing it.
TEST_F(MediaFollowing, AProfileEditedInPlaceChangesTheCartridgeAtTheNextCommand)
{
    ASSERT_EQ(writeRecord(1).key, 0);
    EXPECT_EQ(command(2, kTestUnitReady).key, 0);
    elsewhere([&] {
        std::stringstream text;
        text << std::ifstream(pc.profilePath()).rdbuf();
        std::string edited = text.str();
        const size_t at = edited.find("Image = a.tap");
        if (at == std::string::npos)
            return false;
        edited.replace(at, 13, "Image = b.tap");
        std::ofstream(pc.profilePath(), std::ios::trunc) << edited;
        return true;
    });
    const Answer a = command(2, kTestUnitReady);
    EXPECT_EQ(a.key, 0x2);
    EXPECT_EQ(a.asc, 0x04);
}

TEST_F(MediaFollowing, AMediumAProgramEjectsIsEjectedForTheWholePc)
{
    EXPECT_EQ(command(2, {0xDF, 0, 0, 0, 0, 0}).key, 0);
    EXPECT_EQ(imageInProfile(2), "");
    // This model's unload puts the cartridge out too.
    elsewhere([&] { return putIn(2, pc.file("a.tap")); });
    EXPECT_EQ(command(2, kTestUnitReady).asc, 0x04);
    dos::clock().advance(2000);
    EXPECT_EQ(command(2, kTestUnitReady).asc, 0x28);
    EXPECT_EQ(command(2, {0x1B, 0, 0, 0, 0, 0}).key, 0);   // LOAD UNLOAD, unload
    EXPECT_EQ(imageInProfile(2), "");
    EXPECT_EQ(command(2, kTestUnitReady).asc, 0x3A);

    elsewhere([&] { return putIn(5, pc.file("disc.cue")); });
    EXPECT_EQ(imageInProfile(5), pc.file("disc.cue"));
    command(5, kTestUnitReady);   // the disc does not exist: the drive stays empty, the profile names it
    EXPECT_EQ(imageInProfile(5), pc.file("disc.cue"));
    EXPECT_EQ(command(5, {0x1B, 0, 0, 0, 0x02, 0}).key, 0);   // START STOP UNIT, LoEj
    EXPECT_EQ(imageInProfile(5), "");
}

}  // namespace
