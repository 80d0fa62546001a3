// The tape drive: its drive information and one operation per tape command.
#include <cstring>
#include <string>

#include "scsi.h"
#include "scsi/drive_table_text.h"
#include "scsi/unit_ready.h"

namespace {

// In ASPI request flags both direction bits set mean that no data moves; tapeEject adds bit 0 to
// ask for posting, which gives 0x19.
constexpr uint8_t kNoTransferFlags = 0x18;
// Covers the four-byte mode header and one eight-byte block descriptor, whose last byte is at
// offset 11.
constexpr uint32_t kModeSenseLength = 16;

}  // namespace

// Construction already talks to the drive, so senseData is created in the initializer list, before
// initDriveInfo sends its first command. A drive that does not answer raises no error here;
// isValid is the test for a usable one.
TapeDrive::TapeDrive(uint8_t adapter, uint8_t target, uint8_t lun, const char* name, const char* driveInfoFile)
    : ScsiSequentialAccessDevice(adapter, target, lun, name), senseData(std::make_unique<ScsiSenseData>())
{
    if (driveInfoFile != nullptr) {
        // Copied because reinitialize opens the table again later, when the caller's string may be
        // gone. A null name stays null and skips the table lookup.
        const size_t length = std::strlen(driveInfoFile) + 1;
        driveInfoFileName = std::make_unique<char[]>(length);
        std::memcpy(driveInfoFileName.get(), driveInfoFile, length);
    }
    initDriveInfo(driveInfoFileName.get());
}

TapeDrive::~TapeDrive() = default;

void TapeDrive::reinitialize()
{
    ScsiSequentialAccessDevice::reinitialize();
    initDriveInfo(driveInfoFileName.get());
}

// Usable means listed in the drive table with a nonzero type, and with a known block size. A drive
// that reports block length 0, which is variable-length mode, does not pass.
bool TapeDrive::isValid() const
{
    if (!ScsiSequentialAccessDevice::isValid() || blockSize == 0 || driveMask == eTapeUnlisted || driveType == 0 ||
        physicalBlockSize == 0)
        return false;
    // A missing density code counts against only those drives that the table marks as needing one.
    return (driveMask & eTapeNeedsDensity) == 0 || densityCode != 0;
}

// Derives the tape layout that positioningSkip uses to turn a block count into a physical address.
// For the two framed densities, 16 physical blocks of 1024 bytes form a frame: 14 with data and 2
// with error correction. Otherwise a frame is one block without correction, so the divisors stay
// nonzero and the frame arithmetic adds nothing. densityCode and blockSize must be current.
void TapeDrive::setFrameValues()
{
    const bool framed = densityCode == 0x11 || densityCode == 0x15;
    frameEccBlocks = framed ? 2 : 0;
    frameDataBlocks = framed ? 14 : 1;
    frameBlocks = framed ? 16 : 1;
    physicalBlockSize = framed ? 1024 : blockSize;
}

// Finds the drive in the table by the vendor and product text of its INQUIRY reply. The unlisted
// values are set first, so that each early return, and a search without a match, leaves the drive
// unlisted.
void TapeDrive::initDriveMask(const char* fileName)
{
    driveMask = eTapeUnlisted;
    driveType = 0;
    // After a reset or tape change a drive may answer with unit attention first; the repeated
    // tests use that up. The result is ignored because INQUIRY also works on a drive that is not
    // ready.
    testUnitReadyUntilReady();
    ScsiInquiryData inquiry;
    if (scsiInquiry(ScsiInquiryCdb(getScsiLun(), static_cast<uint8_t>(inquiry.getLength()), 0, 0), *senseData,
                    inquiry) != eScsiSuccess)
        return;
    char vendorProduct[kDriveTablePatternLength];
    // In the reply the product text at byte 16 directly follows the vendor text at byte 8, so one
    // run of bytes covers both. No terminator is added.
    for (uint32_t i = 0; i < kDriveTablePatternLength; ++i)
        vendorProduct[i] = static_cast<char>(inquiry.getByte(8 + i));
    const std::string deviceText = driveTableDeviceText(vendorProduct);
    FILE* table = openDriveInfoFile(fileName);
    if (table == nullptr)
        return;
    char pattern[kDriveTablePatternLength + 1];
    int32_t mask = 0;
    int32_t type = 0;
    while (getDriveInfo(pattern, mask, type, table) == 0) {
        // The first match wins, so a narrow pattern must stand before a broad one in the table.
        // Patterns of another length are passed over.
        if (std::strlen(pattern) == kDriveTablePatternLength && driveInfoMatches(pattern, deviceText.c_str())) {
            driveMask = mask;
            driveType = type;
            break;
        }
    }
    std::fclose(table);
}

