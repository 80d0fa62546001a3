#include "platform/pc/machine_state.h"

#include <filesystem>

#include "platform/pc/machine_profile.h"

namespace pc {

std::string stateDirectoryOf(const std::string& profile)
{
    std::filesystem::path p(profile);
    return (p.parent_path() / (p.stem().string() + ".state")).string();
}

std::string stateDirectory() { return stateDirectoryOf(profilePath()); }

}  // namespace pc
