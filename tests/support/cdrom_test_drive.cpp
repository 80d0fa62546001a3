/*
 * Builds a CD-ROM drive for one test and talks to it as a DOS program would. A request is copied
 * into conventional memory, sent through INT 2Fh, copied back and its block released; the play,
 * audio and IOCTL helpers build their bytes and go through that same path. Arena, interrupt
 * vectors and clock are shared by the whole process, so the object changes them for its lifetime.
 */
#include "support/cdrom_test_drive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos/arena.h"
#include "platform/dos/clock.h"
#include "platform/dos/le_bytes.h"

namespace cd_test {

namespace {

// Returns the address with the segment in the high word and offset 0, which fetch relies on to
// release the block. An empty vector still gets one byte, so there is a segment to return.
uint32_t place(const std::vector<uint8_t>& bytes)
{
    uint16_t segment = dos::arena().allocate(static_cast<uint32_t>(std::max<size_t>(bytes.size(), 1)));
    EXPECT_NE(segment, 0);
    uint32_t address = dos::makeRealMode(segment, 0);
    std::memcpy(dos::arena().atRealMode(address, static_cast<uint32_t>(bytes.size())), bytes.data(), bytes.size());
    return address;
}

// Copies before releasing, so an address from place can be fetched once.
std::vector<uint8_t> fetch(uint32_t address, size_t length)
{
    const uint8_t* p = dos::arena().atRealMode(address, static_cast<uint32_t>(length));
    std::vector<uint8_t> out(p, p + length);
    dos::arena().release(static_cast<uint16_t>(address >> 16));
    return out;
}

}  // namespace

// The status word lies at bytes 3 and 4, so a request needs at least five bytes.
uint16_t status(const std::vector<uint8_t>& request) { return dos::leWord(request.data() + 3); }

// Must be built inside a running test, whose name goes into the directory name; the process id
// keeps parallel runs apart. The directory has to exist before the disc is written, and old
// vectors are cleared before the extensions install theirs.
CdromTestDrive::CdromTestDrive(const drivers::CdromDriverIdentity& identity, bool freshArena)
{
    if (freshArena)
        dos::resetArena();
    dos::resetInterrupts();
    dos::clock().setVirtual(dos::DateTime{});
    dir_ = std::filesystem::temp_directory_path() /
           ("tavik-cddrv-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    unit_ = std::make_shared<scsibus::CdromUnit>();
    std::string error;
    EXPECT_TRUE(unit_->insert(makeDisc("disc", standardDisc()), error)) << error;
    driver_ = std::make_shared<drivers::CdromDeviceDriver>(unit_, identity);
    extensions_ = std::make_unique<drivers::CdromExtensions>();
    extensions_->addDrive('D', driver_);
    extensions_->install();
}

CdromTestDrive::~CdromTestDrive()
{
    extensions_.reset();
    dos::resetInterrupts();
    dos::clock().followHost();
    std::filesystem::remove_all(dir_);
}

scsibus::ToneDiscSpec CdromTestDrive::standardDisc()
{
    scsibus::ToneDiscSpec spec;
    spec.dataSectors = 40;
    spec.tones = {{4, 440}, {6, 550}, {2, 660}};
    spec.upc = "0123456789012";
    spec.names = {"TONES", "COPYRGHT.TXT", "ABSTRACT.TXT", "BIBLIO.TXT"};
    return spec;
}

// A failed write is reported but does not stop the test, so the path comes back either way.
std::string CdromTestDrive::makeDisc(const std::string& name, const scsibus::ToneDiscSpec& spec)
{
    std::string cue = (dir_ / (name + ".cue")).string();
    std::string error;
    EXPECT_TRUE(scsibus::writeToneDisc(cue, spec, error)) << error;
    return cue;
}

dos::Registers CdromTestDrive::call(dos::Registers r)
{
    dos::interrupts().issue(0x2F, r);
    return r;
}

std::vector<uint8_t> CdromTestDrive::request(const std::vector<uint8_t>& bytes)
{
    uint32_t address = place(bytes);
    dos::Registers r;
    // CX takes the drive number counted from A: as 0, and ES:BX points to the request.
    r.ax = 0x1510;
    r.cx = kDriveD;
    r.es = static_cast<uint16_t>(address >> 16);
    r.bx = static_cast<uint16_t>(address);
    r = call(r);
    EXPECT_FALSE(r.carry());
    return fetch(address, bytes.size());
}

uint16_t CdromTestDrive::ioctl(uint8_t command, std::vector<uint8_t>& control)
{
    uint32_t block = place(control);
    std::vector<uint8_t> header(26, 0);
    header[0] = 26;
    header[2] = command;
    dos::putLeDword(header.data() + 14, block);
    dos::putLeWord(header.data() + 18, static_cast<uint16_t>(control.size()));
    // The control block stays allocated until the request is finished, because the header holds
    // its address; only then is it fetched and released.
    std::vector<uint8_t> done = request(header);
    control = fetch(block, control.size());
    return status(done);
}

// Start and count take bytes 14 to 21, so a length below 22 sends the request without them. The
// length must still be at least 5 to hold the status word.
uint16_t CdromTestDrive::play(uint32_t start, uint32_t count, uint8_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    bytes[0] = length;
    bytes[2] = 132;
    if (length >= 22) {
        dos::putLeDword(bytes.data() + 14, start);
        dos::putLeDword(bytes.data() + 18, count);
    }
    return status(request(bytes));
}

uint16_t CdromTestDrive::audio(uint8_t command)
{
    std::vector<uint8_t> bytes(22, 0);
    bytes[0] = 22;
    bytes[2] = command;
    return status(request(bytes));
}

uint32_t CdromTestDrive::headLocation()
{
    // Code 1 in the first byte asks for the head location, which comes back in bytes 2 to 5. The
    // busy bit is expected in the status while audio plays.
    std::vector<uint8_t> control = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(ioctl(3, control), drivers::kCdStatusDone | (unit().audioState() == scsibus::AudioState::Playing
                                                               ? drivers::kCdStatusBusy
                                                               : 0));
    return dos::leDword(control.data() + 2);
}

}  // namespace cd_test