// Without a file name the lookup is skipped and driveMask and driveType stay as they were.
// Likewise density and block size keep their old values when the drive is not ready or the mode
// sense fails.
void TapeDrive::initDriveInfo(const char* fileName)
{
    if (fileName != nullptr)
        initDriveMask(fileName);
    if (isDriveReady() != eScsiSuccess)
        return;
    ScsiData data(kModeSenseLength, eConventionalMemory);
    if (tapeModeSense(data, 0, 0, 0) != eScsiSuccess)
        return;
    // The block descriptor follows the four-byte header: density in byte 4, block count in 5 to 7,
    // a reserved byte, then block length in 9 to 11, high byte first. Bytes 00 02 00 give a block
    // length of 512.
    densityCode = data.getByte(4);
    numberOfBlocks = static_cast<uint32_t>(data.getByte(5)) << 16 | static_cast<uint32_t>(data.getByte(6)) << 8 |
                     data.getByte(7);
    blockSize = static_cast<uint32_t>(data.getByte(9)) << 16 | static_cast<uint32_t>(data.getByte(10)) << 8 |
                data.getByte(11);
    // Comes last because it works from the density and block size just stored.
    setFrameValues();
}

// Stops at the first success and gives up after five tries, since a pending unit attention can
// make a ready drive fail at first. After five failures the last one is returned.
uint16_t TapeDrive::testUnitReadyUntilReady()
{
    uint16_t result = eScsiFailed;
    for (int i = 0; i < 5 && result != eScsiSuccess; ++i)
        result = tapeTestUnitReady();
    return result;
}

uint16_t TapeDrive::isDriveReady() { return testUnitReadyWithRetries(*this, *senseData); }

// ---- Single commands ----

uint16_t TapeDrive::tapeTestUnitReady(uint8_t control, PostRoutine post)
{
    // The commands of this class share one senseData record, so the sense of a failure must be
    // read before the next command is sent.
    return scsiTestUnitReady(ScsiTestUnitReadyCdb(getScsiLun(), control), *senseData, post);
}

uint16_t TapeDrive::tapeRewind(uint8_t, uint8_t control, PostRoutine post)
{
    // REWIND stays synchronous: the backup program's busy callback brackets it.
    return scsiRewind(ScsiRewindCdb(getScsiLun(), control), *senseData, post);
}

// address is assigned even when the command fails, so the result must be checked before it is
// used. The reply is high byte first: 01 00 02 gives 65538.
uint16_t TapeDrive::tapeRequestBlockAddress(uint32_t& address)
{
    ScsiRequestBlockAddressCdb cdb(getScsiLun());
    cdb.setAllocationLength(3);
    ScsiData reply(3, eConventionalMemory);
    const uint16_t result = scsiRequestBlockAddress(cdb, *senseData, reply);
    address = static_cast<uint32_t>(reply.getByte(0)) << 16 | static_cast<uint32_t>(reply.getByte(1)) << 8 |
              reply.getByte(2);
    return result;
}

// Both limits are 0 unless the command succeeds. Byte 0 of the reply belongs to neither: the
// maximum takes bytes 1 to 3 and the minimum bytes 4 and 5, high byte first.
uint16_t TapeDrive::tapeReadBlockLimits(uint32_t& maximum, uint16_t& minimum)
{
    maximum = 0;
    minimum = 0;
    ScsiData reply(6, eConventionalMemory);
    const uint16_t result = scsiReadBlockLimits(ScsiReadBlockLimitsCdb(getScsiLun()), *senseData, reply);
    if (result == eScsiSuccess) {
        maximum = static_cast<uint32_t>(reply.getByte(1)) << 16 | static_cast<uint32_t>(reply.getByte(2)) << 8 |
                  reply.getByte(3);
        minimum = static_cast<uint16_t>(reply.getByte(4) << 8 | reply.getByte(5));
    }
    return result;
}

