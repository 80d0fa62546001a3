#include "platform/pc/profile_media.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/pc/ini_file.h"
#include "platform/pc/machine_state.h"

namespace pc {

namespace {

// Held while the profile is read, changed and replaced.
class ProfileLock {
public:
    explicit ProfileLock(const std::string& profile)
    {
        const std::string dir = stateDirectoryOf(profile);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        fd_ = ::open((dir + "/profile.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ProfileLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

private:
    int fd_ = -1;
};

bool isImageLine(const std::string& line)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    std::string key = line.substr(0, eq);
    key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return c == ' ' || c == '\t'; }), key.end());
    return equalsIgnoringCase(key, "Image");
}

bool isSectionLine(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '[';
}

// Writes `lines` beside `path` under a name of this writer's own, then puts it in place.
bool replaceFile(const std::string& path, const std::vector<std::string>& lines, bool unterminatedLast,
                 std::string& error)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Each line keeps the end it had ("\r" stays in it); only the last may have none.
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || !unterminatedLast ? "\n" : "");
    // The profile keeps its permissions.
    struct stat st {};
    bool written = ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0644) == 0;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = (written ? path + " cannot be replaced: " : temporary + " cannot be written: ") + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool setTargetImage(const std::string& path, uint8_t adapter, uint8_t id, uint8_t lun, const std::string& image,
                    std::string& error)
{
    ProfileLock lock(path);
    Profile profile;
    if (!loadProfile(path, profile, error))
        return false;
    const auto target = std::find_if(profile.targets.begin(), profile.targets.end(), [&](const TargetProfile& t) {
        return t.adapter == adapter && t.id == id && t.lun == lun;
    });
    if (target == profile.targets.end()) {
        error = path + ": the PC has no device at " + std::to_string(adapter) + ":" + std::to_string(id) + ":" +
                std::to_string(lun);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);
    const bool unterminatedLast = !text.empty() && text.back() != '\n';
    // The section's lines run from the one after its header to the next header. The Image line
    // keeps its place and its line end; a new one follows the header, ending as the header does.
    const long first = static_cast<long>(target->line);
    const auto end = std::find_if(lines.begin() + first, lines.end(), isSectionLine);
    const auto found = std::find_if(lines.begin() + first, end, isImageLine);
    const std::string& model = found != end ? *found : lines[static_cast<size_t>(first) - 1];
    const std::string line = "Image = " + image + (!model.empty() && model.back() == '\r' ? "\r" : "");
    // The file ends without a line end as it did, unless the line that had none goes.
    bool keepUnterminated = unterminatedLast;
    if (found == end && !image.empty()) {
        lines.insert(lines.begin() + first, line);
    } else if (found != end && image.empty()) {
        keepUnterminated = keepUnterminated && found + 1 != lines.end();
        lines.erase(found);
    } else if (found != end) {
        *found = line;
    }
    return replaceFile(path, lines, keepUnterminated, error);
}

}  // namespace pc
