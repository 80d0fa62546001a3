// The PC's start-up on the default PC in a temporary directory named by TAVIK_PC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <cstring>

#include "platform/dos/arena.h"
#include "platform/dos/le_bytes.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/interrupts.h"
#include "platform/drivers/cdrom_system.h"
#include "platform/drivers/optical_system.h"
#include "platform/machine/machine_startup.h"
#include "platform/pc/machine_profile.h"
#include "platform/pc/machine_state.h"
#include "platform/scsibus/bus.h"
#include "platform/win/windows.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class MachineStartup : public test_support::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        profile_ = (dir / "pc" / "pc.ini").string();
        ::setenv("TAVIK_PC", profile_.c_str(), 1);
        dos::resetArena();
        dos::resetInterrupts();
        dos::resetDrives();
    }
    void TearDown() override
    {
        machine::resetMachine();
        scsibus::resetBus(pc::Profile{});
        ::unsetenv("TAVIK_PC");
        TempDirTest::TearDown();
    }

    // TEST UNIT READY to a unit of adapter 0: its sense key and code, 0/0 when it is good.
    static std::pair<uint8_t, uint8_t> testUnitReady(uint8_t id)
    {
        const uint8_t cdb[6] = {};
        scsibus::Request request(cdb, 6, nullptr, 0, scsibus::Direction::None);
        scsibus::bus().adapter(0)->unit(id, 0)->execute(request);
        if (request.targetStatus() == scsibus::target_status::kGood)
            return {0, 0};
        return {request.sense().key, request.sense().asc};
    }

    // A PLAY of the first audio track through the CD-ROM extensions to D:: its status word.
    static uint16_t playOnD()
    {
        const uint16_t segment = dos::arena().allocate(22);
        const uint32_t address = dos::makeRealMode(segment, 0);
        uint8_t bytes[22] = {22, 0, 132};
        dos::putLeDword(bytes + 14, 150);
        dos::putLeDword(bytes + 18, 75);
        uint8_t* request = dos::arena().atRealMode(address, sizeof bytes);
        if (request == nullptr)
            return 0;
        std::memcpy(request, bytes, sizeof bytes);
        dos::Registers r;
        r.ax = 0x1510;
        r.cx = 3;
        r.es = segment;
        r.bx = 0;
        EXPECT_TRUE(dos::interrupts().issue(0x2F, r));
        const uint16_t status = dos::leWord(request + 3);
        dos::arena().release(segment);
        return status;
    }

    std::string stateDir() const { return pc::stateDirectoryOf(profile_); }

    std::string profile_;
};

TEST_F(MachineStartup, TheDefaultPcStartsOnceWithItsDrivesDevicesAndDrivers)
{
    const machine::Machine& m = machine::startMachine();
    EXPECT_TRUE(m.problems.empty()) << m.problems.front();
    EXPECT_TRUE(fs::exists(dir / "pc" / "media" / "cd0.cue"));

    const dos::Drive* c = dos::drives().byLetter('C');
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, dos::DriveKind::fixed);
    EXPECT_EQ(fs::path(c->hostDir), fs::absolute(dir / "pc" / "drive_c"));
    dos::FindData found;
    EXPECT_EQ(dos::findFirst("C:\\TAPEDRV.DAT", 0, &found), 0u);

    // The CD-ROM extensions serve D: and DOS knows it as a CD-ROM drive holding the audio CD.
    dos::Registers r;
    r.ax = 0x1500;
    ASSERT_TRUE(dos::interrupts().issue(0x2F, r));
    EXPECT_EQ(r.bx, 1u);
    EXPECT_EQ(r.cx, 3u);
    const dos::Drive* d = dos::drives().byLetter('D');
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, dos::DriveKind::cdrom);
    EXPECT_TRUE(d->mediaPresent);
    EXPECT_FALSE(d->isWritable());
    EXPECT_EQ(dos::findFirst("D:\\*.*", 0, &found), dos::kDosNoMoreFiles);
    EXPECT_EQ(testUnitReady(5), std::make_pair(uint8_t{0}, uint8_t{0}));

    // A disc put in while the PC runs is taken as seen once DOS has looked at the drive.
    scsibus::CdromUnit& unit = drivers::cdromSystem().extensions().driver('D')->unit();
    ASSERT_TRUE(unit.eject());
    EXPECT_EQ(dos::findFirst("D:\\*.*", 0, &found), dos::kDosNotReady);
    std::string error;
    ASSERT_TRUE(unit.insert((dir / "pc" / "media" / "cd0.cue").string(), error)) << error;
    EXPECT_EQ(playOnD() & 0x80FF, 0x800Fu);
    EXPECT_EQ(dos::findFirst("D:\\*.*", 0, &found), dos::kDosNoMoreFiles);
    EXPECT_EQ(playOnD() & 0x8000, 0u);

    EXPECT_NE(drivers::opticalSystem().driver('E'), nullptr);
    EXPECT_NE(drivers::opticalSystem().driver('F'), nullptr);

    const scsibus::Bus* bus = &scsibus::bus();
    EXPECT_EQ(&machine::startMachine(), &m);
    EXPECT_EQ(&scsibus::bus(), bus);

    // A fresh start-up after a reset mounts the letters again instead of finding them taken.
    machine::resetMachine();
    EXPECT_EQ(dos::drives().byLetter('C'), nullptr);
    const machine::Machine& again = machine::startMachine();
    EXPECT_TRUE(again.problems.empty()) << again.problems.front();
    EXPECT_NE(dos::drives().byLetter('D'), nullptr);
}