namespace {

// READ, READ REVERSE and RECOVER BUFFERED DATA share their fields. Fixed mode counts whole blocks;
// without a known block length there is no count to give, and nothing is sent.
template <class Cdb>
bool fillRead(Cdb& cdb, const ScsiData& data, uint8_t fixed, uint8_t sili, uint32_t blockSize, uint32_t& blocks)
{
    cdb.setFixedBit(fixed);
    cdb.setSiliBit(sili);
    if (fixed == 1) {
        if (blockSize == 0)
            return false;
        // Division drops a partial block: 10000 bytes at 512 give 19 blocks, and the last 272
        // bytes are not asked for. The callers pass lastBlockCount as blocks, which
        // readThroughSkip later compares with the residue; variable mode leaves it at its earlier
        // value.
        blocks = data.getLength() / blockSize;
        cdb.setTransferLength(blocks);
    } else {
        cdb.setTransferLength(data.getLength());
    }
    return true;
}

}  // namespace

uint16_t TapeDrive::tapeRead(ScsiData& data, uint8_t fixed, uint8_t sili, uint8_t control, PostRoutine post)
{
    ScsiSeqReadCdb cdb(getScsiLun(), control);
    // A refused request never reaches the drive, so senseData still describes the command before
    // it.
    if (!fillRead(cdb, data, fixed, sili, blockSize, lastBlockCount))
        return eScsiInvalidSrb;
    return scsiRead(cdb, *senseData, data, post);
}

uint16_t TapeDrive::tapeRead(uint32_t realModeAddress, uint32_t length, uint8_t fixed, uint8_t sili, uint8_t control,
                             PostRoutine post)
{
    // Gives the caller's memory the form of a ScsiData, so that this overload shares the field
    // setup and block count of the other one.
    ScsiData view(length, realModeAddress, eConventionalMemory);
    return tapeRead(view, fixed, sili, control, post);
}

uint16_t TapeDrive::tapeReadReverse(ScsiData& data, uint8_t fixed, uint8_t sili, uint8_t control, PostRoutine post)
{
    ScsiReadReverseCdb cdb(getScsiLun(), control);
    if (!fillRead(cdb, data, fixed, sili, blockSize, lastBlockCount))
        return eScsiInvalidSrb;
    return scsiReadReverse(cdb, *senseData, data, post);
}

uint16_t TapeDrive::tapeReadReverse(uint32_t realModeAddress, uint32_t length, uint8_t fixed, uint8_t sili,
                                    uint8_t control, PostRoutine post)
{
    ScsiData view(length, realModeAddress, eConventionalMemory);
    return tapeReadReverse(view, fixed, sili, control, post);
}

uint16_t TapeDrive::tapeRecoverBufferedData(ScsiData& data, uint8_t fixed, uint8_t sili, uint8_t control,
                                            PostRoutine post)
{
    ScsiRecoverBufferedDataCdb cdb(getScsiLun(), control);
    if (!fillRead(cdb, data, fixed, sili, blockSize, lastBlockCount))
        return eScsiInvalidSrb;
    return scsiRecoverBufferedData(cdb, *senseData, data, post);
}

uint16_t TapeDrive::tapeWrite(ScsiData& data, uint8_t fixed, uint8_t control, PostRoutine post)
{
    ScsiSeqWriteCdb cdb(getScsiLun(), control);
    cdb.setFixedBit(fixed);
    // WRITE has no SILI bit, so fillRead does not fit, but its fixed-mode rules hold here too:
    // 1000 bytes at 512 write one block, and an unknown block size sends nothing.
    if (fixed == 1) {
        if (blockSize == 0)
            return eScsiInvalidSrb;
        lastBlockCount = data.getLength() / blockSize;
        cdb.setTransferLength(lastBlockCount);
    } else {
        cdb.setTransferLength(data.getLength());
    }
    return scsiWrite(cdb, *senseData, data, post);
}

