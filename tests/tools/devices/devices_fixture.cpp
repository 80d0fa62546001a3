/*
 * Sets up the simulated PC that the device tests share and answers the modal dialogs and message
 * boxes raised on it. The constructor writes the drive table and the disc, mounts C: and only then
 * restarts the bus, the CD-ROM system and the main frame. Its two hooks take answers in order from
 * the queues that expectDialog and expectBox fill, and note whatever does not match. A test has to
 * call expectAllAnswered itself to have leftovers and mismatches reported. Commands are checked
 * through the bus trace, from an index taken with mark.
 */
#include "tests/tools/devices/devices_fixture.h"

#include <filesystem>
#include <fstream>

#include "platform/dlls/panora/panora.h"
#include "platform/dlls/vantrol/vantrol.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/interrupts.h"
#include "platform/drivers/cdrom_system.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/cd_image_writer.h"
#include "platform/win/dialog_manager.h"
#include "tools/app_state.h"

namespace devices_test {

// A target section gives adapter:id and, optionally, a lun: 0:5 is lun 0 of id 5, and 1:2:1 is lun
// 1 of id 2 on the second adapter. The Image names must match those in devicesImages, except
// disc.cue, which prepareDevicesPc writes.
const char kDevicesPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Adapter 1]
Name = SECOND BUS
ScsiId = 7

[Target 0:0]
Kind = disk
Vendor = TAVIK
Product = TEST DISK
Revision = 2.10
Image = disk.img

[Target 0:1]
Kind = other
Type = 0
Vendor = TAVIK
Product = FLOPTICAL
Removable = yes

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = tape2.tap

[Target 0:3]
Kind = other
Type = 3
Vendor = TAVIK
Product = TEST PROCESSOR

[Target 0:4]
Kind = tape
Vendor = TAVIK
Product = SIM QIC
Image = tape4.tap

[Target 0:5]
Kind = cdrom
Vendor = TAVIK
Product = TEST CDROM
Revision = 1.02
Image = disc.cue

[Target 1:2:1]
Kind = other
Type = 6
Vendor = ACME
Product = FLATBED

[Drives]
C = drive_c

[Drivers]
CdExtensions = D
)";

namespace {

constexpr uint64_t kTapeBytes = 4 * 1024 * 1024;

// The drive at 0:2 may do everything; the one at 0:4 has no eject, lock or retension.
constexpr char kDriveTable[] = "1\"TAVIK   SIM TAPE        \"0\n"
                               "3\"TAVIK   SIM QIC         \"1792\n";

}  // namespace

std::vector<test_support::Image> devicesImages()
{
    return {{"disk.img", test_support::kSmallPcDiskBlocks * 512},
            {"tape2.tap", kTapeBytes, 0x13},
            {"tape4.tap", kTapeBytes, 0x15}};
}

void prepareDevicesPc(const test_support::SimPc& pc)
{
    const std::filesystem::path driveC = pc.dir() / "drive_c";
    std::filesystem::create_directories(driveC / "WINDOWS");
    // The temporary stream closes at the end of this statement, so the table is complete on disk
    // before anything reads it. Its keys pad the vendor to 8 characters and the product to 16, the
    // widths of the INQUIRY fields.
    std::ofstream(driveC / "TAPEDRV.DAT", std::ios::binary) << kDriveTable;
    scsibus::ToneDiscSpec disc;
    disc.dataSectors = 40;
    disc.tones = {{4, 440}, {2, 660}};
    disc.upc = "0123456789012";
    disc.names.copyrightFile = "COPYRIGH.TXT";
    std::string error;
    EXPECT_TRUE(scsibus::writeToneDisc(pc.file("disc.cue"), disc, error)) << error;
}

std::string itemText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void expectTexts(HWND dialog, std::initializer_list<std::pair<int, std::string>> items)
{
    for (const auto& [id, text] : items)
        EXPECT_EQ(text, itemText(dialog, id)) << "item " << id;
}

bool isChecked(HWND dialog, int id)
{
    return SendMessage(GetDlgItem(dialog, id), VTM_GETCHECK, 0, 0) != 0;
}

UINT menuState(HMENU menu, UINT id)
{
    // An enabled item gives 0. By the Win32 rule a missing item returns all bits set, so it reads
    // here as both grayed and disabled.
    return GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
}

