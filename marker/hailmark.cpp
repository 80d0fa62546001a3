#include "marker/hailmark.h"

#include <array>

#include "platform/dos/arena.h"
#include "platform/dos/le_bytes.h"

namespace {

constexpr uint16_t kSignatureBx = 0x4154;   // "T", "A"
constexpr uint16_t kSignatureCx = 0x4956;   // "V", "I"
constexpr uint8_t kSignatureDl = 0x4B;      // "K"

// The resident part as it is loaded: the number and the previous handler are filled in at
// installation; the handler's code does what MultiplexHandler does.
constexpr std::array<uint8_t, kResidentLength> kImage = {
    0x00,                          // the multiplex number
    0x00, 0x00, 0x00, 0x00,        // the previous INT 2Fh handler
    0x2E, 0x3A, 0x26, 0x00, 0x00,  // cmp ah, cs:[0]
    0x75, 0x1F,                    // jne chain
    0x0A, 0xC0,                    // or al, al
    0x75, 0x0C,                    // jne size
    0xB0, 0xFF,                    // mov al, 0FFh
    0xBB, 0x54, 0x41,              // mov bx, 4154h
    0xB9, 0x56, 0x49,              // mov cx, 4956h
    0xBA, 0x4B, 0x01,              // mov dx, 014Bh
    0xCF,                          // iret
    0x3C, 0x01,                    // size: cmp al, 1
    0x75, 0x04,                    // jne segment
    0xB8, 0x35, 0x00,              // mov ax, 0035h
    0xCF,                          // iret
    0x3C, 0x02,                    // segment: cmp al, 2
    0x75, 0x03,                    // jne chain
    0x8C, 0xC8,                    // mov ax, cs
    0xCF,                          // iret
    0x2E, 0xFF, 0x2E, 0x01, 0x00,  // chain: jmp far cs:[1]
    0x90, 0x90, 0x90, 0x90, 0x90,
};

constexpr std::array<dos::RoutineEntry, 1> kRoutines = {{{kHandlerOffset, MultiplexHandler}}};

void Dos(dos::Registers& r) { dos::interrupts().issue(0x21, r); }

void Exit(uint8_t code)
{
    dos::Registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    Dos(r);
}

// The installation check on number `n`: whether a marker of ours answers it, and
// whether anybody does.
bool Ask(uint8_t n, bool& taken)
{
    dos::Registers r;
    r.ax = static_cast<uint16_t>(n << 8);
    dos::interrupts().issue(0x2F, r);
    taken = r.al() == 0xFF;
    return taken && r.bx == kSignatureBx && r.cx == kSignatureCx && (r.dx & 0xFF) == kSignatureDl &&
           (r.dx >> 8) == kMarkerVersion;
}

}  // namespace

bool MultiplexHandler(dos::RealModeCall& call)
{
    dos::Registers& r = call.registers;
    const uint8_t* resident = dos::arena().atRealMode(dos::makeRealMode(call.codeSegment, 0), kResidentLength);
    if (r.ah() == resident[kNumberOffset]) {
        switch (r.al()) {
        case 0:
            r.setAl(0xFF);
            r.bx = kSignatureBx;
            r.cx = kSignatureCx;
            r.dx = static_cast<uint16_t>(kMarkerVersion << 8 | kSignatureDl);
            return true;
        case 1:
            r.ax = kResidentLength;
            return true;
        case 2:
            r.ax = call.codeSegment;
            return true;
        default:
            break;
        }
    }
    const uint8_t* previous = resident + kPreviousHandlerOffset;
    return call.jumpFar(dos::makeRealMode(dos::leWord(previous + 2), dos::leWord(previous)));
}

bool FindInstalledMarker()
{
    for (unsigned n = kFirstMultiplexNumber; n <= 0xFF; ++n) {
        bool taken = false;
        if (Ask(static_cast<uint8_t>(n), taken)) {
            Exit(0);
            return true;
        }
    }
    return false;
}

bool InstallMarker(uint16_t codeSegment)
{
    for (unsigned n = kFirstMultiplexNumber; n <= 0xFF; ++n) {
        bool taken = false;
        Ask(static_cast<uint8_t>(n), taken);
        if (taken)
            continue;
        uint8_t* resident = dos::arena().atRealMode(dos::makeRealMode(codeSegment, 0), kResidentLength);
        resident[kNumberOffset] = static_cast<uint8_t>(n);

        dos::Registers r;
        r.ax = 0x6200;
        Dos(r);
        const uint16_t psp = r.bx;
        r = {};
        r.ax = 0x4900;
        r.es = dos::leWord(dos::arena().atRealMode(dos::makeRealMode(psp, 0x2C), 2));
        Dos(r);

        r = {};
        r.ax = 0x352F;
        Dos(r);
        dos::putLeWord(resident + kPreviousHandlerOffset, r.bx);
        dos::putLeWord(resident + kPreviousHandlerOffset + 2, r.es);

        r = {};
        r.ax = 0x252F;
        r.ds = codeSegment;
        r.dx = kHandlerOffset;
        Dos(r);
        return true;
    }
    Exit(1);
    return false;
}

void HailmarkMain(const dos::ProgramStart& start)
{
    if (FindInstalledMarker() || !InstallMarker(start.codeSegment))
        return;
    dos::Registers r;
    r.ax = 0x3100;
    r.dx = kResidentParagraphs;
    Dos(r);
}

const dos::DosProgram& HailmarkProgram()
{
    static const dos::DosProgram program{"HAILMARK.EXE", kImage, kRoutines, HailmarkMain};
    return program;
}
