#pragma once
// The one start-up of the simulated PC that every program makes before it touches a device:
// the profile (the default PC, with its audio CD, on a first run), the profile's DOS drives,
// the bus, the CD-ROM drivers and extensions on INT 2Fh with their letters as CD-ROM drives,
// the optical-drive driver, and the power-on of the devices after a restart of the PC; the DOS
// and Windows versions the profile names and the environment the boot drive's AUTOEXEC.BAT sets.
#include <string>
#include <vector>

#include "platform/pc/profile.h"

namespace machine {

struct Machine {
    pc::Profile profile;
    // Why the profile could not be read, then each DOS drive, unit or driver letter that
    // could not be set up; the PC runs with what could.
    std::vector<std::string> problems;
};

// The default PC at `path` (pc::createDefaultProfile) with the tone disc of its CD-ROM drive.
bool createDefaultMachine(const std::string& path, std::string& error);
// The PC of this run, the one way a program opens it: the profile at pc::profilePath(), made by
// createDefaultMachine when absent; a PC laid out as the default one gains the default files it
// lacks (pc::addDefaultFiles, the audio CD), and nothing that exists is changed.
bool openMachineProfile(pc::Profile& profile, std::string& error);

// Starts the PC of this run on the first call; later calls only look for a restart made
// since (see power_on.h) and give the same machine.
const Machine& startMachine();
// Starts the PC of `profile` in place of the running one (tests, tools that chose a profile).
const Machine& startMachine(const pc::Profile& profile);
// Forgets the started PC: the next startMachine() starts it anew (tests).
void resetMachine();

}  // namespace machine