uint16_t TapeDrive::tapeWrite(uint32_t realModeAddress, uint32_t length, uint8_t fixed, uint8_t control,
                              PostRoutine post)
{
    ScsiData view(length, realModeAddress, eConventionalMemory);
    return tapeWrite(view, fixed, control, post);
}

uint16_t TapeDrive::tapeSeekBlock(uint32_t address, uint8_t, PostRoutine post)
{
    // Withheld means that nothing was sent, because the drive's mask rules the command out;
    // senseData is unchanged. No range check follows, so the caller must keep the address within
    // 24 bits.
    if (driveMask & eTapeNoSeekBlock)
        return eTapeWithheld;
    ScsiSeekBlockCdb cdb(getScsiLun());
    cdb.setBlockAddress(address);
    return scsiSeekBlock(cdb, *senseData, post);
}

uint16_t TapeDrive::tapeWriteFilemarks(uint32_t count, uint8_t immediate, uint8_t control, PostRoutine post)
{
    ScsiWriteFilemarksCdb cdb(getScsiLun(), control);
    cdb.setImmediateBit(immediate);
    // Filemarks and setmarks are written by the same command; this bit alone tells them apart.
    cdb.setSetmarkBit(0);
    cdb.setCount(count);
    return scsiWriteFilemarks(cdb, *senseData, post);
}

uint16_t TapeDrive::tapeWriteSetmarks(uint32_t count, uint8_t immediate, uint8_t control, PostRoutine post)
{
    ScsiWriteFilemarksCdb cdb(getScsiLun(), control);
    cdb.setImmediateBit(immediate);
    cdb.setSetmarkBit(1);
    cdb.setCount(count);
    return scsiWriteFilemarks(cdb, *senseData, post);
}

// The code picks what is counted, such as blocks, filemarks or setmarks, and a negative count
// moves toward the start of the tape. The range is not checked here: the count must fit 24-bit
// two's complement, so a forward move may not exceed 8388607.
uint16_t TapeDrive::tapeSpace(int32_t count, uint8_t code, uint8_t control, PostRoutine post)
{
    ScsiSpaceCdb cdb(getScsiLun(), control);
    cdb.setCode(code);
    cdb.setCount(count);
    return scsiSpace(cdb, *senseData, post);
}

uint16_t TapeDrive::tapeVerify(uint32_t count, uint8_t fixed, uint8_t immediate, uint8_t control, PostRoutine post)
{
    ScsiSeqVerifyCdb cdb(getScsiLun(), control);
    cdb.setFixedBit(fixed);
    // With byte compare off, scsiVerify sends no data and the empty buffer only fills the
    // parameter. The count is in blocks when fixed is 1 and in bytes when it is 0.
    cdb.setByteCompareBit(0);
    cdb.setImmediateBit(immediate);
    cdb.setVerificationLength(count);
    ScsiData none(0, eConventionalMemory);
    return scsiVerify(cdb, *senseData, none, post);
}

uint16_t TapeDrive::tapeVerify(ScsiData& data, uint8_t fixed, uint8_t immediate, uint8_t control, PostRoutine post)
{
    ScsiSeqVerifyCdb cdb(getScsiLun(), control);
    cdb.setFixedBit(fixed);
    cdb.setByteCompareBit(0);
    cdb.setImmediateBit(immediate);
    cdb.setVerificationLength(data.getLength());
    return scsiVerify(cdb, *senseData, data, post);
}

uint16_t TapeDrive::tapeErase(uint8_t longErase, uint8_t immediate, uint8_t control, PostRoutine post)
{
    ScsiSeqEraseCdb cdb(getScsiLun(), control);
    cdb.setImmediateBit(immediate);
    // With the long bit the drive erases from the current position to the end of the tape,
    // otherwise only a gap.
    cdb.setLongBit(longErase);
    return scsiErase(cdb, *senseData, post);
}

