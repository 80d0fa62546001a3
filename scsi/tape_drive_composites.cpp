// The tape drive's composite operations: marks, block size, write protection, skips and the
// move to the end of the recorded data.
#include "scsi.h"

namespace {

constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kSenseBlankCheck = 0x08;
constexpr uint32_t kSkipBufferLength = 8192;
constexpr uint32_t kReadThroughLimit = 500;
constexpr uint32_t kMaxBlockAddress = 0x00FFFFFF;
// SPACE counts in 24-bit two's complement: a larger count would space backwards.
constexpr uint32_t kMaxSpaceCount = 0x007FFFFF;
constexpr uint8_t kSpaceBlocks = 0;
constexpr uint8_t kSpaceFilemarks = 1;
constexpr uint8_t kSpaceSetmarks = 4;

uint8_t senseKey(const ScsiSenseData& sense)
{
    return sense.getByte(2) & 0x0F;
}

}  // namespace

uint16_t TapeDrive::tapeWriteMarks(uint32_t count, uint8_t control)
{
    // With the immediate bit the drive answers before the marks are on tape, and an error in
    // writing them shows up at a later command. ANSI version 1 drives and those marked
    // eTapeNoImmediate do not get it.
    const bool immediate = (driveMask & eTapeNoImmediate) == 0 && getAnsiVersion() != 1;
    // tapeSkipMarks tests the same mask bit, so it looks for the kind of mark written here.
    const bool setmarks = (driveMask & eTapeNoSetmarks) == 0;
    ScsiWriteFilemarksCdb cdb(getScsiLun(), control);
    cdb.setImmediateBit(immediate ? 1 : 0);
    cdb.setSetmarkBit(setmarks ? 1 : 0);
    cdb.setCount(count);
    return scsiWriteFilemarks(cdb, *senseData);
}

uint16_t TapeDrive::tapeSetBlockSize(uint32_t size)
{
    ScsiData data(12, eConventionalMemory);
    data.setByte(3, 8);
    const uint16_t sensed = tapeModeSense(data, 0, 0, 0);
    if (sensed != eScsiSuccess)
        return sensed;
    // The sensed block is sent back with its reserved and default fields cleared: density 0 asks
    // for the default, block count 0 for the rest of the tape. Byte 2 goes back as sensed. A size
    // of 512 puts 2 in byte 10 and 0 in byte 11.
    for (uint32_t offset : {0u, 1u, 4u, 5u, 6u, 7u, 9u})
        data.setByte(offset, 0);
    data.setByte(10, static_cast<uint8_t>(size >> 8));
    data.setByte(11, static_cast<uint8_t>(size));
    const uint16_t result = tapeModeSelect(data, getAnsiVersion() == 2 ? 1 : 0, 0);
    blockSize = size;
    return result;
}

// flag is 0x80, not 1, for a protected tape. It is 0 on failure too, so the result must be checked
// first.
uint16_t TapeDrive::tapeWriteProtected(uint16_t& flag)
{
    flag = 0;
    const uint16_t ready = testUnitReadyUntilReady();
    if (ready != eScsiSuccess)
        return ready;
    ScsiData data(12, eConventionalMemory);
    const uint16_t result = tapeModeSense(data, 0, 0, 0);
    if (result == eScsiSuccess)
        flag = data.getByte(2) & 0x80;
    return result;
}

uint16_t TapeDrive::tapeSkip(uint32_t count, uint32_t& skipped, SkipType type)
{
    skipped = 0;
    if (type != eSkipBlocks)
        return tapeSkipMarks(count, skipped);
    if (count == 0)
        return 0;
    return tapeSkipBlocks(count, skipped);
}

// skipped is all or nothing: a failure gives 0 even if the tape passed some marks. A count over
// the limit fails before any command is sent.
uint16_t TapeDrive::tapeSkipMarks(uint32_t count, uint32_t& skipped)
{
    const uint8_t code = (driveMask & eTapeNoSetmarks) ? kSpaceFilemarks : kSpaceSetmarks;
    if (count <= kMaxSpaceCount && tapeSpace(static_cast<int32_t>(count), code) == eScsiSuccess) {
        skipped = count;
        return 0;
    }
    skipped = 0;
    return eSkipMarkFailed;
}

