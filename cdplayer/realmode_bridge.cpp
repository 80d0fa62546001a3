// The call bridge: simulated real-mode interrupts through DPMI and the copies of the
// player's buffers below 1 MB around every extensions call.
#include <cstring>

#include "cdplayer/cdrom_layer.h"
#include "platform/dos/dpmi_memory.h"
#include "platform/dos/far_pointers.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/le_bytes.h"

// Number of conventional-memory blocks held for buffer copies. It must be 0 between calls, which
// MscdexCall checks on entry and exit; the register structure and the stack are not counted.
uint32_t MemRefCount = 0;

namespace {

constexpr uint32_t kStackSize = 2048;
// The last offset inside the stack: 2048 - 1 = 0x07FF.
constexpr uint16_t kStackTop = 0x07FF;
// No case in copyBuffers uses more than two.
constexpr unsigned kMaxCopies = 4;

// One buffer of a call copied into conventional memory: where its far address was (a
// segment:offset register pair, or a 4-byte field of an already copied block), what
// that address was, and the block that stands in for it.
struct CopyEntry {
    // An entry uses either the two register pointers or memoryField, never both; copyBack tells
    // them apart by memoryField being null or not.
    uint16_t* segmentField = nullptr;
    uint16_t* offsetField = nullptr;
    uint8_t* memoryField = nullptr;
    uint32_t previous = 0;
    uint8_t* caller = nullptr;
    uint32_t block = 0;   // GlobalDosAlloc's answer: segment high, selector low
    uint8_t* copy = nullptr;
    uint32_t length = 0;
};

struct CopyList {
    CopyEntry entries[kMaxCopies];
    unsigned count = 0;
};

// One list serves all calls, so a call must empty it before another begins.
CopyList copies;

uint8_t* callerBuffer(uint32_t farAddress)
{
    return static_cast<uint8_t*>(dos::farPointers().object(farAddress));
}

// Places `length` bytes of the buffer at `farAddress` below 1 MB; null when the buffer is
// unknown, the list is full or there is no room.
CopyEntry* copyDown(uint32_t farAddress, uint32_t length)
{
    uint8_t* caller = callerBuffer(farAddress);
    if (caller == nullptr || copies.count == kMaxCopies)
        return nullptr;
    // A length of 0 still takes a block of one byte, so there is a segment to pass on and a block
    // to free; the copy then moves nothing.
    const uint32_t bytes = length == 0 ? 1 : length;
    const uint32_t block = GlobalDosAlloc(bytes);
    if (block == 0)
        return nullptr;
    ++MemRefCount;
    // The entry counts from here on, before it knows where its address came from. copyRegisterPair
    // and copyField must fill that in before copyBack runs, because it writes through those
    // pointers.
    CopyEntry& e = copies.entries[copies.count++];
    e = CopyEntry{};
    e.previous = farAddress;
    e.caller = caller;
    e.block = block;
    // The program reaches the block through the selector in the low word; real-mode code reaches
    // the same bytes through the segment in the high word.
    e.copy = dos::hostPointer(static_cast<uint16_t>(block), 0, bytes);
    e.length = length;
    std::memcpy(e.copy, caller, length);
    return &e;
}

uint16_t blockSegment(const CopyEntry& e) { return static_cast<uint16_t>(e.block >> 16); }

// Replaces a far address held in two registers by that of its copy. An answer of 0x2A400117 puts
// 0x2A40 in the segment and 0 in the offset. The entry keeps pointers to both registers, so they
// must live until copyBack.
bool copyRegisterPair(uint16_t& segment, uint16_t& offset, uint32_t length)
{
    CopyEntry* e = copyDown(static_cast<uint32_t>(segment) << 16 | offset, length);
    if (e == nullptr)
        return false;
    e->segmentField = &segment;
    e->offsetField = &offset;
    segment = blockSegment(*e);
    offset = 0;
    return true;
}

// Does the same for a far address stored in memory, offset first and segment above it. `field`
// must lie in a copied block, so that the caller's own request never holds a real-mode address.
bool copyField(uint8_t* field, uint32_t length)
{
    CopyEntry* e = copyDown(dos::leDword(field), length);
    if (e == nullptr)
        return false;
    e->memoryField = field;
    dos::putLeDword(field, static_cast<uint32_t>(blockSegment(*e)) << 16);
    return true;
}

// Back to the caller's memory in reverse order, the far addresses as they were.
void copyBack(bool withData)
{
    // The order matters for a request with a buffer of its own. The buffer's entry comes off first
    // and puts the old address back into the copied request; only then is the request copied to
    // the caller and its block freed. The other way round the caller would receive the real-mode
    // address, and the restore would write into a freed block.
    while (copies.count > 0) {
        CopyEntry& e = copies.entries[--copies.count];
        // After a failed setup no interrupt has run, so only the addresses and blocks need
        // undoing.
        if (withData)
            std::memcpy(e.caller, e.copy, e.length);
        if (e.memoryField != nullptr)
            dos::putLeDword(e.memoryField, e.previous);
        else {
            *e.segmentField = static_cast<uint16_t>(e.previous >> 16);
            *e.offsetField = static_cast<uint16_t>(e.previous);
        }
        GlobalDosFree(static_cast<uint16_t>(e.block));
        --MemRefCount;
    }
}

// Bytes to copy for a request. The listed commands have fixed sizes, so command 3 takes 26
// whatever its length byte says; the others trust that byte.
uint32_t requestLength(uint8_t command, uint8_t lengthByte)
{
    switch (command) {
    case 3:
    case 12: return 26;
    case 128: return 27;
    case 132:
    case 133:
    case 136: return 22;
    default: return lengthByte;
    }
}

// Copies the request block and, for the commands that carry one, the buffer whose address lies at
// offset 14. If the second copy fails the first stays on the list, and MscdexCall undoes it.
bool copyRequest(CallRegisters& r, CallSegments& s)
{
    const uint8_t* request = callerBuffer(static_cast<uint32_t>(s.es) << 16 | r.bx);
    if (request == nullptr || !copyRegisterPair(s.es, r.bx, requestLength(request[2], request[0])))
        return false;
    // copyRegisterPair has just added the request, so it is the last entry.
    uint8_t* copied = copies.entries[copies.count - 1].copy;
    const uint8_t command = copied[2];
    if (command == 3 || command == 12)
        return copyField(copied + 14, dos::leWord(copied + 18));
    // Here the word at offset 18 counts sectors of 2048 bytes, not bytes: 3 means 6144.
    if (command == 128)
        return copyField(copied + 14, static_cast<uint32_t>(dos::leWord(copied + 18)) * 2048u);
    return true;
}

// Picks the buffers by the function number in the low byte of AX. True means the call can go
// ahead, also for functions that need no copy; false can leave a partly filled list behind.
bool copyBuffers(CallRegisters& r, CallSegments& s)
{
    switch (static_cast<uint8_t>(r.ax)) {
    case 0x00:
    case 0x0B:
    case 0x0C:
    case 0x0E: return true;
    case 0x01: return copyRegisterPair(s.es, r.bx, 130);
    case 0x02:
    case 0x03:
    case 0x04: return copyRegisterPair(s.es, r.bx, 38);
    case 0x05: return copyRegisterPair(s.es, r.bx, 2048);
    case 0x08:
    // DX holds the number of sectors, so 4 makes a copy of 8192 bytes.
    case 0x09: return copyRegisterPair(s.es, r.bx, static_cast<uint32_t>(r.dx) * 2048u);
    case 0x0D: return copyRegisterPair(s.es, r.bx, 26);
    case 0x0F: {
        const char* name = reinterpret_cast<const char*>(callerBuffer(static_cast<uint32_t>(s.es) << 16 | r.bx));
        // The terminator travels with the name so that the real-mode side finds its end.
        return name != nullptr && copyRegisterPair(s.es, r.bx, static_cast<uint32_t>(std::strlen(name)) + 1) &&
               copyRegisterPair(r.si, r.di, 255);
    }
    case 0x10: return copyRequest(r, s);
    default: return true;
    }
}

void fillStructure(uint8_t* p, const CallRegisters& in, const CallSegments& s, uint16_t stackSegment)
{
    std::memset(p, 0, dos::realmode::kStructureSize);
    dos::putLeDword(p + dos::realmode::kEdi, in.di);
    dos::putLeDword(p + dos::realmode::kEsi, in.si);
    dos::putLeDword(p + dos::realmode::kEbx, in.bx);
    dos::putLeDword(p + dos::realmode::kEdx, in.dx);
    dos::putLeDword(p + dos::realmode::kEcx, in.cx);
    dos::putLeDword(p + dos::realmode::kEax, in.ax);
    dos::putLeWord(p + dos::realmode::kEs, s.es);
    dos::putLeWord(p + dos::realmode::kDs, s.ds);
    // If there was no memory for a stack, SS:SP stays 0:0, which tells the DPMI host to supply a
    // stack of its own.
    dos::putLeWord(p + dos::realmode::kSp, stackSegment != 0 ? kStackTop : 0);
    dos::putLeWord(p + dos::realmode::kSs, stackSegment);
}

// Has the DPMI host run the interrupt in real mode, with the registers passed in a structure in
// conventional memory. It returns 0 when the interrupt ran, and -1 with `out` and `s` untouched
// when it did not.
int protectedModeInterrupt(uint8_t number, const CallRegisters& in, CallRegisters& out, CallSegments& s)
{
    const uint32_t structure = GlobalDosAlloc(dos::realmode::kStructureSize);
    if (structure == 0)
        return -1;
    const uint16_t selector = static_cast<uint16_t>(structure);
    uint8_t* p = dos::hostPointer(selector, 0, dos::realmode::kStructureSize);
    const uint32_t stack = GlobalDosAlloc(kStackSize);
    fillStructure(p, in, s, static_cast<uint16_t>(stack >> 16));

    dos::Registers version;
    version.ax = 0x0400;
    dos::interrupts().issue(0x31, version);
    // A 32-bit host takes the structure's offset in EDI; our registers are the low halves either way.
    dos::Registers call;
    // DPMI's simulated interrupt: the number in BL, no stack words to copy in CX, and the
    // structure at ES:DI.
    call.ax = 0x0300;
    call.bx = number;
    call.cx = 0;
    call.es = selector;
    call.di = 0;
    const bool answered = dos::interrupts().issue(0x31, call);
    if (stack != 0)
        GlobalDosFree(static_cast<uint16_t>(stack));
    int result = -1;
    // This carry is the host's and means that the interrupt was not simulated. The interrupt's own
    // carry is bit 0 of the flags word in the structure and goes to out.carry.
    if (answered && !call.carry()) {
        out.ax = dos::leWord(p + dos::realmode::kEax);
        out.bx = dos::leWord(p + dos::realmode::kEbx);
        out.cx = dos::leWord(p + dos::realmode::kEcx);
        out.dx = dos::leWord(p + dos::realmode::kEdx);
        out.si = dos::leWord(p + dos::realmode::kEsi);
        out.di = dos::leWord(p + dos::realmode::kEdi);
        out.carry = dos::leWord(p + dos::realmode::kFlags) & 1u;
        s.es = dos::leWord(p + dos::realmode::kEs);
        s.ds = dos::leWord(p + dos::realmode::kDs);
        result = 0;
    }
    // Freed last, because the results above are read from it.
    GlobalDosFree(selector);
    return result;
}

}  // namespace

