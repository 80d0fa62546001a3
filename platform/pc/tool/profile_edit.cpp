#include "platform/pc/tool/profile_edit.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/pc/ini_file.h"
#include "platform/pc/machine_profile.h"

namespace tavikpc {

bool findDrive(const std::string& address, pc::DeviceKind kind, const char* what, pc::Profile& profile,
               const pc::TargetProfile*& target, std::ostream& err)
{
    std::string error;
    if (!pc::loadProfile(pc::profilePath(), profile, error)) {
        err << "tavikpc: " << error << "\n";
        return false;
    }
    unsigned a = 0, t = 0, l = 0;
    char c1 = 0, c2 = 0;
    std::istringstream in(address);
    bool parsed = static_cast<bool>(in >> a >> c1 >> t) && c1 == ':';
    if (parsed && in >> c2)
        parsed = c2 == ':' && static_cast<bool>(in >> l);
    if (!parsed || !in.eof()) {
        err << "tavikpc: \"" << address << "\" is not a SCSI address such as 0:5 or 0:5:0\n";
        return false;
    }
    for (const pc::TargetProfile& p : profile.targets) {
        if (p.adapter == a && p.id == t && p.lun == l) {
            if (p.kind != kind) {
                err << "tavikpc: " << address << " is not a " << what << "\n";
                return false;
            }
            target = &p;
            return true;
        }
    }
    err << "tavikpc: the PC has no device at " << address << "\n";
    return false;
}

bool setImage(const pc::Profile& profile, const pc::TargetProfile& target, const std::string& image,
              std::ostream& err)
{
    std::ifstream in(profile.path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    size_t header = target.line - 1;
    size_t end = header + 1;
    while (end < lines.size() && (lines[end].find_first_not_of(" \t") == std::string::npos ||
                                  lines[end][lines[end].find_first_not_of(" \t")] != '['))
        ++end;
    auto isImage = [](const std::string& line) {
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            return false;
        std::string key = line.substr(0, eq);
        key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return c == ' ' || c == '\t'; }), key.end());
        return pc::equalsIgnoringCase(key, "Image");
    };
    auto found = std::find_if(lines.begin() + static_cast<long>(header) + 1, lines.begin() + static_cast<long>(end), isImage);
    if (found != lines.begin() + static_cast<long>(end))
        lines.erase(found);
    if (!image.empty())
        lines.insert(lines.begin() + static_cast<long>(header) + 1, "Image = " + image);

    std::string temporary = profile.path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\n";
        if (!out.flush()) {
            err << "tavikpc: " << temporary << " cannot be written\n";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, profile.path, ec);
    if (ec) {
        err << "tavikpc: " << profile.path << " cannot be replaced: " << ec.message() << "\n";
        return false;
    }
    return true;
}

}  // namespace tavikpc