DevicesTest::DevicesTest(const std::string& profile) : pc(profile, devicesImages())
{
    dos::resetInterrupts();
    prepareDevicesPc(pc);
    dos::resetDrives();
    dos::drives().mount('C', (pc.dir() / "drive_c").string(), dos::DriveKind::fixed);
    dos::drives().setCurrentDrive(2);
    panora::reset();
    pc.restartBus();
    drivers::resetCdromSystem(pc.profile());
    scsibus::bus().trace().enable(true);

    VTREGISTERDEFAULTS();
    // The preferences as the program loads them at start (Panora's defaults on a new PC).
    GETSCSISETTINGS(gAppPreferences.data(), 0);
    frame = new zAppFrame(nullptr, new zSizer(0, 0, 630, 395), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Tools");
    statusLine = new StatusLine(frame, new zGravSizer(zGravBottom, frame->sizer()));
    win::setDialogShownHook([this](HWND dialog) {
        char caption[128] = {};
        GetWindowText(dialog, caption, sizeof caption);
        // The caption must match exactly. A stranger leaves the queue untouched and is cancelled,
        // because its modal loop would otherwise wait for a user who is not there.
        if (dialogs.empty() || dialogs.front().first != caption) {
            unexpected.push_back(std::string("dialog ") + caption);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        auto answer = std::move(dialogs.front());
        // The entry leaves the queue before its action runs, so a dialog opened from inside the
        // action is matched against the next entry.
        dialogs.pop_front();
        answer.second(dialog);
    });
    win::setMessageBoxHook([this](const win::MessageBoxCall& call) {
        if (boxes.empty() || call.text.find(boxes.front().first) == std::string::npos) {
            unexpected.push_back("box " + call.text);
            return static_cast<int>(IDNO);
        }
        const int button = boxes.front().second;
        boxes.pop_front();
        return button;
    });
    session.pump();
}

DevicesTest::~DevicesTest()
{
    // The hooks captured `this`, so they are removed before the frame goes and the members die.
    win::setDialogShownHook(nullptr);
    win::setMessageBoxHook(nullptr);
    delete frame;
    VTRELEASEDEFAULTS();
    drivers::resetCdromSystem(pc::Profile{});
    dos::resetInterrupts();
    dos::resetDrives();
}

void DevicesTest::expectDialog(const std::string& caption, std::function<void(HWND)> act)
{
    dialogs.emplace_back(caption, std::move(act));
}

void DevicesTest::expectBox(const std::string& text, int button) { boxes.emplace_back(text, button); }

void DevicesTest::expectAllAnswered()
{
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty queue.
    EXPECT_TRUE(dialogs.empty()) << dialogs.size() << " dialogs not shown, first " << dialogs.front().first;
    EXPECT_TRUE(boxes.empty()) << boxes.size() << " boxes not shown, first " << boxes.front().first;
    for (const std::string& u : unexpected)
        ADD_FAILURE() << "unexpected " << u;
    unexpected.clear();
}

void DevicesTest::press(HWND dialog, int id)
{
    session.clickCenter(GetDlgItem(dialog, id));
    session.pump();
}

void DevicesTest::setPreference(size_t offset, uint16_t value)
{
    // Low byte first: 0x0102 is stored as 02 01.
    gAppPreferences.data()[offset] = static_cast<uint8_t>(value);
    gAppPreferences.data()[offset + 1] = static_cast<uint8_t>(value >> 8);
}

std::vector<std::vector<uint8_t>> DevicesTest::sentSince(size_t from, uint8_t adapter, uint8_t id) const
{
    std::vector<std::vector<uint8_t>> cdbs;
    const auto& entries = scsibus::bus().trace().entries();
    // Command 2 is the ASPI request that executes a SCSI command; other requests, such as a host
    // adapter inquiry, are left out. The lun is not compared, so commands to all luns of the id
    // are returned together.
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i].srbCommand == 2 && entries[i].adapter == adapter && entries[i].target == id)
            cdbs.emplace_back(entries[i].cdb.begin(), entries[i].cdb.begin() + entries[i].cdbLength);
    return cdbs;
}

size_t DevicesTest::mark() { return scsibus::bus().trace().entries().size(); }

}  // namespace devices_test
