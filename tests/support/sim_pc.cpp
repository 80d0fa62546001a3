/*
 * Sets up the PC in a fixed order: a unique directory, the media images in it, the profile file,
 * the profile loaded back from that file, and last the DOS arena and the SCSI bus. The arena and
 * the bus belong to the process and not to the object, so building a second PC replaces those of
 * the first. Setup errors are recorded as non-fatal test failures, so the constructor carries on
 * after them.
 */
#include "support/sim_pc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/dos/arena.h"
#include "platform/pc/machine_profile.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/tape_image.h"

namespace test_support {

const char kSmallPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7
Unique = 00 C8 00 00 23

[Adapter 1]
Name = SECOND BUS
ScsiId = 7

[Target 0:0]
Kind = disk
Vendor = TAVIK
Product = TEST DISK
Revision = 2.10
Image = disk.img
BiosDrive = 0x80

[Target 0:3]
Kind = other
Type = 3
Vendor = TAVIK
Product = TEST PROCESSOR

[Target 1:2:1]
Kind = other
Type = 6
Vendor = ACME
Product = FLATBED
Removable = yes

[Drives]
C = drive_c
)";

SimPc::SimPc(const std::string& profileText, const std::vector<Image>& images)
{
    // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
    // modifiable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik_sim_pc_XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot make a temporary directory: " << std::strerror(errno);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "drive_c");
    for (const Image& image : images) {
        std::string error;
        scsibus::TapeCartridge tape;
        tape.density = image.tapeDensity;
        // Whole KiB, rounded down: 1,048,576 bytes give 1024.
        tape.capacityKib = static_cast<uint32_t>(image.bytes / 1024);
        if (image.tapeDensity != 0 ? !scsibus::TapeImage::create(file(image.name), tape, error)
                                   : !pc::createBlankImage(file(image.name), image.bytes, error))
            ADD_FAILURE() << error;
    }
    profilePath_ = file("pc.ini");
    std::ofstream(profilePath_, std::ios::binary) << profileText;
    std::string error;
    if (!pc::loadProfile(profilePath_, profile_, error))
        ADD_FAILURE() << error;
    dos::resetArena();
    restartBus();
}

SimPc::~SimPc()
{
    // The bus is rebuilt from an empty profile first, so that its targets are gone before their
    // image files are removed.
    scsibus::resetBus(pc::Profile{});
    // With an error code the removal does not throw, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void SimPc::restartBus()
{
    scsibus::resetBus(profile_);
}

uint32_t SimPc::allocate(uint32_t bytes)
{
    const uint16_t segment = dos::arena().allocate(bytes);
    EXPECT_NE(segment, 0) << "conventional memory is full";
    const uint32_t address = dos::makeRealMode(segment, 0);
    std::memset(at(address, bytes), 0, bytes);
    return address;
}

uint8_t* SimPc::at(uint32_t realModeAddress, uint32_t length)
{
    return dos::arena().atRealMode(realModeAddress, length);
}

}  // namespace test_support
