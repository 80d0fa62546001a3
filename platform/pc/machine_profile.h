#pragma once
// Where the simulated PC's profile lives and how a first run gets one.
#include <cstdint>
#include <string>

#include "platform/pc/profile.h"

namespace pc {

// $TAVIK_PC when set, else $XDG_DATA_HOME/tavikscsi/pc.ini, else ~/.local/share/tavikscsi/pc.ini.
std::string profilePath();

// Writes the default PC at `path`: the profile, and beside it addDefaultFiles. Refuses (false,
// with the reason) when `path` already exists. The audio CD its CD-ROM drive names
// (kDefaultCdImage) is written by the layer that makes discs: machine::createDefaultMachine
// makes the whole PC.
constexpr const char kDefaultCdImage[] = "media/cd0.cue";
bool createDefaultProfile(const std::string& path, std::string& error);
// Gives the PC of the profile at `path` what the default PC has beside it and it lacks: its C:
// drive's files and folders (C:\TEMP among them) and its media images but the CD. A file or
// folder that exists is left as it is.
bool addDefaultFiles(const std::string& path, std::string& error);
// Whether the PC is laid out as the default one: its C: drive is drive_c/ beside the profile.
bool isDefaultLayout(const Profile& profile);

// The profile at profilePath() as it is, nothing created (machine::openMachineProfile creates
// the default PC on a first run).
bool readMachineProfile(Profile& profile, std::string& error);

// Creates a zero-filled image of `bytes` bytes; never replaces an existing file.
bool createBlankImage(const std::string& path, uint64_t bytes, std::string& error);

}  // namespace pc