uint32_t FarAddressOf(void* buffer) { return dos::farPointers().handleOf(buffer); }

// Loads ES:BX, where most MSCDEX calls expect their buffer: 0x12340010 becomes ES 0x1234 and BX
// 0x0010.
void SetFarAddress(CallRegisters& registers, CallSegments& segments, void* buffer)
{
    const uint32_t address = FarAddressOf(buffer);
    segments.es = static_cast<uint16_t>(address >> 16);
    registers.bx = static_cast<uint16_t>(address);
}

// The interrupt answers with AX 0 in protected mode; any other value, or carry, counts as real
// mode, where buffers need no copies.
int IsProtectedMode()
{
    dos::Registers r;
    r.ax = 0x1686;
    dos::interrupts().issue(0x2F, r);
    return r.ax == 0 && !r.carry() ? 1 : 0;
}

// Issues one of the three supported interrupts and refuses others with -1. `in` and `out` may be
// the same object, as in MscdexCall, because all of `in` is read before `out` is written.
int RealModeInterrupt(uint8_t number, const CallRegisters& in, CallRegisters& out, CallSegments& segments)
{
    if (number != 0x21 && number != 0x2F && number != 0x31)
        return -1;
    if (IsProtectedMode())
        return protectedModeInterrupt(number, in, out, segments);
    dos::Registers r;
    r.ax = in.ax;
    r.bx = in.bx;
    r.cx = in.cx;
    r.dx = in.dx;
    r.si = in.si;
    r.di = in.di;
    r.es = segments.es;
    r.ds = segments.ds;
    dos::interrupts().issue(number, r);
    out.ax = r.ax;
    out.bx = r.bx;
    out.cx = r.cx;
    out.dx = r.dx;
    out.si = r.si;
    out.di = r.di;
    out.carry = r.carry() ? 1 : 0;
    segments.es = r.es;
    segments.ds = r.ds;
    return 0;
}

// Runs one extensions call: buffers down, interrupt, buffers back. A result of 0 says only that
// the interrupt was issued; an error from the extensions themselves is in the returned carry and
// AX.
int MscdexCall(CallRegisters& registers, CallSegments& segments)
{
    if (MemRefCount != 0)
        ReportAssertion("MemRefCount == 0", "ioctlcd", 50);
    const bool protectedMode = IsProtectedMode() != 0;
    if (protectedMode && !copyBuffers(registers, segments)) {
        // Some buffers may already have been placed, so their blocks are freed and the caller's
        // addresses restored.
        copyBack(false);
        return -1;
    }
    const int result = RealModeInterrupt(0x2F, registers, registers, segments);
    if (protectedMode)
        copyBack(true);
    if (MemRefCount != 0)
        ReportAssertion("MemRefCount == 0", "ioctlcd", 78);
    return result;
}
