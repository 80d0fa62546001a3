/*
 * Issues the block-device commands by picking, for each one, a transfer shape that ScsiDevice
 * offers: no data, data in or data out. The base class builds the request block from the device's
 * address, sends it through the shared manager and returns the result code, so the methods here
 * keep no state between calls. With a post routine a command may return eScsiPending, and the
 * block then belongs to that routine.
 */
#include "scsi.h"

// Every read here is CopyBack::Never: the callers pass views of real-mode memory.

bool ScsiRandomAccessDevice::isValid() const
{
    // Adds no condition to the base check: ASPI installed, adapter below the known count, target
    // and LUN no higher than 7.
    return ScsiDevice::isValid();
}

uint16_t ScsiRandomAccessDevice::scsiLockUnlockCache(const ScsiLockUnlockCacheCdb& cdb, ScsiSenseData& sense,
                                                     PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiPrefetch(const ScsiPrefetchCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiPreventAllowMediaRemoval(const ScsiPreventAllowRemovalCdb& cdb,
                                                              ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiRead(const ScsiReadCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                          PostRoutine post)
{
    // The buffer should carry a real-mode address. A non-empty heap buffer reports address 0,
    // which reachable() in the base class rejects for direct use, and with CopyBack::Never the
    // caller cannot count on a substitute's bytes coming back.
    return commandIn(cdb, sense, data, post, CopyBack::Never);
}

uint16_t ScsiRandomAccessDevice::scsiReadCapacity(const ScsiReadCapacityCdb& cdb, ScsiSenseData& sense,
                                                  ScsiData& data, PostRoutine post)
{
    // The reply is big-endian, so getDwordM reads it correctly. Its first dword is the address of
    // the last block, not a count: 0x0000FFFF means 65536 blocks.
    return commandIn(cdb, sense, data, post, CopyBack::Never);
}

uint16_t ScsiRandomAccessDevice::scsiReadLong(const ScsiReadLongCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                              PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::Never);
}

uint16_t ScsiRandomAccessDevice::scsiRezeroUnit(const ScsiRezeroUnitCdb& cdb, ScsiSenseData& sense,
                                                PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiSearchData(const ScsiSearchDataCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                                PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::Never);
}

uint16_t ScsiRandomAccessDevice::scsiSeek(const ScsiSeekCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiSetLimits(const ScsiSetLimitsCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiStartStopUnit(const ScsiStartStopUnitCdb& cdb, ScsiSenseData& sense,
                                                   PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiSynchronizeCache(const ScsiSynchronizeCacheCdb& cdb, ScsiSenseData& sense,
                                                      PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiVerify(const ScsiVerifyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                            PostRoutine post)
{
    // Bit 1 of CDB byte 1 asks the device to compare the medium with data from the host, so only
    // then is there something to send. A byte of 0x12 gives 0x02 and sends data; 0x10 gives 0 and
    // leaves it unused.
    const bool byteCheck = (cdb.getByte(1) & 0x02) != 0;
    return byteCheck ? commandOut(cdb, sense, data, post) : commandWithoutData(cdb, sense, post);
}

uint16_t ScsiRandomAccessDevice::scsiReassignBlocks(const ScsiReassignBlocksCdb& cdb, ScsiSenseData& sense,
                                                    ScsiData& data, PostRoutine post)
{
    // The list of blocks to remap travels to the device, hence data out.
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiRandomAccessDevice::scsiWrite(const ScsiWriteCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                           PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiRandomAccessDevice::scsiWriteLong(const ScsiWriteLongCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                               PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiRandomAccessDevice::scsiWriteVerify(const ScsiWriteVerifyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                                 PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}
