#pragma once
// The DOS drives of the simulated PC: each letter maps to a host directory and has
// the kind, label, medium state and free space DOS reports for it. One registry per
// process, filled from the PC's profile; tests mount their own temporary directories.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos/dos_time.h"

namespace dos {

enum class DriveKind : uint8_t { removable, fixed, network, ramDisk, cdrom };

// Where hidden, system and archive bits live: an extended attribute of the host file,
// or a side file in each directory for file systems without them.
enum class AttributeStore : uint8_t { automatic, extendedAttribute, sideFile };

struct MountOptions {
    bool readOnly = false;
    bool mediaPresent = true;
    std::optional<uint64_t> freeBytes;   // fixed free space instead of the host's
    AttributeStore attributes = AttributeStore::automatic;
    // For a medium that another layer holds (a CD-ROM drive's disc, behind its driver): asked
    // whether a medium is in each time DOS reaches the drive, which counts as reading it.
    std::function<bool()> readMedium;
};

struct Drive {
    int number = 0;                      // 0 for A:
    std::string hostDir;                 // absolute, without a trailing slash
    DriveKind kind = DriveKind::fixed;
    std::string label;                   // at most 11 characters, upper-case; empty: no label
    DosStamp labelStamp;                 // changes whenever the medium does
    bool mediaPresent = true;
    bool readOnly = false;
    std::optional<uint64_t> freeBytes;
    AttributeStore attributes = AttributeStore::extendedAttribute;
    std::string currentDir = "\\";       // "\" or "\DIR\SUB"
    std::function<bool()> readMedium;    // see MountOptions

    char letter() const { return static_cast<char>('A' + number); }
    bool isWritable() const { return mediaPresent && !readOnly && kind != DriveKind::cdrom; }
};

// What INT 21h function 36h answers.
struct DiskFree {
    uint16_t sectorsPerCluster = 0;
    uint16_t bytesPerSector = 0;
    uint16_t availableClusters = 0;
    uint16_t totalClusters = 0;

    uint32_t freeBytes() const { return uint32_t{sectorsPerCluster} * bytesPerSector * availableClusters; }
    uint32_t totalBytes() const { return uint32_t{sectorsPerCluster} * bytesPerSector * totalClusters; }
};

class Drives {
public:
    Drives() = default;

    // Maps `letter` to an existing host directory; false when the letter or directory is unusable.
    bool mount(char letter, const std::string& hostDir, DriveKind kind, const std::string& label = "",
               const MountOptions& options = {});
    void unmount(char letter);

    Drive* drive(int number);            // 0 for A:, null when not mounted
    Drive* byLetter(char letter);

    // Takes the medium out or puts one in (with its label); the label stamp moves on.
    void changeMedium(char letter, bool present, const std::string& label);

    int currentDrive() const { return current_; }
    bool setCurrentDrive(int number);

    // The DOS directory for temporary files; the current drive's root when unset.
    void setTempDir(const std::string& dosPath) { tempDir_ = dosPath; }
    std::string tempDir() const;

    // Free and total space in clusters, capped at 65535 clusters of 32 KiB as FAT16
    // reports it; false when the drive is absent or has no medium.
    bool diskFree(int number, DiskFree& out);

private:
    std::array<std::unique_ptr<Drive>, 26> drives_;
    int current_ = 2;
    std::string tempDir_;
    uint16_t mediumChanges_ = 0;
};

// The process's drives; resetDrives() gives tests a fresh, empty registry (and ends
// every search and cached listing; open handles stay theirs to close).
Drives& drives();
void resetDrives();

}  // namespace dos
