#pragma once
// Gantry's start and end, the welcome screen, the three menus, the screen state
// machine and the help window on GANTRY.HLP.
#include <string>

namespace textui {
class Host;
}

// Runs the program on a host; `programPath` is the program's own path (its directory
// holds GANTRY.SLB and GANTRY.HLP), `settingsPath` the settings file when the command
// line named one (else TVKSCSI.INI beside the program). Returns the exit code.
int RunGantry(const std::string& programPath, const std::string& settingsPath, textui::Host& host);

bool ShowWelcome();
int RunMainMenu();
int RunCdromMenu();
int RunOpticalMenu();
void CreateHelp();
void ShowHelpTopic(int topic);

// The screens of the CD-ROM and optical drivers.
int RunCdromOptions();
int RunCdromDevices();
int AddCdromDevice();
int ExcludeCdromDevice();
int RemoveCdromDevice();
int RunOpticalOptions();
int RunOpticalDevices();
int AddOpticalDevice();
int ExcludeOpticalDevice();
int RemoveOpticalDevice();
int RunOpticalAdvanced();
