/*
 * Finds where the PC's profile lies and lays out a default PC around it. createDefaultProfile
 * first has addDefaultFiles make the folders, blank images and C: files and writes the profile
 * text last, so a failure on the way leaves no profile and the next run can start again. Files
 * that exist are skipped, which lets addDefaultFiles also complete a PC made before. Failures come
 * back as false with the reason in `error`.
 */
#include "platform/pc/machine_profile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/pc/drive_c_files.h"

namespace pc {

namespace {

// 16 MiB, or 32,768 blocks of the default 512 bytes.
constexpr uint64_t kDefaultDiskBytes = 16u * 1024 * 1024;

// Relative paths count from the profile's directory, so the PC can be moved as a whole.
constexpr const char kDefaultProfile[] = R"(; The simulated PC of TavikSCSI. Its format is described in README.md, "The simulated PC".
[PC]
DOS = 6.22
Windows = 3.10

[ASPI]
Installed = yes
Manager = Tavik ASPI

[Adapter 0]
Name = RV-2000 SCSI
ScsiId = 7
Unique = 00 C8 00 00 00 00 00 00 00 00 00 00 00 00 00 00

[Target 0:0]
Kind = disk
Vendor = TAVIK
Product = SIM DISK
Revision = 1.00
Image = media/disk0.img
BiosDrive = 0x80

[Target 0:1]
Kind = other
Type = 3
Vendor = TAVIK
Product = SIM PROCESSOR
Revision = 1.00

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Revision = 1.00
Image = media/tape0.tap

[Target 0:3]
Kind = worm
Vendor = TAVIK
Product = SIM WORM
Revision = 1.00
Image = media/worm0.img

[Target 0:4]
Kind = optical
Vendor = TAVIK
Product = SIM REWRITABLE
Revision = 1.00
Image = media/optical0.img

[Target 0:5]
Kind = cdrom
Vendor = TAVIK
Product = SIM CD-ROM
Revision = 1.00
Image = media/cd0.cue

[Target 0:6]
Kind = other
Type = 6
Vendor = TAVIK
Product = SIM SCANNER
Revision = 1.00

[Drives]
C = drive_c

[Drivers]
Optical = E F
CdExtensions = D
)";

std::string systemError(const std::string& what)
{
    // errno holds until another call changes it, so this must directly follow the failed one.
    return what + ": " + std::strerror(errno);
}

}  // namespace

std::string profilePath()
{
    // A variable set to nothing counts as unset, here and below.
    if (const char* named = std::getenv("TAVIK_PC"); named && *named)
        return named;
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::filesystem::path(home) / ".local" / "share";
    else
        data = ".";
    return (data / "tavikscsi" / "pc.ini").string();
}

bool createBlankImage(const std::string& path, uint64_t bytes, std::string& error)
{
    // O_EXCL makes the call fail when the name exists, so an image already there is not opened or
    // cut.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = systemError(path);
        return false;
    }
    // ftruncate fills the new length with zeros; 0 bytes leaves an empty file.
    const bool sized = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0 && ::fsync(fd) == 0;
    // Read before close(), which may change errno.
    if (!sized)
        error = systemError(path);
    ::close(fd);
    // A leftover would pass for a finished image on the next run, since existing files are
    // skipped.
    if (!sized)
        ::unlink(path.c_str());
    return sized;
}

bool addDefaultFiles(const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Made absolute first: a bare "pc.ini" has an empty parent path.
    const fs::path dir = fs::absolute(path, ec).parent_path();
    fs::create_directories(dir / "drive_c", ec);
    if (!ec)
        fs::create_directories(dir / "media", ec);
    // The folder AUTOEXEC.BAT names as TEMP, where programs make their temporary files.
    if (!ec)
        fs::create_directories(dir / "drive_c" / "TEMP", ec);
    if (ec) {
        error = dir.string() + ": " + ec.message();
        return false;
    }
    const std::string disk = (dir / "media" / "disk0.img").string();
    // The check comes first because createBlankImage treats an existing file as a failure.
    if (!fs::exists(disk, ec) && !createBlankImage(disk, kDefaultDiskBytes, error))
        return false;
    // An empty tape image is a blank cartridge, empty cartridge images are blank cartridges
    // of their drive's class.
    for (const char* name : {"tape0.tap", "worm0.img", "optical0.img"}) {
        const std::string blank = (dir / "media" / name).string();
        if (!fs::exists(blank, ec) && !createBlankImage(blank, 0, error))
            return false;
    }
    for (size_t i = 0; i < kDriveCFileCount; ++i) {
        const fs::path file = dir / "drive_c" / kDriveCFiles[i].name;
        if (fs::exists(file, ec))
            continue;
        // An error here shows up below, as the file then cannot be opened.
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary);
        out << kDriveCFiles[i].text;
        // Flushing brings a write error out now; the destructor would swallow it.
        if (!out.flush()) {
            error = file.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

bool isDefaultLayout(const Profile& profile)
{
    namespace fs = std::filesystem;
    // Both sides are compared as text, without following symbolic links.
    const fs::path driveC = fs::path(profile.path).parent_path() / "drive_c";
    for (const DriveMapping& d : profile.drives)
        if (d.letter == 'C')
            return fs::path(d.directory).lexically_normal() == driveC.lexically_normal();
    return false;
}

bool createDefaultProfile(const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        error = path + ": already exists";
        return false;
    }
    if (!addDefaultFiles(path, error))
        return false;
    std::ofstream out(path, std::ios::binary);
    out << kDefaultProfile;
    // Closing writes out the buffer, so the test sees a late failure too.
    out.close();
    if (!out) {
        error = path + ": cannot be written";
        // A partial file would count as an existing PC next time.
        fs::remove(path, ec);
        return false;
    }
    return true;
}

bool readMachineProfile(Profile& profile, std::string& error)
{
    return loadProfile(profilePath(), profile, error);
}

}  // namespace pc