TEST_F(MachineStartup, ARestartGivesEveryUnitAPowerOnAttentionOnce)
{
    machine::startMachine();
    EXPECT_EQ(testUnitReady(0), std::make_pair(uint8_t{0}, uint8_t{0}));

    // Another process restarted the PC: this one sees it at its next start-up call.
    fs::create_directories(stateDir());
    std::ofstream(stateDir() + "/power-on") << "1\n";
    machine::startMachine();
    for (uint8_t id : {0, 2, 5, 6}) {
        EXPECT_EQ(testUnitReady(id), std::make_pair(uint8_t{6}, uint8_t{0x29})) << int(id);
        EXPECT_EQ(testUnitReady(id), std::make_pair(uint8_t{0}, uint8_t{0})) << int(id);
    }
    // The devices are on for that restart: the next program on the PC is not told again.
    machine::resetMachine();
    machine::startMachine();
    EXPECT_EQ(testUnitReady(0), std::make_pair(uint8_t{0}, uint8_t{0}));

    // A restart asked by this process reaches the units at once.
    ASSERT_EQ(ExitWindows(EW_REBOOTSYSTEM, 0), TRUE);
    EXPECT_EQ(pc::powerOnCountOf(stateDir()), 2u);
    EXPECT_EQ(testUnitReady(6), std::make_pair(uint8_t{6}, uint8_t{0x29}));
    machine::resetMachine();
    machine::startMachine();
    EXPECT_EQ(testUnitReady(6), std::make_pair(uint8_t{0}, uint8_t{0}));
}

TEST_F(MachineStartup, AFirstRunCreatesTheDefaultPcAndLaterRunsKeepIt)
{
    pc::Profile p;
    std::string error;
    ASSERT_TRUE(machine::openMachineProfile(p, error)) << error;
    EXPECT_TRUE(p.aspiInstalled);
    EXPECT_EQ(p.aspiManagerName, "Tavik ASPI");
    ASSERT_GE(p.targets.size(), 3u);
    EXPECT_EQ(fs::file_size(p.targets[0].image), 16u * 1024 * 1024);
    EXPECT_TRUE(fs::exists(dir / "pc" / pc::kDefaultCdImage));

    std::ofstream(profile_, std::ios::app) << "[Target 0:1:1]\nKind = other\nType = 9\nVendor = V\nProduct = P\n";
    ASSERT_TRUE(machine::openMachineProfile(p, error)) << error;
    EXPECT_EQ(p.targets.back().peripheralType, 9);
    EXPECT_FALSE(pc::createDefaultProfile(profile_, error));
    EXPECT_EQ(error, profile_ + ": already exists");
}