// Adds to skipped what was passed before the stop, then names the reason. The residue is the
// four-byte sense field from byte 3: 16 requested with 6 left adds 10. No other command may come
// between the failure and this call.
uint16_t TapeDrive::classifySkipFailure(uint32_t requested, uint32_t& skipped, bool positioning) const
{
    const uint8_t flags = senseData->getByte(2);
    const uint8_t key = flags & 0x0F;
    const bool filemark = flags & 0x80;
    const bool endOfMedium = flags & 0x40;
    const uint32_t residue = senseData->getDwordM(3);
    // A residue beyond the request passed nothing.
    if (residue <= requested)
        skipped += requested - residue;
    // Spacing takes a medium error, key 3, as the end of data, where a read reports an error. A
    // read in turn accepts a filemark under key 1, recovered error. At end of medium neither
    // reports end of data.
    if (positioning) {
        if (key == 0 && filemark)
            return eSkipFilemark;
        if ((key == 3 || key == kSenseBlankCheck) && !endOfMedium)
            return eSkipEndOfData;
        return eSkipError;
    }
    if ((key == 0 || key == 1) && filemark)
        return eSkipFilemark;
    if (key == kSenseBlankCheck && !endOfMedium)
        return eSkipEndOfData;
    return eSkipError;
}

uint16_t TapeDrive::tapeSkipBlocks(uint32_t count, uint32_t& skipped)
{
    // Without a block length nothing can be counted. A short skip reads through the buffer,
    // which must hold a block; a long one positions and needs none.
    if (blockSize == 0)
        return eSkipError;
    if (count >= kReadThroughLimit)
        return positioningSkip(count, skipped);
    if (blockSize > kSkipBufferLength)
        return eSkipError;
    ScsiData buffer(kSkipBufferLength, eConventionalMemory);
    if (buffer.getDataPointer() != nullptr)
        return readThroughSkip(count, skipped, buffer);
    return positioningSkip(count, skipped);
}

uint16_t TapeDrive::readFixed(ScsiData& buffer, uint32_t blocks)
{
    // Shares the buffer's memory but is exactly as long as the blocks asked for, so fillRead sets
    // lastBlockCount to that number. The product must not exceed the buffer.
    ScsiData part(blocks * blockSize, buffer.getRealModeAddress(), eConventionalMemory);
    return tapeRead(part, 1, 0);
}

uint16_t TapeDrive::readThroughSkip(uint32_t count, uint32_t& skipped, ScsiData& buffer)
{
    // With 512-byte blocks this is 16: a skip of 40 reads 16 and 16 in the loop and 8 after it.
    // The strict test in the loop leaves at least one block for the last read.
    const uint32_t perRead = kSkipBufferLength / blockSize;
    uint32_t remaining = count;
    uint16_t result = 0;
    skipped = 0;
    while (remaining > perRead && result == 0) {
        const uint16_t read = readFixed(buffer, perRead);
        const bool short_ = read != eScsiSuccess || lastBlockCount - senseData->getDwordM(3) < perRead;
        if (short_ && senseData->getTargetStatus() == kCheckCondition)
            result = classifySkipFailure(perRead, skipped, false);
        remaining -= perRead;
        if (result == 0)
            skipped += perRead;
    }
    if (result != 0)
        return result;
    const uint16_t read = readFixed(buffer, remaining);
    if (read == eScsiSuccess && lastBlockCount - senseData->getDwordM(3) == remaining)
        skipped += remaining;
    else if (senseData->getTargetStatus() == kCheckCondition)
        result = classifySkipFailure(remaining, skipped, false);
    return result;
}

