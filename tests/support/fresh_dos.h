#pragma once
// DOS started on a fresh arena and fresh interrupt vectors, for tests of DOS programs.
#include "platform/dos/arena.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/interrupts.h"

namespace test_support {

class FreshDos {
public:
    dos::DosKernel& kernel() { return kernel_; }

private:
    struct FreshMachine {
        FreshMachine()
        {
            dos::resetArena();
            dos::resetInterrupts();
        }
    };
    FreshMachine machine_;
    dos::DosKernel kernel_;
};

}  // namespace test_support
