#pragma once
// The PC's state folder: what the processes of one simulated PC share while it runs (the
// programs running on it, its restarts). It lies beside the profile and is named for it:
// pc.ini keeps its state in pc.state/.
#include <cstdint>
#include <functional>
#include <string>

namespace pc {

std::string stateDirectoryOf(const std::string& profile);
// The state folder of the PC at profilePath(); those who write into it create it.
std::string stateDirectory();

// How often the PC of a state folder has been restarted: its power-on file, 0 without one.
uint32_t powerOnCountOf(const std::string& stateDirectory);
// A restart made by this process is announced at once to the one listener (the devices'
// power-on); other processes learn of it from the power-on file when they start.
void setPowerOnListener(std::function<void(uint32_t count)> listener);
void announcePowerOn(uint32_t count);

}  // namespace pc
