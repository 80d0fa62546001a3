/*
 * Splits paths by their text alone, without asking the file system, and passes host paths through
 * unchanged.
 */
#include "drvsetup/host_paths.h"

std::string HostPath(const std::string& path) { return path; }

void SplitProgramPath(const std::string& path, std::string& drive, std::string& dir, std::string& name) {
    std::string rest = path;
    drive.clear();
    // The drive comes off first, so C:GANTRY.EXE gives C:, an empty directory and the name
    // GANTRY.EXE.
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    size_t cut = rest.find_last_of("\\/");
    dir = cut == std::string::npos ? std::string() : rest.substr(0, cut + 1);
    name = cut == std::string::npos ? rest : rest.substr(cut + 1);
}

std::string DirectoryOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
