// Commands that the device operations only pass on, laid out as SCSI-2 defines them.
#include "cdb_layout.h"

namespace {

// The common shape of the 10-byte block commands: a 32-bit block address in bytes 2-5 and a
// 16-bit count (blocks or bytes) in bytes 7-8.
void layOutBlockRange(ScsiCdb& cdb, uint32_t blockAddress, uint16_t count)
{
    // Bytes 1, 6 and 9 are not written here, so constructors can put flags, a track number and the
    // control byte there before or after this call.
    cdb.setDwordM(2, blockAddress);
    cdb.setWordM(7, count);
}

constexpr uint8_t kRelativeAddressing = 0x01;

}  // namespace

ScsiRequestSenseCdb::ScsiRequestSenseCdb(uint8_t lun, uint8_t allocationLength, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x03, lun, control);
    // The length has a single byte, so no more than 255 bytes of sense data can be asked for.
    setByte(4, allocationLength);
}

ScsiLockUnlockCacheCdb::ScsiLockUnlockCacheCdb(uint8_t lun, uint8_t lock, uint32_t blockAddress,
                                               uint16_t numberOfBlocks, uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x36, lun, control);
    // Lock is bit 1 and relative addressing bit 0 of byte 1. Several commands below reuse bit 1
    // for a flag of their own, so its meaning depends on the opcode.
    setBitState(lock, 1, 0x02);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    layOutBlockRange(*this, blockAddress, numberOfBlocks);
}

ScsiPrefetchCdb::ScsiPrefetchCdb(uint8_t lun, uint32_t blockAddress, uint16_t transferLength, uint8_t immediate,
                                 uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    // Opcode 0x34 in a 10-byte block is also what ScsiReadPositionCdb builds. The bytes alone do
    // not tell the two apart; the type of device that receives them does.
    layOutCdb(*this, 0x34, lun, control);
    setBitState(immediate, 1, 0x02);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    layOutBlockRange(*this, blockAddress, transferLength);
}

ScsiReadCapacityCdb::ScsiReadCapacityCdb(uint8_t lun, uint32_t blockAddress, uint8_t partialMediumIndicator,
                                         uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x25, lun, control);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    // The address is written directly and not through layOutBlockRange, because this command has
    // no count and its byte 8 carries the partial medium flag.
    setDwordM(2, blockAddress);
    setBitState(partialMediumIndicator, 8, 0x01);
}

ScsiReadLongCdb::ScsiReadLongCdb(uint8_t lun, uint32_t blockAddress, uint16_t byteTransferLength, uint8_t correct,
                                 uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x3E, lun, control);
    setBitState(correct, 1, 0x02);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    // The count is a number of bytes here, not of blocks as in ScsiLockUnlockCacheCdb, although it
    // occupies the same bytes 7 and 8.
    layOutBlockRange(*this, blockAddress, byteTransferLength);
}

ScsiRezeroUnitCdb::ScsiRezeroUnitCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    // ScsiRewindCdb builds the same opcode and length, so this block must go to a device that
    // takes 0x01 as REZERO UNIT.
    layOutCdb(*this, 0x01, lun, control);
}

ScsiSearchDataCdb::ScsiSearchDataCdb(uint8_t condition, uint8_t lun, uint32_t blockAddress, uint16_t numberOfBlocks,
                                     uint8_t invert, uint8_t spannedData, uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    // Conditions 0, 1 and 2 select opcodes 0x30, 0x31 and 0x32. The bound matters because 3 would
    // give 0x33, the opcode of ScsiSetLimitsCdb; anything above 2 leaves opcode 0 in the block.
    layOutCdb(*this, condition <= 2 ? static_cast<uint8_t>(0x30 + condition) : 0, lun, control);
    setBitState(invert, 1, 0x10);
    setBitState(spannedData, 1, 0x02);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    layOutBlockRange(*this, blockAddress, numberOfBlocks);
}

ScsiSetLimitsCdb::ScsiSetLimitsCdb(uint8_t lun, uint32_t blockAddress, uint16_t numberOfBlocks, uint8_t readInhibit,
                                   uint8_t writeInhibit, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x33, lun, control);
    // The two inhibit flags are independent bits, so a range can be closed to reading, to writing,
    // to both or to neither.
    setBitState(readInhibit, 1, 0x02);
    setBitState(writeInhibit, 1, 0x01);
    layOutBlockRange(*this, blockAddress, numberOfBlocks);
}

ScsiStartStopUnitCdb::ScsiStartStopUnitCdb(uint8_t lun, uint8_t immediate, uint8_t loadEject, uint8_t start,
                                           uint8_t control)
    : ScsiCdb(6)
{
    layOutCdb(*this, 0x1B, lun, control);
    // The immediate flag sits in byte 1, while the two flags that choose the action share byte 4.
    // ScsiLoadUnloadCdb uses the same opcode with one more bit in byte 4.
    setBitState(immediate, 1, 0x01);
    setBitState(loadEject, 4, 0x02);
    setBitState(start, 4, 0x01);
}

ScsiSynchronizeCacheCdb::ScsiSynchronizeCacheCdb(uint8_t lun, uint32_t blockAddress, uint16_t numberOfBlocks,
                                                 uint8_t immediate, uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x35, lun, control);
    setBitState(immediate, 1, 0x02);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    layOutBlockRange(*this, blockAddress, numberOfBlocks);
}

