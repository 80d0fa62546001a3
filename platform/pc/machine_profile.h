#pragma once
// Where the simulated PC's profile lives and how a first run gets one.
#include <cstdint>
#include <string>

#include "platform/pc/profile.h"

namespace pc {

// $TAVIK_PC when set, else $XDG_DATA_HOME/tavikscsi/pc.ini, else ~/.local/share/tavikscsi/pc.ini.
std::string profilePath();

// Writes the default PC at `path`: the profile, its C: drive directory and its disk image,
// all beside it. Refuses (false, with the reason) when `path` already exists. The audio CD
// its CD-ROM drive names (kDefaultCdImage) is written by the layer that makes discs.
constexpr const char kDefaultCdImage[] = "media/cd0.cue";
bool createDefaultProfile(const std::string& path, std::string& error);

// The PC of this run: the profile at profilePath(), created with the defaults when absent.
bool openMachineProfile(Profile& profile, std::string& error);

// Creates a zero-filled image of `bytes` bytes; never replaces an existing file.
bool createBlankImage(const std::string& path, uint64_t bytes, std::string& error);

}  // namespace pc
