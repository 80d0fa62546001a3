/*
 * Carries a backup set between records and a SCSI tape by way of one shared frame buffer. When
 * writing, a TapeFormat builds a record in staging_, putBytes gathers records and file data into
 * frames, and writeFrame sends a full frame; what a full volume refuses waits in carry_ until
 * nextVolume has prepared the next tape. Reading runs backwards through readData, which readFrame
 * refills. blockPosition_ counts blocks inside the set and marksPassed_ counts filemarks from the
 * start of the tape, and both sides have to count alike for seeks to land. The transfer buffer
 * must be allocated and openSet must succeed before records are written or read.
 */
#include "backup/engine/tape_device.h"

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "backup/engine/byte_fields.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/file_node.h"
#include "backup/engine/tape_record_format.h"
#include "backup/engine/tape_record_header.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation.h"
#include "backup/engine/set_records.h"
#include "backup/engine/tape_format.h"

namespace {

// The low half of sense byte 2 holds the key; the high half holds flags. A byte of 48h is
// therefore key 8, blank check, with the end-of-medium bit set beside it.
constexpr uint8_t kSenseKeyMask = 0x0F;
constexpr uint8_t kUnitAttention = 0x06;
constexpr uint8_t kBlankCheck = 0x08;
constexpr uint8_t kMediumError = 0x03;
constexpr uint8_t kHardwareError = 0x04;
// Compared with sense byte 12, the additional sense code, and not with the key.
constexpr uint8_t kNoMedium = 0x3A;

// Flags of sense byte 2. They can come with different keys, so the code tests them apart from the
// key, and the order of the two tests decides the result.
constexpr uint8_t kFilemarkBit = 0x80;
constexpr uint8_t kEomBit = 0x40;
constexpr uint8_t kNoSense = 0x00;
constexpr uint8_t kRecoveredError = 0x01;
constexpr uint8_t kVolumeOverflow = 0x0D;

constexpr EngineErrorCode eUnsupportedFramedDrive = 10;
constexpr EngineErrorCode eEndOfSets = 9;
constexpr EngineErrorCode eEndOfData = 20;
constexpr EngineErrorCode eSkippingData = 29;
constexpr EngineErrorCode eEndOfDataNotFound = 30;
// Stays inside this file: writeFrame finishes the frame and answers with another code,
// prepareNewSet turns it into eEndOfTape, and nextVolume accepts it on the closing record.
constexpr EngineErrorCode eEarlyWarning = 35;
constexpr EngineErrorCode eEndOfMedium = 36;
constexpr EngineErrorCode eFileRecordDiffers = 38;
constexpr EngineErrorCode eMediaWriteError = 49;
constexpr EngineErrorCode eHardwareWriteError = 50;
constexpr EngineErrorCode eWriteError = 176;
constexpr EngineErrorCode eUnexpectedAfterMark = 178;
constexpr EngineErrorCode eReadError = 181;
constexpr EngineErrorCode eBlockSizeNotSet = 190;
constexpr EngineErrorCode eTapeMarkNotWritten = 204;
constexpr EngineErrorCode eEndOfTape = 281;
constexpr EngineErrorCode eOutOfMemory = 34;
constexpr EngineErrorCode eMediaReadError = 47;
constexpr EngineErrorCode eHardwareReadError = 48;
constexpr EngineErrorCode eDriveNotReady = 175;
constexpr EngineErrorCode eRewindFailed = 180;
constexpr EngineErrorCode eUnsupportedDrive = 206;

uint8_t senseKey(const ScsiSenseData& sense)
{
    return sense.getByte(2) & kSenseKeyMask;
}

// Both sizes fit the 1024 zero bytes that writeData pads a block from; a larger block size would
// need a larger zero array there.
bool usableBlockSize(uint32_t size)
{
    return size == 512 || size == 1024;
}

// A null text equals an empty one, so a set without a comment matches whether the comment is
// missing or blank.
bool sameText(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

}  // namespace

// These members are shared by all device objects. There is one frame buffer and one carry, so two
// devices cannot have sets in progress at the same time.
std::unique_ptr<ScsiData> TapeDevice::transferBuffer_;
std::vector<uint8_t> TapeDevice::carry_;
uint32_t TapeDevice::frameCounter_ = 0;
bool TapeDevice::unitAttention_ = false;
TapeDevice::BusyCallback TapeDevice::busyCallback_ = nullptr;
std::string TapeDevice::driveTablePath_ = "TAPEDRV.DAT";
uint32_t TapeDevice::loopCount_ = 0;
uint16_t TapeDevice::sytos_ = 0;
uint16_t TapeDevice::sytos132_ = 0;

// The other constructors delegate here, directly or through one another, so the device type is set
// whichever of them runs.
TapeDevice::TapeDevice()
{
    setType(SetInfoRecord::kDeviceTape);
}

// Addresses are cut to 8 bits, the width TapeDrive is later given: 0105h becomes 5. No drive is
// touched here; checkReady creates the drive object on first use.
TapeDevice::TapeDevice(uint16_t adapter, uint16_t target, uint16_t lun) : TapeDevice()
{
    adapter_ = adapter & 0xFF;
    target_ = target & 0xFF;
    lun_ = lun & 0xFF;
}

TapeDevice::TapeDevice(uint16_t adapter, uint16_t target, uint16_t lun, const char* name)
    : TapeDevice(adapter, target, lun)
{
    setName(name != nullptr ? name : "");
}

// The description holds adapter, target and LUN as words at 0, 2 and 4, the mask as a double word
// at 6 and the name at 18. A null format is accepted because openSet then makes a
// TapeRecordFormat; null media leave the existing media info in place.
TapeDevice::TapeDevice(const uint8_t* description, std::unique_ptr<TapeFormat> format,
                       std::unique_ptr<MediaInfo> media)
    : TapeDevice(getWordAt(description, 0), getWordAt(description, 2), getWordAt(description, 4))
{
    tableMask_ = static_cast<int32_t>(getDwordAt(description, 6));
    setName(textAt(description, 18, kNameSize).c_str());
    format_ = std::move(format);
    if (media)
        mediaInfo_ = std::move(media);
}

// Takes the tape's address and media description from a catalog header, so the set can be looked
// for on the drive that the catalog names. A null or unreadable catalog leaves the object as the
// default constructor made it.
TapeDevice::TapeDevice(CatalogFile* catalog) : TapeDevice()
{
    CatalogSetHeader header;
    HeaderBlock block;
    if (catalog == nullptr || catalog->readHeader(&header, &block) != eEngineOk)
        return;
    const DeviceIdentity identity = block.getIdentity();
    adapter_ = static_cast<uint16_t>(identity.getHostAdapter()) & 0xFF;
    target_ = static_cast<uint16_t>(identity.getTargetId()) & 0xFF;
    lun_ = static_cast<uint16_t>(identity.getLun()) & 0xFF;
    media().loadFromCatalog(header, block);
}

// The transfer buffer is static and outlives the object; freeTransferBuffer releases it.
TapeDevice::~TapeDevice() = default;

// Applies to all devices, since the settings are static. A loop count of 0 turns off the simulated
// end of tape in writeFrame, and the frame counter restarts so that the first simulated volume has
// a known length.
void TapeDevice::setSettings(uint32_t loopCount, uint16_t sytos, uint16_t sytos132)
{
    loopCount_ = loopCount;
    frameCounter_ = 0;
    sytos_ = sytos;
    sytos132_ = sytos132;
}

// May be called repeatedly: an existing buffer is kept. The new buffer becomes the shared one
// after both of its addresses proved usable, so a failed attempt leaves transferBuffer_ null and
// the later null checks can answer with eOutOfMemory.
EngineErrorCode TapeDevice::allocTransferBuffer()
{
    if (transferBuffer_)
        return eEngineOk;
    auto buffer = std::make_unique<ScsiData>(kTransferSize, eConventionalMemory);
    if (buffer->getDataPointer() == nullptr || buffer->getRealModeAddress() == 0)
        return eOutOfMemory;
    transferBuffer_ = std::move(buffer);
    return eEngineOk;
}

// readMediaHeader, prepareNewSet and openSet test for the buffer; the record and frame methods
// rely on it being there, so no set may be in progress when it is freed.
void TapeDevice::freeTransferBuffer()
{
    transferBuffer_.reset();
}

// Destroys the format held before. closeSet after writing also drops the format, so one set here
// serves up to that close; the next openSet falls back to TapeRecordFormat if nothing new is
// given.
void TapeDevice::setFormat(std::unique_ptr<TapeFormat> format)
{
    format_ = std::move(format);
}

// Works from the stored address alone, so it needs no drive object and returns eEngineOk in every
// case.
EngineErrorCode TapeDevice::getIdentity(DeviceIdentity* identity)
{
    *identity = DeviceIdentity();
    identity->setDeviceType(SetInfoRecord::kDeviceTape);
    identity->setHostAdapter(static_cast<int16_t>(adapter_));
    identity->setTargetId(static_cast<int16_t>(target_));
    identity->setLun(static_cast<int16_t>(lun_));
    return eEngineOk;
}

// Adapter 0, target 3, LUN 0 with the name TAPE gives "[0:3:0] TAPE".
void TapeDevice::getLabel(std::string* label)
{
    char address[32];
    std::snprintf(address, sizeof address, "[%d:%d:%d] ", adapter_, target_, lun_);
    *label = address + getName();
}

// Callers decode senseData_ afterwards, so this has to run right after the failed command, before
// another command is sent. Without a drive object the previous sense data stay.
void TapeDevice::keepSense()
{
    if (drive_)
        senseData_ = drive_->getLastError();
}

// Needs drive_. Asks for 1024-byte blocks unless the drive's mask says that it needs a density,
// then reads back what the drive really uses; a refused request therefore shows up in blockSize_,
// which checkReady judges at its end.
void TapeDevice::takeBlockSize()
{
    if ((drive_->getDriveMask() & eTapeNeedsDensity) == 0)
        drive_->tapeSetBlockSize(1024);
    blockSize_ = drive_->getBlockSize();
    drive_->initDriveInfo(driveTablePath_.c_str());
}

// Sends all five commands even after a success and returns the outcome of the last. A drive with a
// fresh cartridge that reports unit attention first and is ready afterwards thus counts as ready,
// while unitAttention_ remembers the change for checkReady.
uint16_t TapeDevice::testUnitReadyFiveTimes()
{
    uint16_t result = eScsiFailed;
    for (int sent = 0; sent < 5; ++sent) {
        result = drive_->tapeTestUnitReady();
        if (result != eScsiSuccess && senseKey(drive_->getLastError()) == kUnitAttention)
            unitAttention_ = true;
    }
    return result;
}

// Reads one block so that the drive settles on the tape's format. Medium and hardware errors are
// returned; other sense keys, a filemark among them, let the caller go on.
EngineErrorCode TapeDevice::probeTape()
{
    ScsiData block(drive_->getBlockSize(), eConventionalMemory);
    if (drive_->tapeRead(block, 1, 0) == eScsiSuccess)
        return eEngineOk;
    uint8_t key = senseKey(drive_->getLastError());
    // Nothing recorded here: a block of its own is written so that there is something to read. The
    // write is reached on a blank check alone, so a tape that has data at this place keeps them.
    if (key == kBlankCheck) {
        ScsiData zero(drive_->getBlockSize(), eConventionalMemory);
        drive_->tapeWrite(zero, 1);
        // Without the rewind the second read would start behind the block just written.
        drive_->tapeRewind();
        if (drive_->tapeRead(block, 1, 0) == eScsiSuccess)
            return eEngineOk;
        key = senseKey(drive_->getLastError());
    }
    keepSense();
    if (key == kMediumError)
        return eMediaReadError;
    if (key == kHardwareError)
        return eHardwareReadError;
    return eEngineOk;
}

// Creates the drive on first use, clears pending attentions, learns a new cartridge's block size
// and gives a drive that is not yet valid a second chance after a probe read. The other methods
// depend on it for drive_ and blockSize_, so it or rewind has to come first.
EngineErrorCode TapeDevice::checkReady()
{
    if (!drive_) {
        drive_ = std::make_unique<TapeDrive>(static_cast<uint8_t>(adapter_), static_cast<uint8_t>(target_),
                                             static_cast<uint8_t>(lun_), "", driveTablePath_.c_str());
        takeBlockSize();
    }
    if (testUnitReadyFiveTimes() != eScsiSuccess) {
        keepSense();
        // The additional sense code tells an empty drive from one that is present but not ready,
        // so that the user can be asked for a cartridge.
        return drive_->getLastError().getByte(12) == kNoMedium ? eNoMediaPresent : eDriveNotReady;
    }
    if (unitAttention_) {
        // A tape was inserted. The table is read by its full path again: a name relative to
        // the current directory would list a drive as unknown after any change of directory.
        unitAttention_ = false;
        drive_->initDriveInfo(driveTablePath_.c_str());
        if (drive_->getDriveMask() == eTapeUnlisted)
            if (const EngineErrorCode probed = probeTape())
                return probed;
        // A changed cartridge can change the block size in force, so blockSize_ is taken again
        // instead of being kept from the previous tape.
        takeBlockSize();
    }
    EngineErrorCode result = eEngineOk;
    if (!drive_->isValid()) {
        result = eDriveNotReady;
        // A block size of 0 would give probeTape a block without room for data, so such a drive
        // stays eDriveNotReady without a probe.
        if (drive_->getBlockSize() != 0) {
            if (const EngineErrorCode probed = probeTape())
                return probed;
            drive_->initDriveInfo(driveTablePath_.c_str());
            blockSize_ = drive_->getBlockSize();
            // Density and mask are taken after the table was read again. An unlisted drive that is
            // still invalid gives 10 for density 11h or 15h and 206 for another density; a listed
            // one keeps 175.
            const uint8_t density = drive_->getDensityCode();
            const bool unlisted = drive_->getDriveMask() == eTapeUnlisted;
            if (drive_->isValid())
                result = eEngineOk;
            else if (unlisted && (density == 0x11 || density == 0x15))
                result = eUnsupportedFramedDrive;
            else if (unlisted)
                result = eUnsupportedDrive;
        }
    }
    // A wrong block size matters only on a drive that is otherwise ready: a drive that is
    // not ready keeps the reason.
    if (result == eEngineOk && !usableBlockSize(blockSize_))
        return eInvalidTape;
    return result;
}

// A nonzero check asks for plain readiness; 0 runs the whole of checkReady, which may probe the
// tape and change the block size. The nonzero form therefore suits a rewind in the middle of work
// on a tape whose block size is already settled.
EngineErrorCode TapeDevice::rewind(int check)
{
    if (check != 0) {
        // The drive object comes with the first readiness check; a rewind may be the first
        // thing asked of the device.
        if (!drive_)
            checkReady();
        // The result of checkReady is dropped here. What counts is that it left a drive object and
        // that this drive answers now.
        if (!drive_ || drive_->isDriveReady() != eScsiSuccess)
            return eDriveNotReady;
    } else if (const EngineErrorCode ready = checkReady()) {
        return ready;
    }
    if (busyCallback_ != nullptr)
        busyCallback_(this, 1);
    // The callback gets 1 before and 0 after the command, and the 0 comes before the result is
    // tested, so a failed rewind does not leave the caller showing a busy drive.
    const uint16_t result = drive_->tapeRewind();
    if (busyCallback_ != nullptr)
        busyCallback_(this, 0);
    if (result != eScsiSuccess) {
        keepSense();
        return eRewindFailed;
    }
    // Mark counts start at the beginning of the tape. After a failed rewind the position is
    // unknown, and the old count is left alone.
    marksPassed_ = 0;
    return eEngineOk;
}

// Answers 1 when the drive replied and reported protection; a failed query also gives 0.
int TapeDevice::isWriteProtected()
{
    if (!drive_)
        checkReady();
    uint16_t flag = 0;
    return drive_->tapeWriteProtected(flag) == eScsiSuccess && flag != 0 ? 1 : 0;
}

// Data bytes per frame. Without ECC a frame is all data. With ECC the smaller size leaves room for
// parity, except on a drive of density 11h or 15h when the format version or sytos_ is nonzero. So
// density 11h with ECC and version 1 gives kFrameSize, but with version 0 and sytos_ 0 it gives
// kParityFrameDataSize. Reader and writer must reach the same answer, or record boundaries shift.
uint16_t TapeDevice::frameRule() const
{
    const uint8_t density = drive_ ? drive_->getDensityCode() : 0;
    const bool framedDrive = density == 0x11 || density == 0x15;
    if (getMediaInfo() == nullptr || getMediaInfo()->getEccFlag() == 0)
        return TapeRecordFormat::kFrameSize;
    if (!framedDrive || (getMediaInfo()->getFormatVersion() == 0 && sytos_ == 0))
        return kParityFrameDataSize;
    return TapeRecordFormat::kFrameSize;
}

// Forgets the bytes held and their damage. The tape does not move, and endOfData_ keeps its value,
// so callers that start afresh reset that flag themselves.
void TapeDevice::clearFrame()
{
    frameFill_ = 0;
    framePointer_ = 0;
    frameError_ = eEngineOk;
}

// Rewinds and reads the first block straight into the frame buffer, so bytes of a set still held
// there are lost; call it between sets. A null target fills the device's own media info.
EngineErrorCode TapeDevice::readMediaHeader(MediaInfo* target)
{
    if (const EngineErrorCode ready = checkReady())
        return ready;
    if (!transferBuffer_)
        return eOutOfMemory;
    // The sense data kept by the failed rewind tell a removed cartridge from a rewind error.
    if (rewind(1) != eEngineOk)
        return (senseData_.getByte(12) == kNoMedium) ? eNoMediaPresent : eRewindFailed;
    ScsiData view(blockSize_, frameAddress(0), eConventionalMemory);
    if (drive_->tapeRead(view, 1, 0) != eScsiSuccess) {
        keepSense();
        const uint8_t key = senseKey(senseData_);
        // Blank check comes before the filemark test, so an unused tape is told from one that has
        // a filemark where the header belongs.
        if (key == kBlankCheck)
            return eBlankMedium;
        if ((senseData_.getByte(2) & kFilemarkBit) != 0)
            return eInvalidTape;
        return key == kMediumError ? eMediaReadError : key == kHardwareError ? eHardwareReadError : eReadError;
    }
    TapeRecordFormat reader;
    return reader.readTapeHeader(frame(), target != nullptr ? *target : media(), blockSize_, drive_->getDensityCode());
}

// Writes the tape header and the mark behind it at the start of a volume. The first volume fixes
// the block size; later volumes have to use the same one, because carried data and block positions
// of the set are counted in it.
EngineErrorCode TapeDevice::prepareNewSet()
{
    if (const EngineErrorCode ready = checkReady())
        return ready;
    if (!transferBuffer_)
        return eOutOfMemory;
    if (media().getVolumeNumber() <= 1) {
        if (!usableBlockSize(drive_->getBlockSize())) {
            // On a first volume an unsuitable size is replaced, as no data of the set depend on it
            // yet.
            drive_->tapeSetBlockSize(1024);
            blockSize_ = drive_->getBlockSize();
        }
        firstBlockSize_ = blockSize_;
    } else {
        if (drive_->getBlockSize() != firstBlockSize_) {
            // The block size is changed with the tape at its beginning, and the drive is checked
            // again before the header is written.
            if (rewind(1) != eEngineOk)
                return eRewindFailed;
            if (drive_->tapeSetBlockSize(firstBlockSize_) != eScsiSuccess || !usableBlockSize(drive_->getBlockSize()))
                return eBlockSizeNotSet;
            if (const EngineErrorCode ready = checkReady())
                return ready;
        }
        frameDataSize_ = frameRule();
        frameFill_ = 0;
    }
    // Sets written behind this header are read with the frames of the format it names.
    media().setFormatVersion(1);
    TapeRecordFormat writer;
    uint32_t used = 0;
    if (const EngineErrorCode rc = writer.writeTapeHeader(frame(), used, media(), blockSize_))
        return rc;
    if (const EngineErrorCode rc = rewind(1))
        return rc;
    // The header goes out as a transfer of its own, of the length the format reported, and not as
    // a whole frame.
    ScsiData view(used, frameAddress(0), eConventionalMemory);
    const uint16_t written = drive_->tapeWrite(view, 1);
    // Clears the header from the buffer in which the set's frames are built next.
    std::memset(frame(), 0, kTransferSize);
    const EngineErrorCode rc = classifyWrite(written);
    // A tape that is already full at its header has no room for a set, so the three end conditions
    // become one error and no next volume is asked for.
    if (rc == eEarlyWarning || rc == eMediumFull || rc == eEndOfTape)
        return eEndOfTape;
    if (rc != eEngineOk)
        return rc;
    // This mark is number 1. The first set begins behind it, which is why set starts count from 1.
    return writeMark();
}

// Modes 1 and 2 open for writing behind the last set; other modes look for the set that media()
// describes. When reading, a nonzero flag stops at the beginning of the tape without a search.
EngineErrorCode TapeDevice::openSet(int mode, int flag)
{
    if (const EngineErrorCode ready = checkReady())
        return ready;
    if (!transferBuffer_)
        return eOutOfMemory;
    if (!format_)
        format_.reset(new (std::nothrow) TapeRecordFormat());
    if (!format_)
        return eOutOfMemory;
    // Depends on the ECC flag and format version already in the media info, so these must be known
    // before the set is opened. The carry is shared and is emptied below, or bytes of an abandoned
    // set would enter this one.
    frameDataSize_ = frameRule();
    clearFrame();
    endOfData_ = false;
    carrying_ = false;
    carry_.clear();
    if (!staging_)
        staging_.reset(new (std::nothrow) uint8_t[kStagingSize]);
    if (!staging_)
        return eOutOfMemory;
    if (mode == 1 || mode == 2) {
        writing_ = true;
        // Still 0 when this object did not prepare the tape, as when a set is added to a tape
        // written earlier. prepareNewSet compares later volumes with it.
        if (firstBlockSize_ == 0)
            firstBlockSize_ = blockSize_;
        return findAppendPoint();
    }
    writing_ = false;
    if (const EngineErrorCode rc = rewind(0))
        return rc;
    if (flag != 0)
        return eEngineOk;
    uint32_t skipped = 0;
    if (drive_->tapeSkip(1, skipped, eSkipMarks) != 0) {
        keepSense();
        return eSkippingMarks;
    }
    marksPassed_ = 1;
    // Headers met on the way are read into a copy, because media() holds the set being looked for
    // and must not be overwritten. The format version is carried over for the parser and the
    // probe.
    MediaInfo work;
    work.setFormatVersion(media().getFormatVersion());
    EngineErrorCode rc = readSetHeader(&work);
    while (rc == eEngineOk || rc == eVolumeStartRecord) {
        // Sets are told apart by more than their 2-second time stamp: two sets of one name made
        // within it differ in where they begin. A continuation always opens its volume, and a
        // catalog written before the start was kept knows none.
        const bool sameStart = rc == eVolumeStartRecord || media().getSetStart() == 0 ||
                               media().getSetStart() == marksPassed_;
        // With two sets of equal name, comment and time stamp at marks 1 and 2, and a stored start
        // of 2, the first is passed over and the second is taken.
        if (work.getSetDate() == media().getSetDate() && work.getSetTime() == media().getSetTime() &&
            sameText(work.setName(), media().setName()) && sameText(work.setComment(), media().setComment()) &&
            sameStart)
            return eEngineOk;
        // The rest of the header's frame belongs to the set being passed and must not be handed
        // out as the next header.
        clearFrame();
        if (const EngineErrorCode probed = format_->probeEndOfData(work, *drive_)) {
            keepSense();
            return probed;
        }
        // Keeps the count in step with the tape, since sameStart compares it with the stored start
        // on the next round.
        ++marksPassed_;
        rc = readSetHeader(&work);
    }
    return rc;
}

// Hops from mark to mark and reads one block behind each. For header, mark, set, mark, blank tape,
// the first hop counts 1 and finds a set header, the second counts 2 and finds blank tape, so the
// new set starts at mark 2. The tape is left where the set is to be written.
EngineErrorCode TapeDevice::findAppendPoint()
{
    if (rewind(1) != eEngineOk)
        return eEndOfDataNotFound;
    uint32_t marks = 0;
    bool behindMark = false;
    for (;;) {
        uint32_t skipped = 0;
        // After a read that ran into a mark the tape already stands behind that mark; another skip
        // would jump over a whole set.
        if (!behindMark && drive_->tapeSkip(1, skipped, eSkipMarks) != 0)
            break;
        marks += behindMark ? 0 : 1;
        behindMark = false;
        ScsiData block(blockSize_, frameAddress(0), eConventionalMemory);
        if (drive_->tapeRead(block, 1, 0) == eScsiSuccess) {
            // A full volume's continuation record is the last thing on it.
            if (format_->recordType(frame()) == eVolumeEndRecord)
                return setAppendPoint(marks);
            continue;
        }
        keepSense();
        if (senseKey(senseData_) == kBlankCheck)
            return setAppendPoint(marks);
        // Neither data, blank tape nor a mark: the position can no longer be trusted, so nothing
        // may be appended.
        if ((senseData_.getByte(2) & kFilemarkBit) == 0)
            return eEndOfDataNotFound;
        ++marks;
        behindMark = true;
    }
    keepSense();
    // A tape without a single mark has no finished header to append behind.
    if (marks == 0)
        return eEndOfDataNotFound;
    // The data behind the last mark end without a mark of their own: a set that was never
    // closed, which the new set replaces.
    uint32_t skipped = 0;
    // The failed skip left the tape somewhere in the unclosed data, so the last mark is found
    // again by counting from the beginning.
    if (rewind(1) != eEngineOk || drive_->tapeSkip(marks, skipped, eSkipMarks) != 0) {
        keepSense();
        return eEndOfDataNotFound;
    }
    return setAppendPoint(marks);
}

// The count is kept in the media info as the set's start, which openSet later compares with
// marksPassed_ to tell equal sets apart.
EngineErrorCode TapeDevice::setAppendPoint(uint32_t marks)
{
    marksPassed_ = marks;
    media().setSetStart(marks);
    return eEngineOk;
}

// Staging buffer and format are gone afterwards, so openSet has to run before another record is
// handled. Clearing writing_ makes a second closeSet do nothing.
void TapeDevice::releaseWriting()
{
    carry_.clear();
    carrying_ = false;
    staging_.reset();
    format_.reset();
    writing_ = false;
}

// After reading, just the frame is forgotten; staging buffer and format stay for the next set.
EngineErrorCode TapeDevice::closeSet(int writing, int abort)
{
    if (writing == 0 || !writing_) {
        if (writing == 0)
            clearFrame();
        return eEngineOk;
    }
    // The partial frame is dropped and no closing mark is written. The next findAppendPoint sees
    // data without a mark and puts its set in their place.
    if (abort != 0) {
        releaseWriting();
        return eEngineOk;
    }
    // The order matters: the last partial frame must be on tape before the mark that ends the set.
    // Resources are released whether or not these steps succeed.
    EngineErrorCode rc = padFrame();
    if (rc == eEngineOk) {
        rc = writeMark();
        if (rc == eEngineOk && rewind(1) != eEngineOk)
            rc = eRewindFailed;
    }
    releaseWriting();
    return rc;
}

// Turns the sense data of a failed write into an engine code. Byte 2 of 40h with a residue of 3
// means three blocks were not written, eEarlyWarning; with a residue of 0 the transfer is
// complete, eMediumFull. 43h gives eEndOfMedium and 44h eEndOfTape, while 03h without the
// end-of-medium bit is a plain eMediaWriteError.
EngineErrorCode TapeDevice::classifyWrite(uint16_t result)
{
    if (result == eScsiSuccess)
        return eEngineOk;
    keepSense();
    const uint8_t key = senseKey(senseData_);
    if ((senseData_.getByte(2) & kEomBit) == 0)
        return key == kMediumError ? eMediaWriteError : key == kHardwareError ? eHardwareWriteError : eWriteError;
    if (key == kNoSense || key == kRecoveredError || key == kVolumeOverflow)
        return senseData_.getDwordM(3) != 0 ? eEarlyWarning : eMediumFull;
    return key == kHardwareError ? eEndOfTape : eEndOfMedium;
}

EngineErrorCode TapeDevice::writeMark()
{
    if (drive_->tapeWriteMarks(1) == eScsiSuccess)
        return eEngineOk;
    keepSense();
    // Near the end of the medium the drive writes the mark and warns: the mark is there.
    const bool warned = (senseData_.getByte(2) & kEomBit) != 0 && senseKey(senseData_) == kNoSense &&
                        senseData_.getDwordM(3) == 0;
    return warned ? eEngineOk : eTapeMarkNotWritten;
}

// Sends one whole frame, with its parity if frames carry it. Frames have a fixed length, so a
// partly filled one must be padded first. eMediumFull means that this frame is complete on the
// volume and the next one belongs elsewhere.
EngineErrorCode TapeDevice::writeFrame()
{
    if (framesCarryParity())
        if (const EngineErrorCode rc = format_->eccEncode(blockSize_, frame() + kParityFrameDataSize, frame()))
            return rc;
    ScsiData view(kTransferSize, frameAddress(0), eConventionalMemory);
    EngineErrorCode rc = classifyWrite(drive_->tapeWrite(view, 1));
    if (rc == eEarlyWarning) {
        // The residue counts blocks. With 1024-byte blocks and a residue of 3, the last 3072 bytes
        // of the frame are sent again. The cap keeps an odd residue from putting the start address
        // before the frame.
        const uint32_t unwritten = std::min(senseData_.getDwordM(3) * blockSize_, kTransferSize);
        ScsiData rest(unwritten, frameAddress(kTransferSize - unwritten), eConventionalMemory);
        rc = classifyWrite(drive_->tapeWrite(rest, 1));
        // Only a frame that is whole on this volume lets the set go on on the next; a tail
        // the drive refused leaves a torn frame.
        if (rc == eEngineOk || rc == eMediumFull)
            rc = eMediumFull;
        else if (rc == eEarlyWarning)
            rc = eEndOfMedium;
    }
    // The test hook counts every frame but only turns a WRITE that succeeded into a full tape.
    if (loopCount_ != 0) {
        // With a loop count of 2 and a counter of 0, three frames pass and the fourth reports a
        // full tape; the counter then restarts at 1, so the next full tape comes after two more
        // frames, on the third.
        if (frameCounter_ > loopCount_) {
            frameCounter_ = 1;
            if (rc == eEngineOk)
                rc = eMediumFull;
        } else {
            ++frameCounter_;
        }
    }
    return rc;
}

// Copies bytes into the frame and writes it whenever it is full. On return the frame is never
// full, so frameFill_ is 0 exactly when nothing waits to be written. Once a volume is full,
// further bytes go to carry_ and the answer stays eMediumFull until nextVolume clears the state.
EngineErrorCode TapeDevice::putBytes(const uint8_t* data, uint32_t count)
{
    if (carrying_) {
        carry_.insert(carry_.end(), data, data + count);
        return eMediumFull;
    }
    uint32_t done = 0;
    while (done < count) {
        // Takes what still fits: with 1024 bytes free, 3000 bytes fill and write this frame, and
        // the other 1976 start the next one.
        const uint32_t take = std::min(count - done, frameDataSize_ - frameFill_);
        std::memcpy(frame() + frameFill_, data + done, take);
        frameFill_ += take;
        done += take;
        if (frameFill_ < frameDataSize_)
            break;
        // The next frame overwrites this one's data area before it is written.
        const EngineErrorCode rc = writeFrame();
        frameFill_ = 0;
        if (rc != eEngineOk) {
            // Behind a full volume everything belongs to the next one; another failure ends
            // the set, and nothing is kept for it.
            carrying_ = rc == eMediumFull;
            // Bytes before done are already in the written frame. If the data ended exactly with
            // it, the carry stays empty, and padFrame relies on that to recognise a clean end.
            if (carrying_)
                carry_.insert(carry_.end(), data + done, data + count);
            return rc;
        }
    }
    return eEngineOk;
}

// Records are built whole in staging_ and then copied, because one may begin in this frame and end
// in the next, or on the next volume.
EngineErrorCode TapeDevice::putRecord(uint32_t used)
{
    return putBytes(staging_.get(), used);
}

// Adds padding records until the frame fills up and is written, which brings frameFill_ back to 0.
// With two free blocks and padding records of one block it takes two rounds; an empty frame gets
// no padding at all.
EngineErrorCode TapeDevice::padFrame()
{
    EngineErrorCode rc = eEngineOk;
    while (rc == eEngineOk && frameFill_ != 0) {
        uint32_t used = 0;
        if ((rc = format_->writeMarkRecord(staging_.get(), used, blockSize_)) != eEngineOk)
            return rc;
        format_->addByteCount(used);
        rc = putRecord(used);
    }
    // Padding ends a frame that is whole on the volume: a full volume behind it has nothing
    // to carry, and the set's closing frame and mark still fit in the early-warning zone.
    if (rc == eMediumFull && carry_.empty()) {
        carrying_ = false;
        return eEngineOk;
    }
    return rc;
}

// File data take whole blocks: 1500 bytes in 1024-byte blocks become 2048, the last 548 of them
// zeros. A count of 0 still takes one block of zeros. blockPosition_ does not move here, since
// writeFile has already counted the data.
EngineErrorCode TapeDevice::writeData(const uint8_t* data, uint32_t count, uint32_t* written)
{
    *written = 0;
    const uint32_t length = wholeBlocks(std::max(count, 1u));
    // The block's tail is padded here: the caller's buffer ends with its data. Behind a
    // full frame the padding is carried with the data.
    static const uint8_t zeros[1024] = {};
    EngineErrorCode rc = putBytes(data, count);
    const EngineErrorCode padded = putBytes(zeros, length - count);
    if (rc == eEngineOk)
        rc = padded;
    // Without this test a counter smaller than the padded length would wrap to a huge value, and
    // the next volume would get a wrong position from it.
    if (format_->getByteCount() >= length)
        format_->subtractByteCount(length);
    else
        format_->setByteCount(0);
    // On a full volume the caller's bytes still count as written: they are either on tape or in
    // the carry, and must not be sent again.
    if (rc == eEngineOk || rc == eMediumFull)
        *written = count;
    return rc;
}

// Position 0 is the set header itself, so what follows starts at 1. readSetHeader sets the same
// value, and positions in the catalog hold for both sides.
EngineErrorCode TapeDevice::writeSetStart()
{
    uint32_t used = 0;
    if (const EngineErrorCode rc = format_->writeSetHeader(staging_.get(), used, media(), blockSize_))
        return rc;
    blockPosition_ = 1;
    return putRecord(used);
}

EngineErrorCode TapeDevice::writeSetEnd()
{
    uint32_t used = 0;
    if (const EngineErrorCode rc = format_->writeSetEndRecord(staging_.get(), used, media(), blockSize_))
        return rc;
    // Blocks are counted before the record is put, because the count needs the frame's fill at the
    // place where the record begins.
    format_->countBlocks(used, blockSize_, blockPosition_, framesCarryParity(), frameFill_);
    if (const EngineErrorCode rc = putRecord(used))
        return rc;
    return padFrame();
}

// A drive record has no file data behind it, so the counter of waiting bytes is set to 0.
EngineErrorCode TapeDevice::writeDrive(DriveEntry* drive)
{
    DriveRecordData record;
    record.kind = drive->getKind();
    record.driveNumber = drive->getDriveNumber();
    record.label = drive->getLabel();
    uint32_t used = 0;
    if (const EngineErrorCode rc = format_->writeDriveRecord(staging_.get(), used, record, blockSize_))
        return rc;
    format_->setByteCount(0);
    format_->countBlocks(used, blockSize_, blockPosition_, framesCarryParity(), frameFill_);
    return putRecord(used);
}

// The record holds the full path with its drive letter. rebuildCatalog derives the folder's name,
// its depth and whether it is the root from this path alone.
EngineErrorCode TapeDevice::writeDirectory(DirectoryNode* directory)
{
    const std::string path = directory->getFullPath(directory->getDriveLetter());
    uint32_t used = 0;
    format_->setByteCount(2 * blockSize_);
    if (const EngineErrorCode rc = format_->writeDirectoryRecord(staging_.get(), used, path.c_str(), blockSize_))
        return rc;
    format_->countBlocks(used, blockSize_, blockPosition_, framesCarryParity(), frameFill_);
    format_->setByteCount(0);
    return putRecord(used);
}

// Puts the file's record and counts the blocks of record and data together; the data then come
// through writeData. A file whose status is not good is passed over with eEngineOk and leaves
// nothing on tape.
EngineErrorCode TapeDevice::writeFile(const FileRecordData& record)
{
    if (fileStatus_ != kFileStatusGood)
        return eEngineOk;
    uint32_t used = 0;
    if (format_->writeFileRecord(staging_.get(), used, record, blockSize_) != eEngineOk)
        return eInvalidBlockSize;
    // Kept for splitFile, in case the volume fills up within this file's data.
    lastFile_ = record;
    // A file of 1500 bytes counts 2048 in 1024-byte blocks; an empty file counts nothing, so no
    // data block may follow its record.
    const uint32_t data = record.getSize() == 0 ? 0 : wholeBlocks(record.getSize());
    format_->countBlocks(used + data, blockSize_, blockPosition_, framesCarryParity(), frameFill_);
    // From here the counter holds the file's bytes that no frame has taken yet.
    format_->setByteCount(data);
    return putRecord(used);
}

// Holds the bytes that were really copied. A rebuild uses this count to correct the file's catalog
// entry and mark it as a failed copy.
EngineErrorCode TapeDevice::writeFileEnd()
{
    uint32_t used = 0;
    if (const EngineErrorCode rc =
            format_->writeFileEndRecord(staging_.get(), used, getCurrentRecord(), getByteCount(), blockSize_))
        return rc;
    format_->setByteCount(0);
    format_->countBlocks(used, blockSize_, blockPosition_, framesCarryParity(), frameFill_);
    return putRecord(used);
}

// The record may still be waiting in the frame afterwards; the padding done by closeSet brings it
// to the tape.
EngineErrorCode TapeDevice::finishSet()
{
    uint32_t used = 0;
    if (const EngineErrorCode rc = format_->writeSetCloseRecord(staging_.get(), used, media(), blockSize_))
        return rc;
    format_->countBlocks(used, blockSize_, blockPosition_, framesCarryParity(), frameFill_);
    return putRecord(used);
}

// Called twice for a change of volume: with a nonzero flag to end the full tape, then with 0 once
// the next cartridge is in. The carry and the byte counter link the two calls, so no record may be
// put between them.
EngineErrorCode TapeDevice::nextVolume(int flag)
{
    if (!format_ || !drive_)
        return eNoFileObject;
    if (flag != 0) {
        // writeData has already subtracted the carried bytes, yet they are not on this volume.
        // Added back, the counter holds all that the next volume must take of the file.
        format_->addByteCount(static_cast<uint32_t>(carry_.size()));
        blockPosition_ = 1;
        // The continuation record fills the first block of its frame, hence the fill of one block.
        // The result is the position behind the file's rest: 3072 bytes in 1024-byte blocks, with
        // no parity crossed, give 4.
        format_->countBlocks(format_->getByteCount(), blockSize_, blockPosition_, framesCarryParity(), blockSize_);
        // Raised before the continuation record is built, which receives the new numbers;
        // prepareNewSet later takes its later-volume branch because of them.
        media().setVolumeNumber(media().getVolumeNumber() + 1);
        media().setSetVolume(static_cast<uint16_t>(media().getSetVolume() + 1));
        // Readers and findAppendPoint look for the volume-end record directly behind a mark.
        if (const EngineErrorCode rc = writeMark())
            return rc;
        uint32_t used = 0;
        if (const EngineErrorCode rc = format_->writeContinuationRecord(frame(), used, blockSize_, media(),
                                                                        blockPosition_, splitFile(), true))
            return rc;
        ScsiData view(used, frameAddress(0), eConventionalMemory);
        const EngineErrorCode rc = classifyWrite(drive_->tapeWrite(view, 1));
        std::memset(frame(), 0, kTransferSize);
        // The tape is ending, so the end-of-medium warnings are expected here and count as
        // success.
        if (rc != eEngineOk && rc != eMediumFull && rc != eEarlyWarning)
            return rc;
        return rewind(1);
    }
    if (const EngineErrorCode rc = prepareNewSet())
        return rc;
    clearFrame();
    // The carried bytes move out before the 1200h record goes in: a frame they fill may
    // carry again, and the counter then gets what is carried anew from nextVolume(1).
    std::vector<uint8_t> carried;
    carried.swap(carry_);
    carrying_ = false;
    blockPosition_ = 1;
    format_->countBlocks(format_->getByteCount(), blockSize_, blockPosition_, framesCarryParity(), blockSize_);
    uint32_t used = 0;
    if (const EngineErrorCode rc = format_->writeContinuationRecord(staging_.get(), used, blockSize_, media(),
                                                                    blockPosition_, splitFile(), false))
        return rc;
    // The continuation record has to be first on the new volume: openNextVolume reads it there
    // before it takes any of the file's data.
    if (const EngineErrorCode rc = putRecord(used))
        return rc;
    // The carried bytes are about to go into frames, so they leave the counter again. putBytes may
    // fill this volume too, and its eMediumFull goes to the caller as usual.
    format_->subtractByteCount(static_cast<uint32_t>(carried.size()));
    return carried.empty() ? eEngineOk : putBytes(carried.data(), static_cast<uint32_t>(carried.size()));
}

const FileRecordData& TapeDevice::splitFile() const
{
    // The engine hands the file being written in its status text, named by its full path, so
    // that a catalog rebuilt from the next volume alone can place the file's rest.
    if (operation_ != nullptr && operation_->status.currentNode != nullptr && operation_->status.subtype == 13 &&
        operation_->status.text.getName().find('\\') != std::string::npos)
        return operation_->status.text;
    // Otherwise the record last given to writeFile names the file.
    return lastFile_;
}

// Refills the frame from the tape. The needed count matters for a short last frame alone: if the
// data end before that many bytes, the answer is eEndOfSets. A damaged frame still returns
// eEngineOk and leaves its error in frameError_, so callers have to look there before they use the
// bytes.
EngineErrorCode TapeDevice::readFrame(uint32_t needed)
{
    clearFrame();
    const bool parity = framesCarryParity();
    const uint32_t length = parity ? kTransferSize : frameDataSize_;
    const uint32_t requested = length / blockSize_;
    ScsiData view(length, frameAddress(0), eConventionalMemory);
    if (drive_->tapeRead(view, 1, 0) == eScsiSuccess) {
        // A frame that cannot be repaired still holds its blocks, for a seek to pass; every
        // read that takes bytes from it fails.
        frameFill_ = frameDataSize_;
        frameError_ = parity ? format_->eccCheck(frame()) : eEngineOk;
        return eEngineOk;
    }
    keepSense();
    const uint8_t key = senseKey(senseData_);
    const bool filemark = (senseData_.getByte(2) & kFilemarkBit) != 0;
    // Capped at the request, so the subtraction for a short frame cannot wrap below zero.
    const uint32_t residue = std::min(senseData_.getDwordM(3), requested);
    if (filemark)
        ++marksPassed_;
    if (key == kMediumError && !filemark && residue != 0) {
        // The drive stands behind the unreadable block: passing the rest of the frame keeps
        // every later frame aligned, and only reads from this one fail.
        uint32_t skipped = 0;
        // The residue includes the unreadable block, which the drive has passed. With a residue of
        // 5, four blocks of the frame are still ahead.
        if (residue > 1 && drive_->tapeSkip(residue - 1, skipped, eSkipBlocks) != 0) {
            keepSense();
            return eMediaReadError;
        }
        frameFill_ = frameDataSize_;
        frameError_ = eMediaReadError;
        return eEngineOk;
    }
    // The mark came before a single block was read, so the set ended on a frame boundary. The
    // record behind it tells whether the set goes on on another volume or a new one begins.
    if (filemark && residue == requested) {
        ScsiData next(blockSize_, frameAddress(0), eConventionalMemory);
        drive_->tapeRead(next, 1, 0);
        const int type = format_->recordType(frame());
        if (type == eVolumeEndRecord)
            return eNextVolumeToRead;
        return type == eSetHeaderRecord ? eEndOfSets : eUnexpectedAfterMark;
    }
    if (filemark || key == kBlankCheck) {
        // Of 16 blocks asked with a residue of 10, six arrived: 6144 bytes at 1024 each. That
        // satisfies a need of 4096, but not one of 8192.
        const uint32_t transferred = (requested - residue) * blockSize_;
        if (transferred < needed)
            return eEndOfSets;
        frameFill_ = transferred;
        endOfData_ = true;
        return eEngineOk;
    }
    return key == kMediumError ? eMediaReadError : key == kHardwareError ? eHardwareReadError : eReadError;
}

// Takes whole blocks from the frame and refills it at most once, so a request may span two frames
// but not three. got tells how many usable bytes arrived, also when the result is an error.
EngineErrorCode TapeDevice::readData(uint8_t* data, uint32_t count, uint32_t* got)
{
    *got = 0;
    if (!format_ || !drive_ || blockSize_ == 0)
        return eNoFileObject;
    const uint32_t length = wholeBlocks(std::max(count, 1u));
    // Whole blocks are consumed, but only `count` bytes reach the caller's buffer.
    if (frameFill_ >= length) {
        std::memcpy(data, frame() + framePointer_, count);
        // Frame and position move on even when the frame is damaged, so that the next read
        // continues at the right block.
        framePointer_ += length;
        frameFill_ -= length;
        blockPosition_ += length / blockSize_;
        const EngineErrorCode damaged = frameError_;
        passParityOfUsedFrame();
        *got = damaged == eEngineOk ? count : 0;
        return damaged;
    }
    // The short last frame is used up. The flag is cleared as the end is reported, so a later read
    // goes to the tape again.
    if (endOfData_) {
        endOfData_ = false;
        return eEndOfSets;
    }
    const uint32_t first = frameFill_;
    std::memcpy(data, frame() + framePointer_, std::min(first, count));
    blockPosition_ += first / blockSize_;
    frameFill_ = 0;
    // Saved now, because readFrame clears frameError_ for the new frame.
    const EngineErrorCode damagedFirst = first != 0 ? frameError_ : eEngineOk;
    if (first != 0)
        passParityOfUsedFrame();
    *got = std::min(first, count);
    // On failure got already holds the part taken from the old frame, which matters when a volume
    // ends in the middle of the data.
    if (const EngineErrorCode rc = readFrame(length - first))
        return rc;
    const uint32_t rest = std::min(length - first, frameFill_);
    // Stops at the caller's count although whole blocks are consumed. For 1500 bytes with 1024
    // left in the old frame, 476 are copied here and the other 548 are padding.
    std::memcpy(data + first, frame(), count > first ? std::min(count - first, rest) : 0);
    framePointer_ = rest;
    frameFill_ -= rest;
    blockPosition_ += rest / blockSize_;
    passParityOfUsedFrame();
    // Only bytes of sound frames count as got.
    if (damagedFirst != eEngineOk) {
        *got = 0;
        return damagedFirst;
    }
    if (frameError_ != eEngineOk)
        return frameError_;
    *got = std::min(count, first + rest);
    return eEngineOk;
}

// Called wherever reading may have emptied the frame. A short frame at the end of the data has no
// parity behind it and adds nothing.
void TapeDevice::passParityOfUsedFrame()
{
    // Positions count a frame's parity blocks behind its last data block, as the writer
    // counts them once the frame is full.
    if (frameFill_ == 0 && framesCarryParity() && !endOfData_)
        blockPosition_ += TapeRecordFormat::kParitySize / blockSize_;
}

// Reads into staging_, overwriting the record there, so a record must be parsed before the next
// call. A short read is an error because records are parsed as whole blocks.
EngineErrorCode TapeDevice::readBlocks(uint32_t bytes)
{
    uint32_t got = 0;
    const EngineErrorCode rc = readData(staging_.get(), bytes, &got);
    if (rc != eEngineOk)
        return rc;
    return got < bytes ? eIncorrectByteCount : eEngineOk;
}

// Expects the tape directly behind a mark. Held bytes are dropped so that the header is read from
// the tape. A continuation record is told apart by eVolumeStartRecord; other parser results come
// back as eEngineOk, and openSet decides by comparing the contents.
EngineErrorCode TapeDevice::readSetHeader(MediaInfo* target)
{
    if (!format_ || !staging_)
        return eNoFileObject;
    clearFrame();
    endOfData_ = false;
    uint32_t got = 0;
    if (const EngineErrorCode rc = readData(staging_.get(), blockSize_, &got))
        return rc;
    if (got == 0)
        return eEngineOk;
    if (got < blockSize_)
        return eIncorrectByteCount;
    const EngineErrorCode parsed = format_->readSetHeader(staging_.get(), target != nullptr ? *target : media());
    blockPosition_ = 1;
    return parsed == eVolumeStartRecord ? EngineErrorCode{eVolumeStartRecord} : eEngineOk;
}

// Format versions other than 1 are read as having no drive record, so nothing is consumed. In a
// damaged frame the block has still been passed, and the walk can go on.
EngineErrorCode TapeDevice::readDrive(DriveEntry*)
{
    if (media().getFormatVersion() != 1)
        return eEngineOk;
    const EngineErrorCode rc = readBlocks(blockSize_);
    if (rc == eEccCorrectionFailure || rc == eMediaReadError)
        return eEngineOk;
    if (rc != eEngineOk)
        return rc;
    DriveRecordData record;
    return format_->readDriveRecord(staging_.get(), record);
}

EngineErrorCode TapeDevice::readDirectory(DirectoryNode*)
{
    // One block applies just for sytos_ 1 with sytos132_ 0. The number must agree with the tape: a
    // block too few or too many would shift the records read after it.
    const uint32_t blocks = (sytos_ == 1 && sytos132_ == 0) ? 1 : 2;
    // The catalog names the folder: a damaged frame fails only the files read from it, and
    // a record that a volume change split leaves its rest for the next volume's first read.
    const EngineErrorCode rc = readBlocks(blocks * blockSize_);
    if (rc == eEccCorrectionFailure || rc == eMediaReadError || rc == eNextVolumeToRead)
        return eEngineOk;
    if (rc != eEngineOk)
        return rc;
    std::string path;
    return format_->readDirectoryRecord(staging_.get(), path);
}

// Checks that the tape stands at the file the catalog means before its data are used. On success
// the data blocks come next.
EngineErrorCode TapeDevice::readFile(FileNode* file)
{
    if (const EngineErrorCode rc = readBlocks(blockSize_))
        return rc;
    FileRecordData onTape;
    if (const EngineErrorCode rc = format_->readFileRecord(staging_.get(), onTape))
        return rc;
    // A rebuild has no catalog entry yet to compare with.
    if (getOperation() != nullptr && getOperation()->getKind() == kOperationRebuild)
        return eEngineOk;
    FileRecordData expected;
    if (file != nullptr)
        file->read(&expected);
    // One differing field is enough: the same name with another time belongs to a different copy
    // of the file.
    const bool same = onTape.getName() == expected.getName() && onTape.getAttribute() == expected.getAttribute() &&
                      onTape.getTime() == expected.getTime() && onTape.getDate() == expected.getDate() &&
                      onTape.getSize() == expected.getSize();
    return same ? eEngineOk : eFileRecordDiffers;
}

// Leaves the number of bytes really copied in byteCount_.
EngineErrorCode TapeDevice::readFileEnd()
{
    if (const EngineErrorCode rc = readBlocks(blockSize_))
        return rc;
    FileRecordData record;
    uint32_t copied = 0;
    if (const EngineErrorCode rc = format_->readFileEndRecord(staging_.get(), record, copied))
        return rc;
    byteCount_ = copied;
    return eEngineOk;
}

// The 144 bytes are rounded up, so exactly one block is passed at either usable block size.
EngineErrorCode TapeDevice::skipRecord()
{
    uint32_t got = 0;
    return readData(staging_.get(), 144, &got);
}

// Moves forward by blocks, parity blocks included, because positions count them. It goes from the
// held frame over whole frames to the leading blocks of the target frame, and keeps the tape on a
// frame boundary, which readFrame depends on.
EngineErrorCode TapeDevice::skipBlocks(uint32_t count)
{
    if (count == 0)
        return eEngineOk;
    const uint32_t held = frameFill_ / blockSize_;
    if (held >= count) {
        framePointer_ += count * blockSize_;
        frameFill_ -= count * blockSize_;
        blockPosition_ += count;
        passParityOfUsedFrame();
        return eEngineOk;
    }
    // The rest of this frame and its parity, then whole frames spaced over unread; only the
    // target frame's leading blocks go through the read path.
    uint32_t rest = count;
    if (frameFill_ != 0) {
        // With two data blocks held and two parity blocks behind them, a move of 10 uses up 4 here
        // and leaves 6.
        const uint32_t passed = std::min(rest, held + (framesCarryParity() ? TapeRecordFormat::kParitySize / blockSize_ : 0));
        rest -= passed;
        blockPosition_ += passed;
        clearFrame();
    }
    if (endOfData_) {
        endOfData_ = false;
        return eEndOfSets;
    }
    // If a frame has 32 blocks and 70 remain, 64 are spaced over and 6 are read. Spacing all 70
    // would leave the tape inside a frame, and later frames would be read out of line.
    const uint32_t leading = rest % (kTransferSize / blockSize_);
    uint32_t whole = rest - leading;
    while (whole != 0) {
        uint32_t skipped = 0;
        const uint16_t result = drive_->tapeSkip(whole, skipped, eSkipBlocks);
        if (result == 0) {
            blockPosition_ += whole;
            break;
        }
        keepSense();
        // The set ended within the move; the record behind the mark shows whether it continues on
        // another volume.
        if (result == eSkipFilemark) {
            ++marksPassed_;
            return recordBehindMark();
        }
        // An unreadable block was passed: the skip goes on behind it.
        if (result == eSkipError && senseKey(senseData_) == kMediumError && skipped < whole) {
            // The bad block itself counts as passed. With 64 to go and 9 skipped, the position
            // rises by 10 and 54 remain.
            blockPosition_ += skipped + 1;
            whole -= skipped + 1;
            continue;
        }
        // Recorded data that end without a mark mean that the rest of the set lies on the next
        // volume.
        return result == eSkipSeekFailed && senseKey(senseData_) == kBlankCheck ? eNextVolumeToRead : eSkippingData;
    }
    if (leading == 0)
        return eEngineOk;
    std::vector<uint8_t> work(leading * blockSize_);
    uint32_t got = 0;
    const EngineErrorCode rc = readData(work.data(), leading * blockSize_, &got);
    // A damaged target frame fails the reads that take its bytes, not the move to it.
    return rc == frameError_ ? eEngineOk : rc;
}

// Called with the tape just behind a mark. A failed read means nothing more is recorded there.
EngineErrorCode TapeDevice::recordBehindMark()
{
    clearFrame();
    ScsiData next(blockSize_, frameAddress(0), eConventionalMemory);
    if (drive_->tapeRead(next, 1, 0) != eScsiSuccess) {
        keepSense();
        return eEndOfSets;
    }
    if (format_->recordType(frame()) == eVolumeEndRecord)
        return eNextVolumeToRead;
    // Any other record is the unread start of what follows.
    frameFill_ = blockSize_;
    return eEndOfSets;
}

// Moves forward only. For a position already passed the set must be opened again, since the frames
// behind are no longer held.
EngineErrorCode TapeDevice::seek(uint32_t position)
{
    if (position < blockPosition_)
        return ePositionBehind;
    return skipBlocks(position - blockPosition_);
}

// Expects the new cartridge at its beginning: one skip passes the tape header and its mark. Unless
// the continuation record is found, its result goes back to the caller and the volume numbers stay
// unchanged.
EngineErrorCode TapeDevice::openNextVolume()
{
    // The cartridge was just put in: its unit attention is taken here.
    if (const EngineErrorCode ready = checkReady())
        return ready;
    uint32_t skipped = 0;
    if (drive_->tapeSkip(1, skipped, eSkipMarks) != 0) {
        keepSense();
        return eSkippingMarks;
    }
    marksPassed_ = 1;
    endOfData_ = false;
    // Worked out again, because the density reported for the new cartridge takes part in the
    // choice.
    frameDataSize_ = frameRule();
    clearFrame();
    // The set on this volume starts with the record that continues the split file; the
    // file's data follow it.
    MediaInfo work;
    const EngineErrorCode rc = readSetHeader(&work);
    if (rc != eVolumeStartRecord)
        return rc;
    // The record names this volume's number; what is read from here on is catalogued
    // with it, one volume further into the set.
    media().setVolumeNumber(work.getSetVolume());
    media().setSetVolume(static_cast<uint16_t>(media().getSetVolume() + 1));
    if (getOperation() != nullptr && getOperation()->getKind() == kOperationRebuild)
        return setUpSplitFile();
    return eEngineOk;
}

// Works out how much of a split file lies on this volume. With 1024-byte blocks, no parity,
// position 4 and a size of 10000, there are three blocks; the last holds 784 bytes, so the answer
// is 2832.
uint32_t TapeDevice::splitFileBytes(uint32_t position, uint32_t size) const
{
    // Blocks 1 to P-1 behind the continuation record hold the rest of the file, with the
    // parity blocks of every frame they cross; only its last block may be partly used.
    if (position < 2 || blockSize_ == 0)
        return 0;
    uint32_t dataBlocks = position - 1;
    if (framesCarryParity()) {
        const uint32_t frameBlocks = kTransferSize / blockSize_;
        const uint32_t frameData = kParityFrameDataSize / blockSize_;
        // Block 0 is the continuation record at the start of a frame, so the remainder is the
        // block's place in its frame, and places from frameData on are parity.
        for (uint32_t block = 1; block < position; ++block)
            if (block % frameBlocks >= frameData)
                --dataBlocks;
    }
    if (dataBlocks == 0)
        return 0;
    // A size that is an exact multiple ends in a full block, not in one of 0 bytes.
    const uint32_t tail = size % blockSize_ == 0 ? blockSize_ : size % blockSize_;
    const uint32_t bytes = (dataBlocks - 1) * blockSize_ + tail;
    return std::min(bytes, size);
}

// Parses staging_, so it must run before another record is read. Afterwards the tape stands behind
// the file's rest, and fileSize_ holds that rest, not the size of the whole file.
EngineErrorCode TapeDevice::setUpSplitFile()
{
    uint32_t position = 0;
    FileRecordData file;
    TapeRecordFormat reader;
    if (const EngineErrorCode rc = reader.readContinuationRecord(staging_.get(), position, file))
        return rc;
    FileRecordData named;
    named.setName(file.getName().c_str());
    getOperation()->status.text = named;
    fileSize_ = splitFileBytes(position, file.getSize());
    byteCount_ = 1;
    return position > 1 ? skipBlocks(position - 1) : eEngineOk;
}

EngineErrorCode TapeDevice::readVolumeHeader(int flag)
{
    return readVolumeHeader(&media(), flag);
}

// Goes to the next set header, mark by mark. A nonzero flag passes continuations; 0 passes
// set-close records and stops at a continuation. The target is also filled by headers that are
// passed, so it is meaningful once the call succeeds.
EngineErrorCode TapeDevice::readVolumeHeader(MediaInfo* target, int skipContinuations)
{
    for (;;) {
        uint32_t skipped = 0;
        if (drive_->tapeSkip(1, skipped, eSkipMarks) != 0) {
            keepSense();
            return eEndOfData;
        }
        ++marksPassed_;
        clearFrame();
        uint32_t got = 0;
        // Behind the last set's mark the recorded data end: there is no further set.
        if (const EngineErrorCode rc = readData(staging_.get(), blockSize_, &got))
            return rc == eEndOfSets ? eEndOfData : rc;
        format_->readSetHeader(staging_.get(), *target);
        // The same mark count that setAppendPoint stores, so a set catalogued here can be found
        // again by openSet.
        target->setSetStart(marksPassed_);
        // Has to come before setUpSplitFile, which moves the position on from here.
        blockPosition_ = 1;
        const int type = format_->recordType(staging_.get());
        // Passing continuations stops at the next set that begins here, not at it.
        const bool passOn = skipContinuations != 0 ? type == eVolumeStartRecord
                                                   : TapeRecordHeader(staging_.get()).getType() == eSetCloseRecord;
        if (!passOn) {
            if (skipContinuations == 0 && type == eVolumeStartRecord && getOperation() != nullptr &&
                getOperation()->getKind() == kOperationRebuild)
                setUpSplitFile();
            return eEngineOk;
        }
    }
}

// Counts with the format's own arithmetic, so parity blocks inside the data are passed as well. An
// emptied frame counts as place 0, because the next block starts a new frame.
EngineErrorCode TapeDevice::skipData(uint32_t bytes)
{
    // The blocks the writer counted for the bytes from where the reader stands in its frame.
    uint32_t target = blockPosition_;
    format_->countBlocks(bytes, blockSize_, target, framesCarryParity(), frameFill_ == 0 ? 0 : framePointer_);
    return skipBlocks(target - blockPosition_);
}

// Success is reported as eSetEnded, so that the caller stops the walk instead of asking for
// another record. A truncated set has its last entry marked before the trailer is written behind
// it.
EngineErrorCode TapeDevice::endRebuiltSet(bool truncated)
{
    CatalogFile* catalog = operation_->getCatalogFile();
    if (truncated)
        catalog->markLastRecord(CatalogFile::kFileStatusTruncated);
    if (const EngineErrorCode rc = catalog->writeTrailer(media().getVolumeNumber(), operation_->getCounters()))
        return rc;
    return eSetEnded;
}

// Takes one record per call and writes the catalog entry it stands for. Padding, volume and
// set-close records come back as their type, and the caller decides how to go on. File data are
// skipped unread, so the next call finds the next record.
EngineErrorCode TapeDevice::rebuildCatalog()
{
    if (operation_ == nullptr || operation_->getCatalogFile() == nullptr || !format_)
        return eNoFileObject;
    CatalogFile* catalog = operation_->getCatalogFile();
    // Taken before the read moves it: the catalog needs the position of the record itself, for
    // seek to return to.
    const uint32_t position = blockPosition_;
    if (const EngineErrorCode rc = readBlocks(blockSize_))
        return rc;
    const uint16_t type = TapeRecordHeader(staging_.get()).getType();
    switch (type) {
    case eUnwrittenRecord:
    case ePaddingRecord:
    case eVolumeStartRecord:
    case eSetCloseRecord:
        return type;
    case eVolumeEndRecord:
        endOfData_ = false;
        return type;
    case eFileRecord: {
        FileRecordData data;
        if (const EngineErrorCode rc = format_->readFileRecord(staging_.get(), data))
            return rc;
        // No copy follows, so the file counts as processed and completed at once.
        operation_->getCounter(Operation::eProcessed).add(1, data.getSize());
        operation_->getCounter(Operation::eCompleted).add(1, data.getSize());
        operation_->status.text = data;
        CatalogEntryRecord entry(kCatalogFileType);
        if (!entry.setName(data.getName().c_str()))
            return eNameTooLong;
        entry.setAttributes(data.getAttribute());
        entry.setTime(data.getTime());
        entry.setDate(data.getDate());
        entry.setSize(data.getSize());
        // Taken as complete for now; a file-end record behind the data corrects it.
        entry.setBytesWritten(data.getSize());
        entry.setMediumPosition(position);
        entry.setVolumeNumber(media().getVolumeNumber());
        entry.setSetVolume(media().getSetVolume());
        if (const EngineErrorCode rc = catalog->writeFileRecord(entry))
            return rc;
        // An empty file has no data blocks. If the set ends inside the data, the entry just
        // written is marked truncated and the catalog is closed.
        const EngineErrorCode skipped = data.getSize() == 0 ? eEngineOk : skipData(data.getSize());
        return skipped == eEndOfSets ? endRebuiltSet(true) : skipped;
    }
    case eDirectoryRecord: {
        std::string path;
        if (const EngineErrorCode rc = format_->readDirectoryRecord(staging_.get(), path))
            return rc;
        // A path of "C:" is the root. It is listed as "C:\" with depth 0, while "C:\DOS\BIN" is
        // listed as BIN with depth 2.
        const bool root = path.find('\\', 2) == std::string::npos;
        // These formats have no drive record, so the drive's entry is made from the root folder
        // and has to precede it in the catalog.
        if (root && media().getFormatVersion() != 1 && !path.empty()) {
            CatalogDriveRecord drive;
            const char letter[3] = {path[0], ':', '\0'};
            drive.setDisplayText(letter);
            // Such tapes do not say what kind of drive it was; a drive of no kind lists nothing.
            drive.setDriveKind(kDriveOther);
            // C gives 2, in upper or lower case.
            drive.setDriveNumber(static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(path[0])) - 'A'));
            drive.setMediumPosition(position);
            drive.setVolumeNumber(media().getVolumeNumber());
            drive.setSetVolume(media().getSetVolume());
            if (const EngineErrorCode rc = catalog->writeDriveRecord(drive))
                return rc;
        }
        CatalogEntryRecord entry(kCatalogDirectoryType);
        const std::string name = root ? path.substr(0, 2) + "\\" : path.substr(path.rfind('\\') + 1);
        if (!entry.setName(name.c_str()))
            return eNameTooLong;
        entry.setDepth(static_cast<uint8_t>(std::count(path.begin(), path.end(), '\\')));
        entry.setMediumPosition(position);
        entry.setVolumeNumber(media().getVolumeNumber());
        entry.setSetVolume(media().getSetVolume());
        if (const EngineErrorCode rc = catalog->writeDirectoryRecord(entry))
            return rc;
        if (sytos132_ == 0)
            return eEngineOk;
        // One block was read above; with sytos132_ set, another is passed before the next record.
        const EngineErrorCode skipped = skipBlocks(1);
        return skipped == eEndOfSets ? endRebuiltSet(true) : skipped;
    }
    // Meeting one of these means that the set's records are finished, so the catalog gets its
    // trailer without a truncation mark.
    case eTapeHeaderRecord:
    case eSetHeaderRecord:
    case eTapeHeaderEndRecord:
    case eSetEndRecord:
        return endRebuiltSet(false);
    case eFileEndRecord: {
        FileRecordData data;
        uint32_t copied = 0;
        if (const EngineErrorCode rc = format_->readFileEndRecord(staging_.get(), data, copied))
            return rc;
        // Applies to the file entry written last, whose full size was entered before this record
        // was seen.
        return catalog->markLastRecord(kFileStatusCopyFailed, &copied);
    }
    case eDriveRecord: {
        DriveRecordData data;
        if (const EngineErrorCode rc = format_->readDriveRecord(staging_.get(), data))
            return rc;
        CatalogDriveRecord drive;
        if (!drive.setLabel(data.label.c_str()))
            return eNameTooLong;
        // Drive number 2 becomes "C:".
        const char letter[3] = {static_cast<char>('A' + data.driveNumber), ':', '\0'};
        drive.setDisplayText(letter);
        drive.setDriveKind(data.kind);
        drive.setDriveNumber(data.driveNumber);
        drive.setMediumPosition(position);
        drive.setVolumeNumber(media().getVolumeNumber());
        drive.setSetVolume(media().getSetVolume());
        return catalog->writeDriveRecord(drive);
    }
    // An unknown record is passed as one block, and the walk goes on with the next call.
    default:
        return eEngineOk;
    }
}
