#pragma once
// The profile: what the simulated PC consists of, as read from its INI file
// (format in README.md, "The simulated PC"). Paths are absolute once loaded;
// relative paths in the file count from the file's own directory.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What a target is; the bus builds a different device for each.
enum class DeviceKind : uint8_t {
    Disk,     // direct-access disk on a raw image
    Tape,     // sequential-access drive
    Worm,     // write-once optical drive
    Cdrom,    // CD-ROM drive
    Optical,  // rewritable optical drive
    Other,    // any peripheral type, given by its code
};

struct Version {
    uint8_t major = 0;
    uint8_t minor = 0;
};

constexpr unsigned kMaxAdapters = 8;
constexpr unsigned kMaxTargetIds = 8;
constexpr unsigned kMaxLuns = 8;
constexpr size_t kAspiNameLength = 16;
constexpr size_t kUniqueParameterLength = 16;

struct AdapterProfile {
    std::string name;
    uint8_t scsiId = 7;
    std::array<uint8_t, kUniqueParameterLength> unique{};
};

struct TargetProfile {
    uint8_t adapter = 0;
    uint8_t id = 0;
    uint8_t lun = 0;
    DeviceKind kind = DeviceKind::Other;
    uint8_t peripheralType = 0x1F;
    bool removable = false;
    std::string vendor;    // up to 8 characters
    std::string product;   // up to 16
    std::string revision;  // up to 4
    std::string image;     // media image (disk)
    uint32_t blockSize = 512;
    bool readOnly = false;
    uint8_t biosDrive = 0;  // 80h, 81h, ... when the BIOS serves the disk; 0 when it does not
    // Tape drives: whether the model writes and spaces setmarks, answers the vendor eject
    // command DFh, puts the cartridge out on an unload (or keeps it in until a load), and how
    // long a cartridge takes to load.
    bool setmarks = true;
    bool ejectCommand = false;
    bool unloadEjects = true;
    uint32_t loadMilliseconds = 0;
    unsigned line = 0;      // of its section, for messages
};

struct DriveMapping {
    char letter = 'C';
    std::string directory;
};

struct Profile {
    std::string path;  // the file it was read from
    Version dos{6, 22};
    Version windows{3, 10};
    bool aspiInstalled = false;              // a profile without [ASPI] has no ASPI manager
    std::string aspiManagerName;
    std::vector<AdapterProfile> adapters;     // index = adapter number
    std::vector<TargetProfile> targets;       // in the file's order
    std::vector<DriveMapping> drives;         // DOS drive letters on host directories
    std::string opticalLetters;               // served by the optical-drive driver, one per optical target
    Version opticalVersion{3, 10};           // the optical-drive driver's version
    std::string cdromLetters;                 // served by the CD-ROM extensions, one per CD-ROM target
};

// Reads the profile text; `path` names it in messages and is the base of relative paths.
// On failure gives false with "path:line: what" in `error`; `profile` is then unspecified.
bool parseProfile(std::string_view text, const std::string& path, Profile& profile, std::string& error);
bool loadProfile(const std::string& path, Profile& profile, std::string& error);

}  // namespace pc