// Adds to skipped, which must be 0 on entry, as tapeSkip makes it. Drives without SEEK BLOCK get a
// single SPACE; for the others the target is computed as a physical address.
uint16_t TapeDrive::positioningSkip(uint32_t count, uint32_t& skipped)
{
    if (driveMask & eTapeNoSeekBlock) {
        if (count > kMaxSpaceCount)
            return eSkipError;
        if (tapeSpace(static_cast<int32_t>(count), kSpaceBlocks) == eScsiSuccess) {
            skipped = count;
            return 0;
        }
        if (senseData->getTargetStatus() == kCheckCondition)
            return classifySkipFailure(count, skipped, true);
        return eSkipError;
    }
    const uint8_t immediate = (driveMask & eTapeNoImmediate) ? 0 : 1;
    uint32_t start = 0;
    // Every seek counts from an address the drive gave.
    if (tapeRequestBlockAddress(start) != eScsiSuccess)
        return eSkipError;
    uint64_t address = start;
    uint64_t seekCount = count;
    uint32_t logical = count;
    uint32_t extra = 0;
    if (blockSize != physicalBlockSize) {
        // Spacing one logical block shows where the tape stands inside a physical block: an
        // unchanged address means the middle, a changed one the start of the next.
        if (tapeSpace(1, kSpaceBlocks) != eScsiSuccess) {
            if (senseData->getTargetStatus() == kCheckCondition)
                return classifySkipFailure(1, skipped, true);
            return eSkipError;
        }
        skipped += 1;
        uint32_t reached = 0;
        if (tapeRequestBlockAddress(reached) != eScsiSuccess)
            return eSkipError;
        logical = count - 1;
        // Widened to 64 bits because the byte count can pass 32. The cases below take two logical
        // blocks per physical one. From the middle of block 100, 5 more of 512 bytes give 2560 /
        // 1024 = 2, raised to 3: seek to 103. With 4 more the seek goes to 102 and one block is
        // left to space.
        seekCount = uint64_t{blockSize} * logical / physicalBlockSize;
        if (logical % 2 == 0)
            extra = start == reached ? 1 : 0;
        else if (start != reached)
            extra = 1;
        else
            seekCount += 1;
        address = reached;
    }
    // Each frame end crossed adds its correction blocks to the address. In framed mode, 20 data
    // blocks from address 10 cross 20 / 14 = 1 and (6 + 10) / 14 = 1 ends, so the target is 10 +
    // 20 + 4 = 34.
    const uint64_t inFrame = address % frameBlocks;
    const uint64_t frames = seekCount / frameDataBlocks + (seekCount % frameDataBlocks + inFrame) / frameDataBlocks;
    const uint64_t target = address + seekCount + uint64_t{frameEccBlocks} * frames;
    // SEEK BLOCK carries 24 bits: a farther target is not one the drive can reach.
    if (target > kMaxBlockAddress || tapeSeekBlock(static_cast<uint32_t>(target), immediate) != eScsiSuccess)
        return eSkipSeekFailed;
    // With one block more to space the seek stopped a block short of the logical count.
    skipped += logical - extra;
    if (extra == 0)
        return 0;
    if (tapeSpace(static_cast<int32_t>(extra), kSpaceBlocks) == eScsiSuccess) {
        skipped += extra;
        return 0;
    }
    if (senseData->getTargetStatus() == kCheckCondition)
        return classifySkipFailure(extra, skipped, true);
    return eSkipError;
}

// Skips a mark and reads one block, over and over, until something fails. Returns 1 when the read
// meets blank tape, 0 when it fails otherwise, or the code of a failed skip. A skip stopped by
// blank tape does not return: the next read settles the result.
uint16_t TapeDrive::tapeEndOfData()
{
    ScsiData block(blockSize, eConventionalMemory);
    uint32_t skipped = 0;
    tapeSkip(1, skipped, eSkipMarks);
    while (true) {
        if (tapeRead(block, 1, 0) != eScsiSuccess)
            return senseData->getTargetStatus() == kCheckCondition && senseKey(*senseData) == kSenseBlankCheck ? 1
                                                                                                                : 0;
        const uint16_t skip = tapeSkip(1, skipped, eSkipMarks);
        // A mark written here would cut off what follows: a failed skip leaves the tape as it is.
        if (skip != 0 && senseKey(*senseData) != kSenseBlankCheck)
            return skip;
    }
}
