#pragma once
// The PC's state folder: what the processes of one simulated PC share while it runs (the
// programs running on it, its restarts). It lies beside the profile and is named for it:
// pc.ini keeps its state in pc.state/.
#include <string>

namespace pc {

std::string stateDirectoryOf(const std::string& profile);
// The state folder of the PC at profilePath(); those who write into it create it.
std::string stateDirectory();

}  // namespace pc
