// The kind of entry made for each device found, and the probes of one list build.
#include <gtest/gtest.h>

#include <memory>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/host/session.h"
#include "platform/scsibus/bus.h"
#include "platform/win/resources.h"
#include "support/optical_test_pc.h"
#include "tools/app_state.h"
#include "tools/frame/device_discovery.h"
#include "tools/optical/app_tavik_drive.h"
#include "tools/tools_fixture.h"

namespace {

struct OpticalKinds : tools_test::VectorsFirst, ::testing::Test {
    host::Session session;
    optical_test::OpticalPc optical;
    zApp app{win::moduleInstance("PROBIX")};
    OpticalKinds() { VTREGISTERDEFAULTS(); }
    ~OpticalKinds() override { VTRELEASEDEFAULTS(); }
};

TEST_F(OpticalKinds, DrivesOfTheOpticalDriverBecomeOpticalEntriesWhateverTheirType)
{
    EXPECT_EQ('E', getTavikDriveLetter(0, 2, 0));
    EXPECT_EQ('F', getTavikDriveLetter(0, 5, 0));
    EXPECT_EQ(' ', getTavikDriveLetter(0, 3, 0));
    EXPECT_EQ(' ', getTavikDriveLetter(1, 2, 0));
    const struct {
        unsigned char type, id;
        bool optical;
    } cases[] = {{4, 2, true}, {5, 2, true}, {7, 5, true}, {0, 3, false}};
    for (const auto& c : cases) {
        std::unique_ptr<AppDevice> entry(createDevice(c.type, 0, c.id, 0));
        EXPECT_EQ(c.optical, dynamic_cast<AppTavikDrive*>(entry.get()) != nullptr) << int(c.type) << " " << int(c.id);
    }
}

struct ProbesOfABuild : tools_test::ToolsFixture {
    zAppFrame parent{nullptr, new zSizer(5, 5, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Parent"};
    ~ProbesOfABuild() override { destroyDeviceList(); }
    // The addresses INQUIRY went to, as host:id:lun, in order; the entry made for a device
    // that answered asks it again at once, which counts as the same probe.
    static std::vector<std::string> probes()
    {
        std::vector<std::string> out;
        for (const scsibus::TraceEntry& e : scsibus::bus().trace().entries()) {
            if (e.srbCommand != 2 || e.cdb[0] != 0x12) continue;
            const std::string address =
                std::to_string(e.adapter) + ":" + std::to_string(e.target) + ":" + std::to_string(e.lun);
            if (out.empty() || out.back() != address) out.push_back(address);
        }
        return out;
    }
};

TEST_F(ProbesOfABuild, EveryAddressButTheAdaptersOwnIdOnce)
{
    scsibus::bus().trace().enable(true);
    createByScanningIdsOnly(&parent);
    const std::vector<std::string> sent = probes();
    ASSERT_EQ(14u, sent.size());
    EXPECT_EQ("0:0:0", sent.front());
    EXPECT_EQ("0:6:0", sent[6]);
    EXPECT_EQ("1:0:0", sent[7]);
}

TEST_F(ProbesOfABuild, LunModeProbesTheLunsOfTheAdaptersOwnIdAfterItsHostEntry)
{
    scsibus::bus().trace().enable(true);
    createByScanningLuns(&parent);
    const std::vector<std::string> sent = probes();
    // 7 ids of 8 luns and luns 1 to 7 of the adapter's own id, on both adapters.
    ASSERT_EQ(126u, sent.size());
    EXPECT_EQ("0:6:7", sent[55]);
    EXPECT_EQ("0:7:1", sent[56]);
    EXPECT_EQ("0:7:7", sent[62]);
    EXPECT_EQ("1:0:0", sent[63]);
}

}  // namespace