uint16_t TapeDrive::tapeLoad(uint8_t immediate, uint8_t retension, uint8_t control, PostRoutine post)
{
    ScsiLoadUnloadCdb cdb(getScsiLun(), control);
    cdb.setImmediateBit(immediate);
    cdb.setLoadBit(1);
    cdb.setRetensionBit(retension);
    // Stays clear because SCSI-2 drives reject a load that also asks for end of tape.
    cdb.setEndOfTapeBit(0);
    return scsiLoadUnload(cdb, *senseData, post);
}

uint16_t TapeDrive::tapeUnload(uint8_t immediate, uint8_t retension, uint8_t endOfTape, uint8_t control,
                               PostRoutine post)
{
    ScsiLoadUnloadCdb cdb(getScsiLun(), control);
    cdb.setImmediateBit(immediate);
    cdb.setLoadBit(0);
    cdb.setRetensionBit(retension);
    cdb.setEndOfTapeBit(endOfTape);
    return scsiLoadUnload(cdb, *senseData, post);
}

uint16_t TapeDrive::tapeRetension(uint8_t immediate, uint8_t control, PostRoutine post)
{
    if (driveMask & eTapeNoRetension)
        return eTapeWithheld;
    // SCSI has no separate retension command: it is a load with the retension bit set, which makes
    // the drive even out the tape's tension.
    return tapeLoad(immediate, 1, control, post);
}

uint16_t TapeDrive::tapeLock(uint8_t control)
{
    // Lock and unlock test the same mask bit, so for a given drive both are sent or both are
    // withheld.
    if (driveMask & eTapeNoLock)
        return eTapeWithheld;
    ScsiPreventAllowRemovalCdb cdb(getScsiLun(), control);
    cdb.setPreventBit(1);
    return scsiPreventAllowMediaRemoval(cdb, *senseData);
}

uint16_t TapeDrive::tapeUnlock(uint8_t control)
{
    if (driveMask & eTapeNoLock)
        return eTapeWithheld;
    ScsiPreventAllowRemovalCdb cdb(getScsiLun(), control);
    cdb.setPreventBit(0);
    return scsiPreventAllowMediaRemoval(cdb, *senseData);
}

uint16_t TapeDrive::tapeReadPosition(ScsiReadPositionData& data, uint8_t, uint8_t control, PostRoutine post)
{
    return scsiReadPosition(ScsiReadPositionCdb(getScsiLun(), control), *senseData, data, post);
}

uint16_t TapeDrive::tapeEject(PostRoutine post)
{
    if (driveMask & eTapeNoEject)
        return eTapeWithheld;
    // Drives without the vendor eject get a plain UNLOAD. Its immediate bit is clear, so the drive
    // reports completion only after the unload.
    if (driveType != eVendorEjectDriveType)
        return tapeUnload(0, 0, 0, 0, nullptr);
    const uint8_t flags = post != nullptr ? kNoTransferFlags | 0x01 : kNoTransferFlags;
    auto srb = std::make_unique<AspiIoSrb>(getAspiHostAdapterNumber(), flags, getScsiId(), getScsiLun(),
                                           ScsiJvcTapeEjectCdb(getScsiLun()), *senseData, post);
    return send(srb, *senseData, post);
}

// ---- Pass-through commands ----

uint16_t TapeDrive::tapeChangeDefinition(ScsiData& data, uint8_t definitionParameter, uint8_t save, uint8_t control,
                                         PostRoutine post)
{
    // The length is narrowed to one byte, so data may hold at most 255 bytes: 256 would become 0.
    return scsiChangeDefinition(ScsiChangeDefinitionCdb(getScsiLun(), definitionParameter,
                                                        static_cast<uint8_t>(data.getLength()), save, control),
                                *senseData, data, post);
}

// For COMPARE, as for the two copy commands below, the buffer holds a parameter list that
// describes the devices and ranges; the contents of the tape do not pass through it.
uint16_t TapeDrive::tapeCompare(ScsiData& data, uint8_t pad, uint8_t control, PostRoutine post)
{
    return scsiCompare(ScsiCompareCdb(getScsiLun(), data.getLength(), pad, control), *senseData, data, post);
}

