/*
 * Names the state folder after the profile, reads the restart count from it and holds the one
 * callback that announcePowerOn calls, which does nothing while no listener is set.
 */
#include "platform/pc/machine_state.h"

#include <filesystem>
#include <fstream>

#include "platform/pc/machine_profile.h"

namespace pc {

std::string stateDirectoryOf(const std::string& profile)
{
    std::filesystem::path p(profile);
    return (p.parent_path() / (p.stem().string() + ".state")).string();
}

std::string stateDirectory() { return stateDirectoryOf(profilePath()); }

uint32_t powerOnCountOf(const std::string& stateDirectory)
{
    uint32_t count = 0;
    std::ifstream(stateDirectory + "/power-on") >> count;
    return count;
}

namespace {

std::function<void(uint32_t)>& powerOnListener()
{
    // Created at first use, so it is ready whatever the initialisation order of other files.
    static std::function<void(uint32_t)> listener;
    return listener;
}

}  // namespace

void setPowerOnListener(std::function<void(uint32_t count)> listener) { powerOnListener() = std::move(listener); }

void announcePowerOn(uint32_t count)
{
    if (powerOnListener())
        powerOnListener()(count);
}

}  // namespace pc
