#pragma once
// The devices' power-on after a restart of the PC. The restart counts up the state folder's
// power-on file (platform/win/machine_restart.h); devices-on beside it holds the count the
// devices were last powered on for. A start-up that finds the two apart, and a restart made
// in this process (announced by pc::announcePowerOn), give every unit of the bus a unit
// attention (29h) for its next command. The request road itself never looks at a file.
#include <cstdint>
#include <string>

#include "platform/scsibus/bus.h"

namespace machine {

// Every unit of `bus` reports the power-on at its next command.
void powerOnUnits(scsibus::Bus& bus);
// Powers the units on when the PC of `stateDirectory` was restarted since they last were,
// and records that they are; true when it did.
bool catchUpPowerOn(scsibus::Bus& bus, const std::string& stateDirectory);
// Records that the units are powered on for restart `count`.
void recordPowerOn(const std::string& stateDirectory, uint32_t count);

}  // namespace machine
