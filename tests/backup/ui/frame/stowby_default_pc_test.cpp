// Stowby on the default PC as a first run makes it: the tape drive is known from the drive
// table beside the program, offered under "Backup Files To:" and formats the blank tape; the
// program's section goes into the settings file that Panora finds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "backup/engine/media_info.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/device_combo_box.h"
#include "stowby_fixture.h"
#include "support/default_pc.h"

namespace {

using stowby_test::boxText;
using stowby_test::windowText;

class StowbyOnTheDefaultPc : public stowby_test::StowbyTest {
protected:
    StowbyOnTheDefaultPc()
    {
        panora::reset();
        root_ = defaultPc_.dir();
    }

    test_support::DefaultPc defaultPc_;
};

TEST_F(StowbyOnTheDefaultPc, TheDefaultTapeDriveIsKnownOfferedAndFormatsTheBlankTape)
{
    then("the main window, with no warning before it", [] { return GetActiveWindow() != 0; }, [this] {
        ASSERT_TRUE(frameReady()) << windowText(GetActiveWindow()) << ": " << boxText(GetActiveWindow());
        auto* tape = dynamic_cast<TapeDevice*>(frame()->getDeviceComboBox()->getSelectedDevice());
        ASSERT_NE(tape, nullptr);
        EXPECT_NE(tape->getTableMask(), -1);
        std::string label;
        tape->getLabel(&label);
        EXPECT_NE(label.find("SIM TAPE"), std::string::npos) << label;
        menu('U', "f");
    });
    then("the format dialog", [this] { return active("Format Tape...") != 0; }, [this] {
        const HWND dialog = GetActiveWindow();
        formatTapeAs(dialog, "FIRST");
    });
    then("exit", [this] { return frameReady(); }, [this] {
        auto* tape = dynamic_cast<TapeDevice*>(frame()->getDeviceComboBox()->getSelectedDevice());
        ASSERT_NE(tape, nullptr);
        ASSERT_NE(tape->getMediaInfo(), nullptr);
        EXPECT_STREQ(tape->getMediaInfo()->tapeName(), "FIRST");
        menu('F', "x");
    });
    runProgram();
    std::ifstream in(defaultPc_.onC("TVKSCSI.INI"), std::ios::binary);
    const std::string settings(std::istreambuf_iterator<char>(in), {});
    const size_t section = settings.find("[TavikSCSI Backup]");
    ASSERT_NE(section, std::string::npos) << settings;
    EXPECT_NE(settings.find("VERSION=", section), std::string::npos) << settings;
}

// The summary and its report need the temporary folder the default PC has of its own.
TEST_F(StowbyOnTheDefaultPc, ABackupEndsWithTheSummaryAndItsReport)
{
    makeData(2000);
    std::string report = "<no summary>";
    tagDataFolder();
    then("the name edit", [this] {
        nameBackup("FIRST");
        startOperation();
    });
    then("the offer to format the blank tape", [this] { return boxSays("is blank"); }, [this] { answer(IDYES); });
    then("the format dialog", [this] { return active("Format Tape...") != 0; },
         [this] { formatTapeAs(GetActiveWindow(), "TAPE ONE"); });
    closeSummary(&report);
    then("exit", [this] { return frameReady(); }, [this] { menu('F', "x"); });
    runProgram();
    EXPECT_EQ(report.rfind("Backup Report - FIRST\n\nAll files successful.\n", 0), 0u) << report;
}

}  // namespace
