/*
 * Keeps the registry of mounted drives and answers questions about their medium, free space and
 * temporary directory. A drive letter becomes a number from 0 to 25 that indexes the slots, and an
 * empty slot means the drive is not mounted. Callers get bare pointers into those slots, so a
 * pointer is dead once its letter is mounted again or unmounted, or the registry is reset. The
 * registry itself is a process-wide object created on first use and swapped as a whole by a reset.
 */
#include "platform/dos/dos_drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_directory.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_names.h"

namespace dos {

namespace {

int letterNumber(char letter)
{
    const char upper = upperCase(std::string(1, letter))[0];
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

}  // namespace

// The letter and directory are checked before the slot is touched, so a failed mount leaves an
// earlier drive in place. A successful one replaces that drive with a fresh Drive, whose current
// directory is the root again.
bool Drives::mount(char letter, const std::string& hostDir, DriveKind kind, const std::string& label,
                   const MountOptions& options)
{
    const int number = letterNumber(letter);
    char resolved[PATH_MAX];
    struct stat st {};
    if (number < 0 || realpath(hostDir.c_str(), resolved) == nullptr || stat(resolved, &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    auto d = std::make_unique<Drive>();
    d->number = number;
    d->hostDir = resolved;
    d->kind = kind;
    d->label = upperCase(label.substr(0, 11));
    d->labelStamp = currentStamp();
    d->mediaPresent = options.mediaPresent;
    d->readOnly = options.readOnly;
    d->freeBytes = options.freeBytes;
    d->readMedium = options.readMedium;
    d->attributes = options.attributes == AttributeStore::automatic ? detectAttributeStore(d->hostDir)
                                                                     : options.attributes;
    drives_[static_cast<size_t>(number)] = std::move(d);
    return true;
}

// The current drive number is not changed here, so it may point at an empty slot afterwards.
void Drives::unmount(char letter)
{
    const int number = letterNumber(letter);
    if (number >= 0)
        drives_[static_cast<size_t>(number)].reset();
}

Drive* Drives::drive(int number)
{
    return number >= 0 && number < 26 ? drives_[static_cast<size_t>(number)].get() : nullptr;
}

Drive* Drives::byLetter(char letter)
{
    return drive(letterNumber(letter));
}

void Drives::changeMedium(char letter, bool present, const std::string& label)
{
    Drive* d = byLetter(letter);
    if (d == nullptr)
        return;
    d->mediaPresent = present;
    d->label = upperCase(label.substr(0, 11));
    d->currentDir = "\\";
    // A new medium in the same minute must still look different to a changed-medium check.
    DosStamp stamp = currentStamp();
    // The counter is raised before it is added, so even the first change shifts the time by 1. The
    // cast lets the sum wrap at 16 bits.
    stamp.time = static_cast<uint16_t>(stamp.time + ++mediumChanges_);
    d->labelStamp = stamp;
}

bool Drives::setCurrentDrive(int number)
{
    if (drive(number) == nullptr)
        return false;
    current_ = number;
    return true;
}

std::string Drives::tempDir() const
{
    if (!tempDir_.empty())
        return tempDir_;
    // With nothing set and current drive 2 this gives "C:\".
    return std::string(1, static_cast<char>('A' + current_)) + ":\\";
}

bool Drives::diskFree(int number, DiskFree& out)
{
    const Drive* d = drive(number);
    if (d == nullptr || !d->mediaPresent)
        return false;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    struct statvfs vfs {};
    // If the host cannot answer, both sizes stay 0 unless the drive has fixed free space.
    if (statvfs(d->hostDir.c_str(), &vfs) == 0) {
        freeBytes = uint64_t{vfs.f_bavail} * vfs.f_frsize;
        totalBytes = uint64_t{vfs.f_blocks} * vfs.f_frsize;
    }
    if (d->freeBytes) {
        freeBytes = *d->freeBytes;
        // The fixed amount may exceed the host's total, so the total is raised to keep free space
        // within it.
        totalBytes = std::max(totalBytes, freeBytes);
    }
    if (!d->isWritable())
        freeBytes = 0;
    out.bytesPerSector = 512;
    out.sectorsPerCluster = 1;
    // The cluster size doubles until the count fits 16 bits or reaches 64 sectors. A total of 1
    // GiB is still 65536 clusters at 32 sectors, one too many, so it ends at 64 sectors and 32768
    // clusters.
    while (out.sectorsPerCluster < 64 && totalBytes / (uint64_t{out.sectorsPerCluster} * 512) > 65535)
        out.sectorsPerCluster = static_cast<uint16_t>(out.sectorsPerCluster * 2);
    const uint64_t cluster = uint64_t{out.sectorsPerCluster} * 512;
    out.totalClusters = static_cast<uint16_t>(std::min<uint64_t>(totalBytes / cluster, 65535));
    out.availableClusters = static_cast<uint16_t>(std::min<uint64_t>(freeBytes / cluster, 65535));
    return true;
}

namespace {
// Returns the owning pointer by reference so that a reset can put a new registry in it. References
// taken from drives() before that are then dead.
std::unique_ptr<Drives>& theDrives()
{
    static std::unique_ptr<Drives> instance = std::make_unique<Drives>();
    return instance;
}
}  // namespace

Drives& drives()
{
    return *theDrives();
}

void resetDrives()
{
    theDrives() = std::make_unique<Drives>();
    forgetAllDirectories();
    findCloseAll();
}

}  // namespace dos
