// Diagnostics driven as a user runs them: the choice of tests and passes, a run of one test
// per idle turn of the message loop, its failures listed, Stop, and the tests' own rules.
#include <gtest/gtest.h>

#include "platform/scsibus/bus.h"
#include "tests/tools/optical/optical_tools_fixture.h"
#include "tools/optical/diagnostics_dialogs.h"

namespace optical_tools {
namespace {

struct Diagnostics : OpticalTools {
    // Data written on the WORM cartridge as the driver writes it, the next available sector after it.
    void writeData(uint32_t first, uint32_t count)
    {
        scsibus::OpticalCartridge& c = *pc.target(2).cartridge();
        std::vector<uint8_t> data(512, 0x3C);
        for (uint32_t s = first; s < first + count; ++s)
            ASSERT_EQ(c.write(s, data.data()), scsibus::SectorResult::Ok);
        c.setNextAvailable(first + count);
    }
};

constexpr int kList = 100;

std::vector<std::string> lines(HWND dialog)
{
    std::vector<std::string> out;
    const int n = static_cast<int>(SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = {};
        SendDlgItemMessage(dialog, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

TEST_F(Diagnostics, ThreePassesOfEveryTestOnAWriteOnceCartridge)
{
    setPreference(234, 5);
    setPreference(236, 0x1F);
    AppTavikDrive worm('E');
    writeData(66, 40);
    expectDialog("TavikSCSI Tools Diagnostics", [this](HWND d) {
        EXPECT_EQ(itemText(d, 108), "5");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 104))) << "write/read offered on write-once media";
        typeInto(d, 108, "3");
        click(d, 100);
    });
    worm.diagnosticTests(frame, statusLine);
    const HWND results = shown("Diagnostic Results");
    ASSERT_TRUE(results);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(results, 111))) << "Close waits for the end";
    const uint32_t before = pc.target(2).cartridge()->nextAvailable();
    app.go();   // the run steps on idle turns until its last pass
    EXPECT_EQ(itemText(results, 112), "Diagnostic tests complete.");
    EXPECT_EQ(itemText(results, 109), "3");
    EXPECT_EQ(itemText(results, 110), "0");
    EXPECT_EQ(itemText(results, 101), "0") << (lines(results).empty() ? "" : lines(results)[0]);
    for (const std::string& line : lines(results))
        ADD_FAILURE() << line;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(results, 111)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(results, 107)));
    EXPECT_EQ(pc.target(2).cartridge()->nextAvailable(), before + 3) << "each write test uses up one sector";
    expectAllAnswered();
}

TEST_F(Diagnostics, FailuresAreListedAndTheRunGoesOnUntilStop)
{
    setPreference(234, 0);   // loop continuously
    setPreference(236, 0x1F);
    AppTavikDrive worm('E');
    // The next available sector claims a sector already written: the write/read test fails
    // once with its reason and is not run again; a capacity request fails with its status.
    writeData(66, 40);
    std::vector<uint8_t> data(512, 1);
    ASSERT_EQ(pc.target(2).cartridge()->write(106, data.data()), scsibus::SectorResult::Ok);
    pc.driver('E').failNext(3, 0x8002, 2, 0x3A);
    expectDialog("TavikSCSI Tools Diagnostics", [this](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, 107, 0x400, 0, 0), 1) << "no passes: loop continuously";
        click(d, 100);
    });
    worm.diagnosticTests(frame, statusLine);
    const HWND results = shown("Diagnostic Results");
    ASSERT_TRUE(results);
    // Turns of the message loop by hand: each runs the idle list once and delivers what came.
    const auto turns = [&](int count) {
        for (int turn = 0; turn < count; ++turn) {
            app.runIdle();
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    };
    turns(11);
    EXPECT_EQ(itemText(results, 112), "Capacity Test") << "the third pass has begun";
    session.clickCenter(GetDlgItem(results, 107));
    turns(1);
    const std::string complete = itemText(results, 109);
    turns(10);
    EXPECT_EQ(itemText(results, 109), complete) << "no test runs after Stop";
    EXPECT_EQ(itemText(results, 112), "Diagnostic tests halted.");
    const std::vector<std::string> found = lines(results);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "Pass 1: Capacity test failed.  Command status 8002h, sense key 02h, sense code 3Ah");
    EXPECT_EQ(found[1], "Pass 1: Read/Write test failed.  Sector is not blank.");
    EXPECT_EQ(itemText(results, 103), "1");
    EXPECT_EQ(itemText(results, 106), "1");
    EXPECT_EQ(itemText(results, 101), "2");
    EXPECT_EQ(itemText(results, 110), "") << "no count of remaining passes in loop mode";
    EXPECT_NE(itemText(results, 109), "0");
    expectAllAnswered();
}

