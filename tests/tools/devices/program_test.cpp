// Probix itself on the devices' PC, driven from its menus as a user: the bus scan window
// chooses the tape by a right double click, then the tape and CD-ROM commands run on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/machine_startup.h"
#include "tests/tools/devices/devices_fixture.h"
#include "tests/tools/frame/probix_fixture.h"
#include "tools/devices/scan_pane.h"
#include "tools/devices/scan_window.h"

namespace devices_test {
namespace {

struct ProgramDevices : probix_test::ProbixFixture {
    ProgramDevices() : ProbixFixture(kDevicesPc, devicesImages())
    {
        prepareDevicesPc(pc);
        machine::startMachine(pc.profile());
    }
    // A user step: a right double click on a cell of the open scan window.
    void chooseInScan(int id, int lun)
    {
        then([this, id, lun] {
            auto* scan = dynamic_cast<ScanAllWindow*>(zWindow::find(session.find("Scan SCSI Bus")));
            ASSERT_NE(nullptr, scan);
            const zRect r = scan->getScanPane()->cellRect(id, lun);
            POINT p{static_cast<int16_t>((r.left() + r.right()) / 2), static_cast<int16_t>((r.top() + r.bottom()) / 2)};
            ClientToScreen(scan->getScanPane()->hwnd(), &p);
            session.click(p.x, p.y, 1);
            session.click(p.x, p.y, 1);
        });
    }
    void record() { then([this] { seen.push_back(statusText()); }); }
    std::vector<std::string> seen;
};

TEST_F(ProgramDevices, TheScanChoosesTheTapeAndTheCdromAndTheirCommandsRun)
{
    bool tapeMenu = false;
    std::string density;
    choose(10158);
    chooseInScan(2, 0);
    then([&] { tapeMenu = menuHas(10170) && currentDevice->getScsiId() == 2; });
    choose(10165);   // eject while the entry holds the medium locked
    record();
    choose(10162);
    record();
    choose(10169);
    record();
    choose(10136);
    then([&] {
        const HWND media = session.find("Tape Media Information");
        density = itemText(media, 105);
        PostMessage(media, WM_CLOSE, 0, 0);
    });
    choose(10158);
    chooseInScan(5, 0);
    choose(10161);
    record();
    choose(10165);   // the door is locked
    record();
    run();
    EXPECT_TRUE(tapeMenu);
    EXPECT_EQ("19", density);
    const std::vector<std::string> expected = {
        "Eject operation failed.",  "Device unlocked successfully.", "Rewind operation completed successfully.",
        "Device locked successfully.", "Eject operation failed.",
    };
    EXPECT_EQ(expected, seen);
}

}  // namespace
}  // namespace devices_test
