// The direct-access commands of SCSI-2 that a disk answers beyond reading, writing and its
// capacity and the commands every target shares: the 12-byte transfers, SEEK, VERIFY, the
// mode pages, START STOP UNIT and medium removal.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/scsibus/big_endian.h"
#include "platform/scsibus/disk_target.h"

namespace scsibus {

namespace {

namespace disk_opcode {
constexpr uint8_t kSeek6 = 0x0B;
constexpr uint8_t kModeSelect6 = 0x15;
constexpr uint8_t kModeSense6 = 0x1A;
constexpr uint8_t kStartStopUnit = 0x1B;
constexpr uint8_t kPreventAllowRemoval = 0x1E;
constexpr uint8_t kSeek10 = 0x2B;
constexpr uint8_t kWriteAndVerify10 = 0x2E;
constexpr uint8_t kVerify10 = 0x2F;
constexpr uint8_t kModeSelect10 = 0x55;
constexpr uint8_t kModeSense10 = 0x5A;
constexpr uint8_t kRead12 = 0xA8;
constexpr uint8_t kWrite12 = 0xAA;
}  // namespace disk_opcode

constexpr uint8_t kMiscompareKey = 0xE;
constexpr Sense kParameterListLengthError{sense_key::kIllegalRequest, 0x1A, 0x00};
constexpr Sense kInitializingCommandRequired{sense_key::kNotReady, 0x04, 0x02};
constexpr Sense kMiscompare{kMiscompareKey, 0x1D, 0x00};

constexpr uint8_t kAllPages = 0x3F;
constexpr uint8_t kPageSavable = 0x80;

// Page code, then the values a disk starts with and the mask of what MODE SELECT may change.
struct ModePageTable {
    // A page's position in this table is also its index in state_.current and state_.saved.
    uint8_t code;
    ModePage defaults;
    ModePage changeable;
};

constexpr std::array<ModePageTable, kDiskModePageCount> kModePages = {{
    // Read-write error recovery: read retry count (byte 3) and write retry count (byte 8).
    {0x01, {0x01, 0x0A, 0x00, 0x01, 0, 0, 0, 0, 0x01, 0, 0, 0}, {0x01, 0x0A, 0x00, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0}},
    // Caching: write cache enable (bit 2) and read cache disable (bit 0) of byte 2.
    {0x08, {0x08, 0x0A, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x08, 0x0A, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
}};

// -1 means a page the disk does not have; kAllPages gives -1 too, so modeSense tests for it
// separately.
int modePageIndex(uint8_t code)
{
    for (size_t i = 0; i < kModePages.size(); ++i)
        if (kModePages[i].code == code)
            return static_cast<int>(i);
    return -1;
}

// True means the request has already been failed, so callers return at once without transferring
// anything.
bool relativeAddressing(Request& request)
{
    if ((request.cdbByte(1) & 0x01) == 0)
        return false;
    // Relative addresses belong to linked commands, which the bus never carries.
    request.checkCondition(kInvalidFieldInCdb);
    return true;
}

}  // namespace

void DiskTarget::addScsi2Commands()
{
    // Both copies must hold valid pages before the first command, since modeSense sends them and
    // modeSelect compares against the current ones.
    for (size_t i = 0; i < kModePages.size(); ++i)
        state_.current[i] = state_.saved[i] = kModePages[i].defaults;
    handle(disk_opcode::kRead12, &DiskTarget::read12);
    handle(disk_opcode::kWrite12, &DiskTarget::write12);
    handle(disk_opcode::kSeek6, &DiskTarget::seek6);
    handle(disk_opcode::kSeek10, &DiskTarget::seek10);
    handle(disk_opcode::kVerify10, &DiskTarget::verify10);
    handle(disk_opcode::kWriteAndVerify10, &DiskTarget::writeAndVerify10);
    handle(disk_opcode::kModeSense6, &DiskTarget::modeSense6);
    handle(disk_opcode::kModeSense10, &DiskTarget::modeSense10);
    handle(disk_opcode::kModeSelect6, &DiskTarget::modeSelect6);
    handle(disk_opcode::kModeSelect10, &DiskTarget::modeSelect10);
    handle(disk_opcode::kStartStopUnit, &DiskTarget::startStopUnit);
    handle(disk_opcode::kPreventAllowRemoval, &DiskTarget::preventAllowRemoval);
}

bool DiskTarget::spinning(Sense& why) const
{
    // An eject clears both flags, so the missing medium is tested first; otherwise an empty drive
    // would be reported as merely stopped.
    if (!state_.loaded) {
        why = kMediumNotPresent;
        return false;
    }
    if (!state_.started) {
        why = kInitializingCommandRequired;
        return false;
    }
    return true;
}

void DiskTarget::read12(Request& request)
{
    if (!relativeAddressing(request))
        read(request, request.cdbDword(2), request.cdbDword(6));
}

void DiskTarget::write12(Request& request)
{
    if (!relativeAddressing(request))
        write(request, request.cdbDword(2), request.cdbDword(6));
}

void DiskTarget::seek6(Request& request)
{
    // No position is kept: a seek only checks that its one block exists. The address is 21 bits,
    // so 01h in byte 1 with 0002h behind it is block 65538.
    if (requireReady(request))
        inRange(request, static_cast<uint32_t>(request.cdbByte(1) & 0x1F) << 16 | request.cdbWord(2), 1);
}

void DiskTarget::seek10(Request& request)
{
    if (requireReady(request))
        inRange(request, request.cdbDword(2), 1);
}

void DiskTarget::verify10(Request& request)
{
    const uint32_t block = request.cdbDword(2);
    const uint32_t count = request.cdbWord(7);
    // Each test answers the request itself when it fails, so their order decides which error is
    // reported. A count of zero succeeds without a transfer.
    if (relativeAddressing(request) || !requireReady(request) || !inRange(request, block, count) || count == 0)
        return;
    if ((request.cdbByte(1) & 0x02) == 0)
        return;  // the medium verifies without error
    const uint8_t* sent = request.dataOut(count * blockSize_);
    if (!sent)
        return;
    std::vector<uint8_t> stored(blockSize_);
    for (uint32_t i = 0; i < count; ++i) {
        // Widened before the multiplication: block 8388608 of 512 bytes lies at 4294967296, which
        // 32 bits would turn into 0.
        const uint64_t offset = static_cast<uint64_t>(block + i) * blockSize_;
        // A block that cannot be read counts as a mismatch. The first such block ends the check
        // and is named in the sense data.
        if (!image_.read(offset, stored.data(), blockSize_) ||
            std::memcmp(stored.data(), sent + static_cast<size_t>(i) * blockSize_, blockSize_) != 0) {
            Sense s = kMiscompare;
            s.informationValid = true;
            s.information = block + i;
            request.checkCondition(s);
            return;
        }
    }
}

void DiskTarget::writeAndVerify10(Request& request)
{
    // A write is durable before it returns, so what was written reads back as sent.
    if (!relativeAddressing(request))
        write(request, request.cdbDword(2), request.cdbWord(7));
}

void DiskTarget::modeSense6(Request& request)
{
    modeSense(request, false, request.cdbByte(4));
}

void DiskTarget::modeSense10(Request& request)
{
    modeSense(request, true, request.cdbWord(7));
}

void DiskTarget::modeSense(Request& request, bool tenByte, uint32_t allocation)
{
    const uint8_t pageControl = request.cdbByte(2) >> 6;
    const uint8_t pageCode = request.cdbByte(2) & 0x3F;
    const bool blockDescriptor = (request.cdbByte(1) & 0x08) == 0;
    const int only = modePageIndex(pageCode);
    if (pageCode != kAllPages && only < 0) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    const uint32_t header = tenByte ? 8 : 4;
    std::vector<uint8_t> data(header);
    data[tenByte ? 3 : 2] = image_.readOnly() ? 0x80 : 0x00;  // write protected
    if (blockDescriptor) {
        data[tenByte ? 7 : 3] = 8;
        uint8_t descriptor[8] = {};
        // The field has three bytes, so a larger disk reports FFFFFFh instead of the low bits of
        // its size.
        putBigEndian(descriptor + 1, static_cast<uint32_t>(std::min<uint64_t>(blocks_, 0xFFFFFF)), 3);
        putBigEndian(descriptor + 5, blockSize_, 3);
        data.insert(data.end(), descriptor, descriptor + 8);
    }
    for (size_t i = 0; i < kModePages.size(); ++i) {
        if (only >= 0 && static_cast<size_t>(only) != i)
            continue;
        // 0 asks for the current values, 1 for the mask of changeable bits, 2 for the defaults, 3
        // for the saved ones.
        ModePage page = pageControl == 1   ? kModePages[i].changeable
                        : pageControl == 2 ? kModePages[i].defaults
                        : pageControl == 3 ? state_.saved[i]
                                           : state_.current[i];
        // The savable flag exists only in the reply; the stored pages keep the bare code.
        page[0] = static_cast<uint8_t>(kModePages[i].code | kPageSavable);
        data.insert(data.end(), page.begin(), page.end());
    }
    // The length leaves out its own field: both pages with a descriptor make 4 + 8 + 24 = 36
    // bytes, sent as 35, or 40 in the 10-byte form, sent as 38. It is set before the cut to the
    // allocation, so it tells the full size.
    if (tenByte)
        putBigEndian(data.data(), static_cast<uint32_t>(data.size() - 2), 2);
    else
        data[0] = static_cast<uint8_t>(data.size() - 1);
    request.sendData(data.data(), std::min<uint32_t>(allocation, static_cast<uint32_t>(data.size())));
}

void DiskTarget::modeSelect6(Request& request)
{
    modeSelect(request, false, request.cdbByte(4));
}

void DiskTarget::modeSelect10(Request& request)
{
    modeSelect(request, true, request.cdbWord(7));
}

void DiskTarget::modeSelect(Request& request, bool tenByte, uint32_t length)
{
    const bool savePages = (request.cdbByte(1) & 0x01) != 0;
    // An empty list is legal and changes nothing.
    if (length == 0)
        return;
    const uint32_t header = tenByte ? 8 : 4;
    if (length < header) {
        request.checkCondition(kParameterListLengthError);
        return;
    }
    const uint8_t* list = request.dataOut(length);
    if (!list)
        return;
    const uint32_t descriptorLength = tenByte ? getBigEndian(list + 6, 2) : list[3];
    // At most one descriptor is accepted, and it must repeat the present block size; its block
    // count is ignored. The length test stands before the read of the descriptor, so that read
    // stays inside the list.
    if ((descriptorLength != 0 && descriptorLength != 8) || header + descriptorLength > length ||
        (descriptorLength == 8 && getBigEndian(list + header + 5, 3) != blockSize_)) {
        request.checkCondition(kInvalidFieldInParameterList);
        return;
    }
    // Checked whole before anything changes, so a rejected list leaves every page as it was.
    DiskModePages pages = state_.current;
    for (uint32_t at = header + descriptorLength; at < length;) {
        // Drops the upper bits, so a page sent back as MODE SENSE gave it, savable flag included,
        // is found.
        const int index = modePageIndex(list[at] & 0x3F);
        // The page must fit whole before its length byte is read; a cut-off page at the end
        // rejects the list.
        if (index < 0 || at + kModePageLength > length || list[at + 1] != kModePageLength - 2) {
            request.checkCondition(kInvalidFieldInParameterList);
            return;
        }
        const ModePage& mask = kModePages[index].changeable;
        ModePage& page = pages[index];
        for (uint32_t b = 2; b < kModePageLength; ++b) {
            // The exclusive or marks the bits that differ, and one outside the mask rejects the
            // list. For caching byte 2, with mask 05h and present value 00h, 04h passes and 02h
            // does not.
            if ((list[at + b] ^ page[b]) & ~mask[b]) {
                request.checkCondition(kInvalidFieldInParameterList);
                return;
            }
            page[b] = list[at + b];
        }
        at += kModePageLength;
    }
    state_.current = pages;
    // The whole current set is saved, including pages this list did not mention.
    if (savePages)
        state_.saved = pages;
}

void DiskTarget::startStopUnit(Request& request)
{
    const bool loadEject = (request.cdbByte(4) & 0x02) != 0;
    const bool start = (request.cdbByte(4) & 0x01) != 0;
    // On a fixed disk the load/eject bit is ignored and only the start bit counts. A prevented
    // eject returns before either flag changes, so the unit stays as it was.
    if (loadEject && profile().removable) {
        if (!start && state_.removalPrevented) {
            request.checkCondition(kRemovalPrevented);
            return;
        }
        state_.loaded = start;
    }
    // An eject also stops the unit and a load also starts it, since both flags follow the start
    // bit; a plain stop is allowed even when removal is prevented.
    state_.started = start;
}

void DiskTarget::preventAllowRemoval(Request& request)
{
    state_.removalPrevented = (request.cdbByte(4) & 0x01) != 0;
}

}  // namespace scsibus
