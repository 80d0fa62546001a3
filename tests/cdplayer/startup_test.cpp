// The checks of a drive at start: a drive whose device driver does not report audio play,
// Red Book addresses or channel control brings the questions, and a No ends the program.
#include <gtest/gtest.h>

#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "platform/dos/arena.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/le_bytes.h"
#include "platform/drivers/cdrom_system.h"

namespace player_test {
namespace {

// The PC's extensions, with the device-status word of every answer stripped of some bits.
class PoorDriveTest : public PlayerTest {
protected:
    void strip(uint32_t bits)
    {
        hook_ = dos::InterruptHook(0x2F, [bits](dos::Registers& r) {
            if (r.ax != 0x1510)
                return false;
            const bool answered = drivers::cdromSystem().extensions().answer(r);
            uint8_t* request = dos::arena().atRealMode(dos::makeRealMode(r.es, r.bx), 26);
            if (request != nullptr && request[2] == 3) {
                uint8_t* control = dos::arena().atRealMode(dos::leDword(request + 14), 5);
                if (control != nullptr && control[0] == 6)
                    dos::putLeDword(control + 1, dos::leDword(control + 1) & ~bits);
            }
            return answered;
        });
    }

private:
    dos::InterruptHook hook_;
};

TEST_F(PoorDriveTest, NoAudioPlayAsksAndANoEndsTheProgram)
{
    strip(eDeviceAudioPlay);
    answer(IDNO);
    ASSERT_EQ(0, start());
    ASSERT_GE(boxes().size(), 1u);
    EXPECT_EQ("Audio function not supported\nDo you wish to continue?", boxes()[0].text);
    EXPECT_EQ("Vinyra", boxes()[0].caption);
    EXPECT_FALSE(IsWindow(MainWindow));
}

TEST_F(PoorDriveTest, GoingOnWithoutRedBookAndWithoutChannelControl)
{
    strip(eDeviceRedBook | eDeviceAudioChannels);
    setting("VolumePolicy", "0");
    answer(IDYES);   // go on without Red Book addresses
    answer(IDNO);    // no volume buttons
    ASSERT_EQ(0, start());
    ASSERT_EQ(2u, boxes().size());
    EXPECT_EQ("Red Book addressing not supported\nDo you wish to continue?", boxes()[0].text);
    EXPECT_EQ("Audio volume control not supported\nEnable volume panel buttons?", boxes()[1].text);
    EXPECT_TRUE(IsWindow(MainWindow));
    EXPECT_FALSE(IsWindowEnabled(item(IDC_BOTH)));
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(0, close());
}

TEST_F(PoorDriveTest, WithoutChannelControlTheDriveDecidesUnlessTheSettingsDo)
{
    strip(eDeviceAudioChannels);
    ASSERT_EQ(0, start());
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(IsWindowEnabled(item(IDC_LEFT)));
    EXPECT_EQ(0, close());
    ResetPlayerState();
    setting("VolumePolicy", "2");
    ASSERT_EQ(0, start());
    EXPECT_TRUE(IsWindowEnabled(item(IDC_LEFT)));
    EXPECT_EQ(0, close());
}

}  // namespace
}  // namespace player_test
