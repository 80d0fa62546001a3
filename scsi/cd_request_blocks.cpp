/*
 * Lays out CD-ROM driver requests in conventional memory: a 13-byte header, then the parameters.
 * CdromIoBlock also appends a control block to the same memory and points the transfer address at
 * it, so request and control data travel together. Its accessors count from the control block, and
 * those of CdromIoctlTavikBlock from the data area, while read, seek and play requests use offsets
 * from the start of the request.
 */
#include "cdioctl.h"

#include <limits>

namespace {

constexpr uint32_t kHeaderLength = 13;
// Parameter bytes between the common header and the control block, so that the control block
// starts exactly at kControlBlock.
constexpr uint32_t kIoctlHeaderLength = CdromIoBlock::kControlBlock - kHeaderLength;

// An offset relative to `base`; one that would wrap lands past every buffer and reads 0.
uint32_t shifted(uint32_t base, uint32_t offset)
{
    // The test subtracts so that it cannot wrap itself. With base 26, offset 0xFFFFFFF0 would add
    // up to 10 and land inside the header.
    return offset > std::numeric_limits<uint32_t>::max() - base ? std::numeric_limits<uint32_t>::max()
                                                                : base + offset;
}

}  // namespace

CdromIoctlBlock::CdromIoctlBlock(uint8_t commandCode, uint32_t parameterLength)
    : ScsiData(kHeaderLength + parameterLength, eConventionalMemory)
{
    // Total length including any control block, cut to 8 bits. The ScsiData call counts from the
    // start of the request.
    ScsiData::setByte(0, static_cast<uint8_t>(getLength()));
    ScsiData::setByte(2, commandCode);
}

uint8_t CdromIoctlBlock::getCommandCode() const { return ScsiData::getByte(2); }

void CdromIoctlBlock::setCommandCode(uint8_t code) { ScsiData::setByte(2, code); }

CdromIoBlock::CdromIoBlock(uint8_t requestCommand, uint8_t controlCode, uint32_t controlBlockLength)
    : CdromIoctlBlock(requestCommand, kIoctlHeaderLength + controlBlockLength)
{
    // A block without conventional memory gets no transfer address, so it is never sent.
    uint32_t self = getRealModeAddress();
    setDwordI(14, self == 0 ? 0 : self + kControlBlock);
    setWordI(18, static_cast<uint16_t>(controlBlockLength));
    ScsiData::setByte(kControlBlock, controlCode);
}

uint8_t CdromIoBlock::getByte(uint32_t offset) const { return ScsiData::getByte(shifted(kControlBlock, offset)); }

void CdromIoBlock::setByte(uint32_t offset, uint8_t value) { ScsiData::setByte(shifted(kControlBlock, offset), value); }

// Here the command code is the control block's first byte, not the request's command in byte 2,
// which CdromIoctlBlock's own version reads.
uint8_t CdromIoBlock::getCommandCode() const { return ScsiData::getByte(kControlBlock); }

void CdromIoBlock::setCommandCode(uint8_t code) { ScsiData::setByte(kControlBlock, code); }

uint16_t CdromIoBlock::getWord(uint32_t offset) const { return getWordI(shifted(kControlBlock, offset)); }

uint32_t CdromIoBlock::getDword(uint32_t offset) const { return getDwordI(shifted(kControlBlock, offset)); }

void CdromIoBlock::setWord(uint32_t offset, uint16_t value) { setWordI(shifted(kControlBlock, offset), value); }

void CdromIoBlock::setDword(uint32_t offset, uint32_t value) { setDwordI(shifted(kControlBlock, offset), value); }

// Offset 0 is the first byte of the data area, so derived blocks need not know what precedes it.
uint8_t CdromIoctlTavikBlock::getByte(uint32_t offset) const { return ScsiData::getByte(shifted(kData, offset)); }

void CdromIoctlTavikBlock::setByte(uint32_t offset, uint8_t value) { ScsiData::setByte(shifted(kData, offset), value); }

uint16_t CdromIoctlTavikBlock::getWord(uint32_t offset) const { return getWordI(shifted(kData, offset)); }

uint32_t CdromIoctlTavikBlock::getDword(uint32_t offset) const { return getDwordI(shifted(kData, offset)); }

void CdromIoctlTavikBlock::setWord(uint32_t offset, uint16_t value) { setWordI(shifted(kData, offset), value); }

void CdromIoctlTavikBlock::setDword(uint32_t offset, uint32_t value) { setDwordI(shifted(kData, offset), value); }

CdromIoctlBlockReadLong::CdromIoctlBlockReadLong(const HsgAddress& start, uint16_t sectors, const ScsiData& buffer,
                                                 uint8_t readMode, uint8_t interleaveSize, uint8_t interleaveSkip)
    : CdromIoctlBlock(eCdromReadLong, 14)
{
    setByte(13, 0);
    // Only the address is stored, so the buffer must stay alive until the request has finished.
    setDwordI(14, buffer.getRealModeAddress());
    setWordI(18, sectors);
    setDwordI(20, start);
    setByte(24, readMode);
    setByte(25, interleaveSize);
    setByte(26, interleaveSkip);
}

CdromIoctlBlockSeek::CdromIoctlBlockSeek(const HsgAddress& position) : CdromIoctlBlock(eCdromSeek, 11)
{
    // Byte 13 tells how the position is written: 0 for a sector number, 1 for a packed time. It
    // must match the type stored at offset 20.
    setByte(13, 0);
    setDwordI(20, position);
}

CdromIoctlBlockSeek::CdromIoctlBlockSeek(const RedBookAddress& position) : CdromIoctlBlock(eCdromSeek, 11)
{
    setByte(13, 1);
    setDwordI(20, position);
}

CdromIoctlBlockPlayAudio::CdromIoctlBlockPlayAudio(const HsgAddress& start, uint32_t sectors)
    : CdromIoctlBlock(eCdromPlayAudio, 11)
{
    setByte(13, 0);
    // Play takes its start at 14 and a 32-bit sector count at 18, whereas read and seek keep the
    // position at 20.
    setDwordI(14, start);
    setDwordI(18, sectors);
}
