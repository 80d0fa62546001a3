/*
 * Gives CD-ROM devices their data and audio commands. The caller fills a command block and passes
 * it in with a sense record and a completion routine. Commands that return data go through
 * commandIn with a data object, and audio commands go through commandWithoutData; both results are
 * handed back unchanged.
 */
#include "scsi.h"

bool ScsiDataCdromDevice::isValid() const
{
    const uint16_t type = getScsiDeviceType();
    // The qualified call runs the base class check instead of calling this method again.
    // Write-once devices are accepted beside CD-ROM drives, and any other type makes the object
    // invalid even when the base check passes.
    return ScsiDevice::isValid() && (type == eWriteOnceDevice || type == eCdromDevice);
}

// Like the random-access reads, these never hand data back to an owned data object.

uint16_t ScsiDataCdromDevice::scsiReadHeader(const ScsiReadHeaderCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                             PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::Never);
}

uint16_t ScsiDataCdromDevice::scsiReadSubChannel(const ScsiReadSubChannelCdb& cdb, ScsiSenseData& sense,
                                                 ScsiData& data, PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::Never);
}

uint16_t ScsiDataCdromDevice::scsiReadTableOfContents(const ScsiReadTocCdb& cdb, ScsiSenseData& sense,
                                                      ScsiData& data, PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::Never);
}

uint16_t ScsiAudioCdromDevice::scsiPauseResume(const ScsiPauseResumeCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    // Pausing and resuming share this method; the resume bit in the block decides which one
    // happens.
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiAudioCdromDevice::scsiPlayAudio(const ScsiPlayAudioCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiAudioCdromDevice::scsiPlayAudioMsf(const ScsiPlayAudioMsfCdb& cdb, ScsiSenseData& sense,
                                                PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiAudioCdromDevice::scsiPlayAudioRelative(const ScsiPlayAudioTrackRelativeCdb& cdb, ScsiSenseData& sense,
                                                     PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiAudioCdromDevice::scsiPlayAudioTrackIndex(const ScsiPlayAudioTrackIndexCdb& cdb, ScsiSenseData& sense,
                                                       PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}