uint16_t TapeDrive::tapeCopy(ScsiData& data, uint8_t pad, uint8_t control, PostRoutine post)
{
    return scsiCopy(ScsiCopyCdb(getScsiLun(), data.getLength(), pad, control), *senseData, data, post);
}

uint16_t TapeDrive::tapeCopyVerify(ScsiData& data, uint8_t pad, uint8_t byteCheck, uint8_t control, PostRoutine post)
{
    return scsiCopyVerify(ScsiCopyVerifyCdb(getScsiLun(), data.getLength(), pad, byteCheck, control), *senseData,
                          data, post);
}

uint16_t TapeDrive::tapeInquiry(ScsiInquiryData& data, uint8_t evpd, uint8_t pageCode, uint8_t control,
                                PostRoutine post)
{
    ScsiInquiryCdb cdb(getScsiLun(), static_cast<uint8_t>(data.getLength()), pageCode, evpd);
    // The constructor call carries no control value, so it is stored afterwards in the last byte
    // of the six-byte CDB.
    cdb.setByte(5, control);
    return scsiInquiry(cdb, *senseData, data, post);
}

uint16_t TapeDrive::tapeLocate(uint32_t blockAddress, uint8_t blockType, uint8_t changePartition, uint8_t partition,
                               uint8_t immediate, uint8_t control, PostRoutine post)
{
    // The CDB takes these values in another order than this method does. Several are single bytes,
    // so the compiler would accept two that were swapped.
    return scsiLocate(ScsiLocateCdb(blockType, changePartition, immediate, blockAddress, partition, getScsiLun(),
                                    control),
                      *senseData, post);
}

uint16_t TapeDrive::tapeLogSelect(ScsiData& data, uint8_t pageControl, uint8_t parameterCodeReset,
                                  uint8_t saveParameters, uint8_t control, PostRoutine post)
{
    return scsiLogSelect(ScsiLogSelectCdb(getScsiLun(), static_cast<uint16_t>(data.getLength()), pageControl,
                                          parameterCodeReset, saveParameters, control),
                         *senseData, data, post);
}

uint16_t TapeDrive::tapeLogSense(ScsiData& data, uint16_t parameterPointer, uint8_t pageControl, uint8_t pageCode,
                                 uint8_t parameterPointerControl, uint8_t saveParameters, uint8_t control,
                                 PostRoutine post)
{
    // The length is narrowed to 16 bits, so a buffer of 65536 bytes would ask for none. The other
    // log commands with data, and the mode and diagnostic commands, have the same limit.
    return scsiLogSense(ScsiLogSenseCdb(getScsiLun(), static_cast<uint16_t>(data.getLength()), parameterPointer,
                                        pageControl, pageCode, parameterPointerControl, saveParameters, control),
                        *senseData, data, post);
}

uint16_t TapeDrive::tapeLogResetParameters(uint8_t pageControl, uint8_t saveParameters, uint8_t control,
                                           PostRoutine post)
{
    // The reset is carried by the CDB alone: length 0, reset bit 1, and an empty buffer to fill
    // the parameter.
    ScsiData none(0, eConventionalMemory);
    return scsiLogSelect(ScsiLogSelectCdb(getScsiLun(), 0, pageControl, 1, saveParameters, control), *senseData,
                         none, post);
}

uint16_t TapeDrive::tapeModeSense(ScsiData& data, uint8_t pageControl, uint8_t pageCode,
                                  uint8_t disableBlockDescriptors, uint8_t cdbLength, uint8_t control,
                                  PostRoutine post)
{
    // cdbLength chooses the six-byte or ten-byte command and with it the reply header, four bytes
    // or eight. Code that finds the density in byte 4 and the block length from byte 9, as
    // initDriveInfo does, fits only the six-byte form.
    return scsiModeSense(ScsiModeSenseCdb(cdbLength, getScsiLun(), static_cast<uint16_t>(data.getLength()),
                                          pageControl, pageCode, disableBlockDescriptors, control),
                         *senseData, data, post);
}

