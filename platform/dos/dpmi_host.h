#pragma once
// The DPMI host under the Windows programs, on the PC's interrupt vectors: INT 31h function
// 0300h ("simulate real-mode interrupt", the call structure at ES:DI through a selector)
// and 0400h (version), and INT 2Fh AX = 1686h (is this protected mode: AX = 0).
#include "platform/dos/interrupts.h"

namespace dos {

constexpr uint16_t kDpmiVersion = 0x005A;          // 0.90
constexpr uint16_t kDpmiInvalidValue = 0x8021;

// Hooks the host's calls on `vectors`; every fresh set of vectors has them.
void installDpmiHost(InterruptVectors& vectors);

}  // namespace dos