ScsiVerifyCdb::ScsiVerifyCdb(uint8_t lun, uint32_t blockAddress, uint16_t verificationLength, uint8_t disablePageOut,
                             uint8_t byteCheck, uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x2F, lun, control);
    // The three flags use bits 4, 1 and 0 of byte 1, below the LUN, and none of their masks
    // overlap.
    setBitState(disablePageOut, 1, 0x10);
    setBitState(byteCheck, 1, 0x02);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    layOutBlockRange(*this, blockAddress, verificationLength);
}

ScsiReassignBlocksCdb::ScsiReassignBlocksCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    // The block has no field for a length or an address; beyond opcode, LUN and control nothing is
    // set.
    layOutCdb(*this, 0x07, lun, control);
}

ScsiWriteLongCdb::ScsiWriteLongCdb(uint8_t lun, uint32_t blockAddress, uint16_t byteTransferLength,
                                   uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x3F, lun, control);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    layOutBlockRange(*this, blockAddress, byteTransferLength);
}

ScsiWriteVerifyCdb::ScsiWriteVerifyCdb(uint8_t lun, uint32_t blockAddress, uint16_t transferLength,
                                       uint8_t disablePageOut, uint8_t byteCheck, uint8_t relativeAddressing,
                                       uint8_t control)
    : ScsiCdb(10)
{
    // Flags and block range are placed exactly as in ScsiVerifyCdb; only the opcode and the
    // meaning of the count differ.
    layOutCdb(*this, 0x2E, lun, control);
    setBitState(disablePageOut, 1, 0x10);
    setBitState(byteCheck, 1, 0x02);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    layOutBlockRange(*this, blockAddress, transferLength);
}

ScsiReadHeaderCdb::ScsiReadHeaderCdb(uint8_t lun, uint32_t blockAddress, uint16_t allocationLength, uint8_t msf,
                                     uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x44, lun, control);
    setBitState(msf, 1, 0x02);
    // Bytes 7 and 8 hold the allocation length, so the count argument is the room for the answer
    // and not a number of blocks.
    layOutBlockRange(*this, blockAddress, allocationLength);
}

ScsiReadSubChannelCdb::ScsiReadSubChannelCdb(uint8_t lun, uint8_t msf, uint8_t subQ, uint8_t dataFormat,
                                             uint8_t trackNumber, uint16_t allocationLength, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x42, lun, control);
    setBitState(msf, 1, 0x02);
    // This flag is in byte 2, apart from msf in byte 1, so the two cannot disturb each other.
    setBitState(subQ, 2, 0x40);
    setByte(3, dataFormat);
    setByte(6, trackNumber);
    setWordM(7, allocationLength);
}

ScsiReadTocCdb::ScsiReadTocCdb(uint8_t lun, uint8_t msf, uint8_t startingTrack, uint16_t allocationLength,
                               uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x43, lun, control);
    setBitState(msf, 1, 0x02);
    // The track number goes into byte 6, the same place as in ScsiReadSubChannelCdb, with the
    // allocation length right behind it.
    setByte(6, startingTrack);
    setWordM(7, allocationLength);
}

ScsiPauseResumeCdb::ScsiPauseResumeCdb(uint8_t lun, uint8_t resume, uint8_t control) : ScsiCdb(10)
{
    layOutCdb(*this, 0x4B, lun, control);
    // One command serves both actions: a set bit resumes and a clear bit pauses.
    setBitState(resume, 8, 0x01);
}

ScsiPlayAudioCdb::ScsiPlayAudioCdb(uint8_t lun, uint32_t blockAddress, uint16_t transferLength,
                                   uint8_t relativeAddressing, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x45, lun, control);
    setBitState(relativeAddressing, 1, kRelativeAddressing);
    layOutBlockRange(*this, blockAddress, transferLength);
}

ScsiPlayAudioMsfCdb::ScsiPlayAudioMsfCdb(uint8_t lun, uint8_t startMinute, uint8_t startSecond, uint8_t startFrame,
                                         uint8_t endMinute, uint8_t endSecond, uint8_t endFrame, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x47, lun, control);
    // Start and end are six separate bytes, 3 to 8, in the order minute, second, frame. They are
    // stored as given, with no check that the end lies after the start.
    setByte(3, startMinute);
    setByte(4, startSecond);
    setByte(5, startFrame);
    setByte(6, endMinute);
    setByte(7, endSecond);
    setByte(8, endFrame);
}

ScsiPlayAudioTrackRelativeCdb::ScsiPlayAudioTrackRelativeCdb(uint8_t lun, int32_t relativeBlockAddress,
                                                             uint8_t startingTrack, uint16_t transferLength,
                                                             uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x49, lun, control);
    // The cast keeps the two's complement pattern, so -75 is sent as 0xFFFFFFB5. The range skips
    // byte 6, which leaves it free for the track.
    layOutBlockRange(*this, static_cast<uint32_t>(relativeBlockAddress), transferLength);
    setByte(6, startingTrack);
}

ScsiPlayAudioTrackIndexCdb::ScsiPlayAudioTrackIndexCdb(uint8_t lun, uint8_t startingTrack, uint8_t startingIndex,
                                                       uint8_t endingTrack, uint8_t endingIndex, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x48, lun, control);
    // Track and index form pairs in bytes 4-5 and 7-8; byte 6 between them is not written.
    setByte(4, startingTrack);
    setByte(5, startingIndex);
    setByte(7, endingTrack);
    setByte(8, endingIndex);
}