uint16_t TapeDrive::tapeModeSelect(ScsiData& data, uint8_t pageFormat, uint8_t savePages, uint8_t cdbLength,
                                   uint8_t control, PostRoutine post)
{
    return scsiModeSelect(ScsiModeSelectCdb(cdbLength, getScsiLun(), static_cast<uint16_t>(data.getLength()),
                                            pageFormat, savePages, control),
                          *senseData, data, post);
}

uint16_t TapeDrive::tapeReadBuffer(ScsiData& data, uint8_t mode, uint8_t bufferId, uint32_t offset, uint8_t control,
                                   PostRoutine post)
{
    // Offset and length are 24-bit fields in this command, so neither may exceed 16777215.
    return scsiReadBuffer(ScsiReadBufferCdb(getScsiLun(), mode, bufferId, offset, data.getLength(), control),
                          *senseData, data, post);
}

uint16_t TapeDrive::tapeReadBuffer(uint32_t realModeAddress, uint32_t length, uint8_t mode, uint8_t bufferId,
                                   uint32_t offset, uint8_t control, PostRoutine post)
{
    ScsiData view(length, realModeAddress, eConventionalMemory);
    return tapeReadBuffer(view, mode, bufferId, offset, control, post);
}

uint16_t TapeDrive::tapeWriteBuffer(ScsiData& data, uint8_t mode, uint8_t bufferId, uint32_t offset, uint8_t control,
                                    PostRoutine post)
{
    return scsiWriteBuffer(ScsiWriteBufferCdb(getScsiLun(), mode, bufferId, offset, data.getLength(), control),
                           *senseData, data, post);
}

uint16_t TapeDrive::tapeWriteBuffer(uint32_t realModeAddress, uint32_t length, uint8_t mode, uint8_t bufferId,
                                    uint32_t offset, uint8_t control, PostRoutine post)
{
    ScsiData view(length, realModeAddress, eConventionalMemory);
    return tapeWriteBuffer(view, mode, bufferId, offset, control, post);
}

uint16_t TapeDrive::tapeReceiveDiagnostic(ScsiData& data, uint8_t control, PostRoutine post)
{
    return scsiReceiveDiagnostic(ScsiReceiveDiagnosticCdb(getScsiLun(), static_cast<uint16_t>(data.getLength()),
                                                          control),
                                 *senseData, data, post);
}

uint16_t TapeDrive::tapeSendDiagnostic(ScsiData& data, uint8_t pageFormat, uint8_t selfTest, uint8_t deviceOffline,
                                       uint8_t unitOffline, uint8_t control, PostRoutine post)
{
    return scsiSendDiagnostic(ScsiSendDiagnosticCdb(getScsiLun(), static_cast<uint16_t>(data.getLength()), pageFormat,
                                                    selfTest, deviceOffline, unitOffline, control),
                              *senseData, data, post);
}

uint16_t TapeDrive::tapeRelease(uint8_t control, PostRoutine post)
{
    return scsiRelease(ScsiReleaseCdb(0, 0, 0, 0, getScsiLun(), control), *senseData, post);
}

uint16_t TapeDrive::tapeReleaseThirdParty(uint8_t thirdPartyDeviceId, uint8_t control, PostRoutine post)
{
    // The 1 marks a third-party release. The id must be the one given to tapeReserveThirdParty, or
    // that reservation stays in force.
    return scsiRelease(ScsiReleaseCdb(0, 1, thirdPartyDeviceId, 0, getScsiLun(), control), *senseData, post);
}

uint16_t TapeDrive::tapeReserve(uint8_t control, PostRoutine post)
{
    return scsiReserve(ScsiReserveCdb(0, 0, 0, 0, 0, getScsiLun(), control), *senseData, post);
}

uint16_t TapeDrive::tapeReserveThirdParty(uint8_t thirdPartyDeviceId, uint8_t control, PostRoutine post)
{
    // ScsiReserveCdb takes one more value ahead of the LUN than ScsiReleaseCdb, so the two
    // argument lists are not interchangeable.
    return scsiReserve(ScsiReserveCdb(0, 1, thirdPartyDeviceId, 0, 0, getScsiLun(), control), *senseData, post);
}
