#include "platform/dos/dpmi_host.h"

#include "platform/dos/dpmi_memory.h"

namespace dos {

namespace {

bool dpmiCall(Registers& r)
{
    switch (r.ax) {
    case 0x0300: {
        // 16-bit host: the structure's offset is in DI, and no stack words are copied.
        uint8_t* structure = hostPointer(r.es, r.di, realmode::kStructureSize);
        if (structure == nullptr || r.cx != 0) {
            r.fail(kDpmiInvalidValue);
            return true;
        }
        simulateRealModeInterrupt(r.bl(), structure);
        r.setCarry(false);
        return true;
    }
    case 0x0400:
        r.ax = kDpmiVersion;
        r.bx = 0x0002;   // interrupts reflected to real mode
        r.cx = 0x0003;   // 80386
        r.dx = 0x0870;   // PIC bases
        r.setCarry(false);
        return true;
    default:
        return false;
    }
}

bool protectedModeCheck(Registers& r)
{
    if (r.ax != 0x1686)
        return false;
    r.ax = 0;
    return true;
}

}  // namespace

void installDpmiHost(InterruptVectors& vectors)
{
    vectors.hook(0x31, dpmiCall);
    vectors.hook(0x2F, protectedModeCheck);
}

}  // namespace dos