TEST_F(Diagnostics, ARewritableCartridgeHidesTheWriteTestAndCancelRunsNothing)
{
    setPreference(236, 0x1F);
    AppTavikDrive rewritable('F');
    expectDialog("TavikSCSI Tools Diagnostics", [this](HWND d) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 104)));
        EXPECT_EQ(SendDlgItemMessage(d, 104, 0x400, 0, 0), 0);
        click(d, 101);
    });
    rewritable.diagnosticTests(frame, statusLine);
    EXPECT_EQ(status(), "Diagnostics cancelled.  Tests not performed.");
    EXPECT_FALSE(shown("Diagnostic Results"));

    pc.target(5).eject();
    rewritable.diagnosticTests(frame, statusLine);
    EXPECT_EQ(status(), "The SCSI device is not ready.");
    expectAllAnswered();
}

TEST_F(Diagnostics, TheTestsRules)
{
    AppTavikDrive worm('E');
    IoctlErr err;
    ScsiSenseData sense;
    // A drive of type 9 passes the self test without a command.
    scsibus::bus().trace().enable(true);
    drivers::OpticalDriverIdentity nine;
    nine.driveType = 9;
    nine.id = 2;
    pc.addDriver('G', scsibus::CartridgeClass::Worm, nine);
    AppTavikDrive typeNine('G');
    const size_t commands = scsibus::bus().trace().entries().size();
    EXPECT_EQ(typeNine.testInternalDiagnostics(err, sense), 1);
    EXPECT_EQ(scsibus::bus().trace().entries().size(), commands);
    EXPECT_EQ(worm.testInternalDiagnostics(err, sense), 1);

    uint32_t sector = 0;
    EXPECT_EQ(worm.testSeeks(err, sense, sector), 1);
    // The seeks sent for a sector: SEEK(6) up to 1FFFFFh, SEEK(10) beyond; only a SEEK(6)
    // refused with ILLEGAL REQUEST (here: a sector beyond the cartridge) is sent again as SEEK(10).
    const struct {
        uint32_t sector;
        uint16_t result;
        std::vector<uint8_t> seeks;
    } seekCases[] = {
        {0, 1, {0x0B}},
        {0x100000, 0, {0x0B, 0x2B}},
        {0x1FFFFF, 0, {0x0B, 0x2B}},
        {0x200000, 0, {0x2B}},
    };
    ScsiData one(512, eConventionalMemory);
    for (const auto& c : seekCases) {
        const size_t at = scsibus::bus().trace().entries().size();
        EXPECT_EQ(worm.verifySeek(c.sector, one, 512, sense, err), c.result) << c.sector;
        std::vector<uint8_t> seeks;
        for (size_t i = at; i < scsibus::bus().trace().entries().size(); ++i) {
            const uint8_t op = scsibus::bus().trace().entries()[i].cdb[0];
            if (op == 0x0B || op == 0x2B) seeks.push_back(op);
        }
        EXPECT_EQ(seeks, c.seeks) << c.sector;
    }

    // A sector size the tests do not know fails the capacity test without a command status.
    std::string error;
    const std::string path = pc.pc().file("large.img");
    ASSERT_TRUE(scsibus::OpticalCartridge::create(path, scsibus::CartridgeClass::Worm, 128, 4096, error)) << error;
    auto large = std::make_shared<scsibus::OpticalCartridge>();
    ASSERT_TRUE(large->open(path, error)) << error;
    drivers::OpticalDriverIdentity identity;
    identity.id = 2;
    drivers::opticalSystem().addDriver('H', large, identity);
    AppTavikDrive odd('H');
    EXPECT_EQ(odd.testCapacity(err), 0);
    EXPECT_EQ(err.getCommandStatus(), 0);
    EXPECT_EQ(worm.testCapacity(err), 1);
    // The searches miss the lone boot sector of a blank cartridge; written data they find.
    uint16_t none = 0;
    EXPECT_EQ(worm.testReads(err, sense, none), 0);
    EXPECT_EQ(none, 1);
    writeData(66, 40);
    EXPECT_EQ(worm.testReads(err, sense, none), 1);
    EXPECT_EQ(none, 0);

    uint32_t reason = 0;
    EXPECT_EQ(AppTavikDrive('F').testWrite(err, sense, reason), 0);
    EXPECT_EQ(reason, 1u) << "rewritable media";
    pc.target(2).cartridge()->setWriteProtect(0x80);
    EXPECT_EQ(worm.testWrite(err, sense, reason), 0);
    EXPECT_EQ(reason, 2u);
    pc.target(2).cartridge()->setWriteProtect(0);
    EXPECT_EQ(worm.testWrite(err, sense, reason), 1);

    char text[256];
    ScsiSenseData aspi;
    aspi.setSrbStatus(4);
    aspi.setHostAdapterStatus(0x11);
    EXPECT_STREQ(getAspiErrorString(aspi, text), "Selection timeout.");
    aspi.setTargetStatus(2);
    aspi.setByte(2, 0x05);
    aspi.setByte(12, 0x24);
    EXPECT_STREQ(getAspiErrorString(aspi, text), "Sense key 05h, sense code 24h");
    aspi.setSrbStatus(0x82);
    EXPECT_STREQ(getAspiErrorString(aspi, text), "SCSI device not installed.");
}

}  // namespace
}  // namespace optical_tools