// The default PC's temporary files go where its AUTOEXEC.BAT's TEMP says.
TEST_F(MachineStartup, TheDefaultPcsProgramsMakeTheirTemporaryFilesInCTemp)
{
    machine::startMachine();
    EXPECT_TRUE(fs::is_directory(dir / "pc" / "drive_c" / "TEMP"));
    EXPECT_EQ(GetTempDrive(0), 'C');
    char name[144] = {};
    ASSERT_NE(GetTempFileName(GetTempDrive(0), "CAP", 0, name), 0);
    EXPECT_EQ(std::string(name).rfind("C:\\TEMP\\~CAP", 0), 0u) << name;
    EXPECT_TRUE(fs::exists(dir / "pc" / "drive_c" / "TEMP" / std::string(name + 8)));

    // Without TEMP they go to the root of the first hard disk, as Windows puts them.
    std::ofstream(dir / "pc" / "drive_c" / "AUTOEXEC.BAT", std::ios::binary) << "@ECHO OFF\r\n";
    machine::resetMachine();
    machine::startMachine();
    ASSERT_NE(GetTempFileName(GetTempDrive(0), "CAP", 0, name), 0);
    EXPECT_EQ(std::string(name).rfind("C:\\~CAP", 0), 0u) << name;
}

// A default PC made by an earlier version gains what it lacks; what the user changed stays.
TEST_F(MachineStartup, AnOlderDefaultPcGainsWhatItLacksAndKeepsWhatTheUserChanged)
{
    pc::Profile p;
    std::string error;
    ASSERT_TRUE(pc::createDefaultProfile(profile_, error)) << error;   // as the library made it: no CD
    const fs::path c = dir / "pc" / "drive_c";
    fs::remove_all(c / "TEMP");
    fs::remove(c / "TAVIK" / "TAPEDRV.DAT");
    const std::string autoexec = "@ECHO OFF\r\nSET TEMP=C:\\MINE\r\n";
    std::ofstream(c / "AUTOEXEC.BAT", std::ios::binary) << autoexec;
    std::ofstream(c / "TVKSCSI.INI", std::ios::binary) << "[Mine]\r\n";
    const auto profileStamp = fs::last_write_time(profile_);

    const machine::Machine& m = machine::startMachine();
    EXPECT_TRUE(m.problems.empty()) << m.problems.front();
    EXPECT_TRUE(fs::exists(dir / "pc" / pc::kDefaultCdImage));
    EXPECT_TRUE(fs::is_directory(c / "TEMP"));
    EXPECT_TRUE(fs::exists(c / "TAVIK" / "TAPEDRV.DAT"));
    std::ifstream in(c / "AUTOEXEC.BAT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), autoexec);
    EXPECT_EQ(fs::file_size(c / "TVKSCSI.INI"), 8u);
    EXPECT_EQ(fs::last_write_time(profile_), profileStamp);
}

// The profile's versions are what DOS and Windows report.
TEST_F(MachineStartup, TheProfilesDosAndWindowsVersionsAreReported)
{
    fs::create_directories(dir / "pc");
    std::ofstream(profile_) << "[PC]\nDOS = 3.30\nWindows = 3.00\n";
    machine::startMachine();
    dos::Registers r;
    r.ax = 0x3000;
    ASSERT_TRUE(dos::interrupts().issue(0x21, r));
    EXPECT_EQ(r.ax, 0x1E03u);
    EXPECT_EQ(GetVersion(), 0x031E0003u);
}

TEST_F(MachineStartup, AnUnreadableProfileStartsAPcWithoutDevicesAndSaysWhy)
{
    fs::create_directories(dir / "pc");
    std::ofstream(profile_) << "[Adapter 0]\nScsiId = 9\n";
    const machine::Machine& m = machine::startMachine();
    ASSERT_FALSE(m.problems.empty());
    EXPECT_NE(m.problems.front().find("pc.ini:2:"), std::string::npos) << m.problems.front();
    EXPECT_FALSE(scsibus::bus().aspiInstalled());
    EXPECT_EQ(dos::drives().byLetter('C'), nullptr);
    EXPECT_FALSE(fs::exists(stateDir()));
}

}  // namespace
