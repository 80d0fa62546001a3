#pragma once
// A small simulated PC in a temporary directory, for every test that needs the PC:
// its profile written and loaded, its media images created, a fresh arena and a fresh
// bus built from it. The directory goes when the object does.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/profile.h"

namespace test_support {

// One adapter "RV-TEST" (id 7) with a 64-block disk at 0:0:0 on disk.img and a processor
// (type 3) at 0:3:0; a second adapter "SECOND BUS" (id 7) with a scanner (type 6) at 1:2:1.
extern const char kSmallPc[];
constexpr uint32_t kSmallPcDiskBlocks = 64;

struct Image {
    std::string name;  // relative to the PC's directory
    uint64_t bytes;
    uint8_t tapeDensity = 0;  // non-zero: a blank tape cartridge of this density, `bytes` its capacity
};

class SimPc {
public:
    explicit SimPc(const std::string& profileText = kSmallPc,
                   const std::vector<Image>& images = {{"disk.img", kSmallPcDiskBlocks * 512}});
    ~SimPc();
    SimPc(const SimPc&) = delete;
    SimPc& operator=(const SimPc&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    const std::string& profilePath() const { return profilePath_; }
    const pc::Profile& profile() const { return profile_; }

    // Rebuilds the bus from the profile (a power cycle of the SCSI side).
    void restartBus();

    // A zero-filled block of conventional memory: its real-mode address (segment:0).
    uint32_t allocate(uint32_t bytes);
    uint8_t* at(uint32_t realModeAddress, uint32_t length);

private:
    std::filesystem::path dir_;
    std::string profilePath_;
    pc::Profile profile_;
};

}  // namespace test_support
