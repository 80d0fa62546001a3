#pragma once
// Restarting the simulated PC, as ExitWindows(EW_REBOOTSYSTEM) asks: the host machine is
// never restarted. The windows of this program are asked whether they agree
// (WM_QUERYENDSESSION) and told (WM_ENDSESSION); then the restart is recorded in the
// PC's state folder (restarts.log, one line each), the other programs running on the PC
// are told to end (SIGTERM to the holders of the module registry) and the PC's power-on
// count (power-on, a decimal number) goes up, so that every device reports a unit
// attention at its next command.
#include <cstdint>
#include <string>

namespace win {

// False, with nothing done, when a window of this program refused.
bool restartMachine();

// The state folder where restarts are recorded; the PC's own by default.
void setMachineStateDirectory(const std::string& directory);
std::string machineStateDirectory();
// How often the PC has been restarted (0 before the first restart).
uint32_t powerOnCount();

// A program that found its message queue empty gives the processor to the other programs.
void yieldTimeSlice();

}  // namespace win
