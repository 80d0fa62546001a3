#pragma once
// The ASPI manager for DOS of the simulated PC. Busgate's _ISASPIINSTALLED and _CALLASPI
// reach it through these calls; its machinery lives in namespace scsibus.
#include <cstdint>

namespace scsibus {

// True when the PC's profile installs an ASPI manager.
bool aspiInstalled();

// Executes the SRB at the real-mode address (its bytes are in dos::arena()).
// 0: accepted (a non-posted SRB is complete on return; a posted one is queued);
// non-zero: refused, the SRB untouched.
uint16_t callAspi(uint32_t srbRealModeAddress);

// Completes the queued posted SRBs, calling each one's post routine (offset 26, a
// dos::FarPointerTable routine handle) with the host pointer to its bytes.
// Returns how many completed. The message loop's idle step and a poll of a pending SRB
// call it: that is when the manager's "interrupts" run.
unsigned pumpPostedRequests();

}  // namespace scsibus
