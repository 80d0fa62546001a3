/*
 * Issues the tape-class SCSI commands by sorting each into one of three shared transfers: no data,
 * data in from the drive, or data out to it. The caller builds the CDB and supplies the sense
 * record; the transfer's result is returned unchanged and the post routine is handed on as given.
 * For data in, the choice made here is when the reply is copied back, which depends on whether a
 * failed command can still have delivered useful bytes.
 */
#include "scsi.h"

bool ScsiSequentialAccessDevice::isValid() const
{
    return ScsiDevice::isValid() && getScsiDeviceType() == eSequentialAccessDevice;
}

uint16_t ScsiSequentialAccessDevice::scsiErase(const ScsiSeqEraseCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiSequentialAccessDevice::scsiLoadUnload(const ScsiLoadUnloadCdb& cdb, ScsiSenseData& sense,
                                                    PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiSequentialAccessDevice::scsiLocate(const ScsiLocateCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiSequentialAccessDevice::scsiPreventAllowMediaRemoval(const ScsiPreventAllowRemovalCdb& cdb,
                                                                  ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiSequentialAccessDevice::scsiRead(const ScsiSeqReadCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                              PostRoutine post)
{
    // A tape read can end in CHECK CONDITION at a filemark or on a short block and still have
    // delivered data, so the bytes are copied back on failure too.
    return commandIn(cdb, sense, data, post, CopyBack::Always);
}

uint16_t ScsiSequentialAccessDevice::scsiReadBlockLimits(const ScsiReadBlockLimitsCdb& cdb, ScsiSenseData& sense,
                                                         ScsiData& data, PostRoutine post)
{
    // This reply is one small record that means something only when the command succeeds, so it is
    // copied back only then.
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiSequentialAccessDevice::scsiReadPosition(const ScsiReadPositionCdb& cdb, ScsiSenseData& sense,
                                                      ScsiReadPositionData& data, PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiSequentialAccessDevice::scsiReadReverse(const ScsiReadReverseCdb& cdb, ScsiSenseData& sense,
                                                     ScsiData& data, PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::Always);
}

uint16_t ScsiSequentialAccessDevice::scsiRecoverBufferedData(const ScsiRecoverBufferedDataCdb& cdb,
                                                             ScsiSenseData& sense, ScsiData& data, PostRoutine post)
{
    // Treated like a read: the drive may hand over fewer blocks than asked for and report that as
    // a failure, yet those blocks are wanted.
    return commandIn(cdb, sense, data, post, CopyBack::Always);
}

uint16_t ScsiSequentialAccessDevice::scsiRequestBlockAddress(const ScsiRequestBlockAddressCdb& cdb,
                                                             ScsiSenseData& sense, ScsiData& data, PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiSequentialAccessDevice::scsiRewind(const ScsiRewindCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiSequentialAccessDevice::scsiSeekBlock(const ScsiSeekBlockCdb& cdb, ScsiSenseData& sense,
                                                   PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiSequentialAccessDevice::scsiSpace(const ScsiSpaceCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiSequentialAccessDevice::scsiVerify(const ScsiSeqVerifyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                                PostRoutine post)
{
    // Bit 1 of CDB byte 1 is the byte-compare bit. When set, the drive needs the caller's bytes to
    // compare with the tape; when clear, data is not used and may be empty.
    const bool byteCompare = (cdb.getByte(1) & 0x02) != 0;
    return byteCompare ? commandOut(cdb, sense, data, post) : commandWithoutData(cdb, sense, post);
}

uint16_t ScsiSequentialAccessDevice::scsiWrite(const ScsiSeqWriteCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                               PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiSequentialAccessDevice::scsiWriteFilemarks(const ScsiWriteFilemarksCdb& cdb, ScsiSenseData& sense,
                                                        PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}
