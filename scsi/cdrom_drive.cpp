/*
 * Drives a CD-ROM unit through the MSCDEX-style driver interface, addressed by drive letter. Most
 * ioctl methods build a request block, pass it to cdxSendDeviceDriverRequest and read the answer
 * from the block only when the result is 1. That method leaves the driver's status word in
 * requestStatus_, which the disc change handling reads afterwards, so each new request overwrites
 * the previous status. SCSI commands go through the base class, but scsiRequest first has to
 * notify the driver.
 */
#include "cdioctl.h"

#include <cctype>
#include <cstring>

#include "platform/dlls/busgate/cdrom_calls.h"
#include "scsi/unit_ready.h"

namespace {

constexpr uint16_t eDiscChangeStatus = 0x800F;
// Equal to eDiscChangeStatus but used as a mask: any one of these bits asks for a resend, while a
// disc change needs the whole word to match. A status of 0x8002 is resent but is no disc change.
constexpr uint16_t eResendMask = 0x800F;

// toupper is undefined for negative values other than EOF, so the letter passes through unsigned
// char first.
char upper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

// Requests that carry a transfer address: 0 there means a buffer that was never allocated.
bool addressesUsable(const CdromIoctlBlock& request)
{
    if (request.getRealModeAddress() == 0)
        return false;
    // The qualified call uses ScsiData's own byte access, whatever a request class may declare
    // under the same name.
    uint8_t command = request.ScsiData::getByte(2);
    bool transfers = command == eCdromIoctlInput || command == eCdromIoctlOutput || command == eCdromReadLong;
    // Requests without a transfer pass with any value at offset 14, since the field is checked for
    // the three transferring commands only.
    return !transfers || request.getDwordI(14) != 0;
}

// The driver writes what a request asks for, whatever the buffer holds.
bool holds(const ScsiData& buffer, uint64_t bytes)
{
    // The size is taken as 64 bits so that a caller can pass a product of count and sector length
    // without wrapping it first.
    return buffer.getDataPointer() != nullptr && buffer.getLength() >= bytes;
}

uint16_t splitVersion(uint16_t word, uint8_t& major, uint8_t& minor)
{
    // A word of 0x0217 gives major 2 and minor 23. A word of 0 means no version: both parts become
    // 0 and so does the result.
    major = static_cast<uint8_t>(word >> 8);
    minor = static_cast<uint8_t>(word);
    return word != 0 ? 1 : 0;
}

}  // namespace

ScsiCdromDrive::ScsiCdromDrive(char driveLetter, uint8_t adapter, uint8_t target, uint8_t lun)
    : ScsiAudioCdromDevice(adapter, target, lun, nullptr),
      driveLetter_(upper(driveLetter)),
      sense_(std::make_unique<ScsiSenseData>())
{
    // An unanswered request leaves the record zero: major version 226, not old.
    CdromExtendedStatus status;
    // This already sends a request, so driveLetter_ must be set by then, which the initializer
    // list ensures. The result is ignored because the record itself shows whether an answer came.
    ioctlDriverStatus(status);
    // Both parts must be within the limit: 1.2 counts as old, 1.3 and 2.0 do not.
    if (status.getMajorDriverVersion() <= 1 && status.getMinorDriverVersion() <= 2)
        oldDriver_ = 1;
}

ScsiCdromDrive::~ScsiCdromDrive() = default;

void ScsiCdromDrive::setDriveLetter(char letter) { driveLetter_ = upper(letter); }

// isDriveReady and cdromInquiry keep their sense data in sense_. scsiRequest takes the caller's
// record instead, so look there for its errors.
void ScsiCdromDrive::getLastScsiError(ScsiSenseData& sense) const { sense = *sense_; }

uint16_t ScsiCdromDrive::isDriveReady() { return testUnitReadyWithRetries(*this, *sense_); }

uint16_t ScsiCdromDrive::cdromInquiry(ScsiInquiryData& data, uint16_t evpd, uint8_t pageCode, uint8_t control)
{
    // The allocation length is cut to eight bits: a data object of 300 bytes asks for 44, and one
    // of 256 asks for 0.
    ScsiInquiryCdb cdb(getScsiLun(), static_cast<uint8_t>(data.getLength()), pageCode, static_cast<uint8_t>(evpd));
    // The inquiry block is built with control 0, so the caller's value has to be put into the last
    // byte afterwards.
    cdb.setByte(cdb.getLength() - 1, control);
    return scsiInquiry(cdb, *sense_, data);
}

uint16_t ScsiCdromDrive::scsiRequest(AspiIoSrb* srb, ScsiSenseData& sense, uint16_t validate)
{
    // The driver must accept the notification before a direct command goes out. On any result but
    // 1 the base class is not called, so the request block and sense record stay as they were.
    uint16_t notified = ioctlAspiDirectNotify();
    if (notified != 1)
        return notified;
    return ScsiAudioCdromDevice::scsiRequest(srb, sense, validate);
}

uint16_t ScsiCdromDrive::isTavikCdxInstalled() const { return _ISTAVIKCDXINSTALLED(); }

uint16_t ScsiCdromDrive::isMscdexInstalled() const { return _ISMSCDEXINSTALLED(); }

uint16_t ScsiCdromDrive::getTavikCdxVersion(uint8_t& major, uint8_t& minor) const
{
    return splitVersion(_TAVIKCDXVERSION(), major, minor);
}

uint16_t ScsiCdromDrive::getMscdexVersion(uint8_t& major, uint8_t& minor) const
{
    return splitVersion(_MSCDEXVERSION(), major, minor);
}

uint16_t ScsiCdromDrive::getTavikCdxMemoryUsage(TavikCdxMemoryData& data) const
{
    // The call reports success as 0, and this class reports it as 1, so the result is turned round
    // here and in the two methods below.
    return _TAVIKCDXGETMEMORYUSAGE(data.getDataPointer()) == 0 ? 1 : 0;
}

uint16_t ScsiCdromDrive::getTavikCdxFileInfo(TavikCdxFileData& data) const
{
    return _TAVIKCDXGETFILEINFO(data.getDataPointer()) == 0 ? 1 : 0;
}

uint16_t ScsiCdromDrive::getTavikCdxCacheInfo(uint8_t cache, TavikCdxCacheData& data) const
{
    return _TAVIKCDXGETCACHEINFO(cache, data.getDataPointer()) == 0 ? 1 : 0;
}

uint16_t ScsiCdromDrive::cdxCdromFormat(uint8_t& format) const
{
    format = _MSCDEXCDROMFORMAT(static_cast<uint8_t>(driveLetter_));
    // Only 0 and 1 count as formats. Anything else is replaced by 255, so the caller never sees
    // the raw answer of a failed query.
    if (format <= 1)
        return 1;
    format = 255;
    return 0;
}

// No size is passed along and no result comes back, so name must already point to a buffer large
// enough for the file name.
void ScsiCdromDrive::getAbstractFileName(char* name) const
{
    _MSCDEXGETABSTRACTFILENAME(static_cast<uint8_t>(driveLetter_), name);
}

void ScsiCdromDrive::getBibliographicFileName(char* name) const
{
    _MSCDEXGETBIBLIOGRAPHICFILENAME(static_cast<uint8_t>(driveLetter_), name);
}

void ScsiCdromDrive::getCopyrightFileName(char* name) const
{
    _MSCDEXGETCOPYRIGHTFILENAME(static_cast<uint8_t>(driveLetter_), name);
}

uint16_t ScsiCdromDrive::refuse()
{
    // Clearing the status keeps an earlier request's value from being taken for this one's.
    // Otherwise sendWithDiscChange could see an old 0x800F and react to a disc change that did not
    // happen.
    requestStatus_ = 0;
    return 0;
}

// Sends a request and returns 1 only if the call was delivered and the driver set no error bit. A
// request with a missing address is refused before the driver sees it.
uint16_t ScsiCdromDrive::cdxSendDeviceDriverRequest(CdromIoctlBlock& request)
{
    if (!addressesUsable(request))
        return refuse();
    uint16_t called = _MSCDEXSENDDEVICEDRIVERREQUEST(static_cast<uint8_t>(driveLetter_), request.getRealModeAddress());
    requestStatus_ = request.getCommandStatus();
    // A delivered request that came back with one of the mask's bits set is sent once more, and
    // the second status replaces the first. A call that was not delivered is not repeated.
    if (called == 0 && (requestStatus_ & eResendMask) != 0) {
        called = _MSCDEXSENDDEVICEDRIVERREQUEST(static_cast<uint8_t>(driveLetter_), request.getRealModeAddress());
        requestStatus_ = request.getCommandStatus();
    }
    return called == 0 && (requestStatus_ & eCdromStatusError) == 0 ? 1 : 0;
}

// Wraps the normal send for eject, lock and unlock. While the disc change status persists, the
// request reaches the driver up to four times, because each of the two sends here can resend once.
uint16_t ScsiCdromDrive::sendWithDiscChange(CdromIoctlBlock& request)
{
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 0 && requestStatus_ == eDiscChangeStatus) {
        result = cdxSendDeviceDriverRequest(request);
        // ioctlSetNewMedia is a request of its own and overwrites requestStatus_, so the status of
        // the repeated request is saved and put back. Its own result is ignored.
        uint16_t status = requestStatus_;
        ioctlSetNewMedia();
        requestStatus_ = status;
    }
    return result;
}

uint16_t ScsiCdromDrive::ioctlHeadLocation(HsgAddress& location)
{
    // Outputs are cleared before sending, here and in the other query methods, so a failed request
    // leaves zeros and not old values.
    location = 0u;
    CdromIoctlBlockHeadLocation request(0);
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1)
        request.getHeadLocation(location);
    return result;
}

uint16_t ScsiCdromDrive::ioctlAudioChannelInfo(uint8_t channel, uint8_t& input, uint8_t& volume)
{
    input = volume = 0;
    CdromIoctlBlockAudioChannelInfo request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1) {
        // The request does not name a channel; the argument only picks one entry from the answer.
        input = request.getInputChannel(channel);
        volume = request.getVolumeInfo(channel);
    }
    return result;
}

uint16_t ScsiCdromDrive::ioctlDeviceStatus(uint32_t& status)
{
    status = 0;
    CdromIoctlBlockDeviceStatus request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    // A status of 0 can also be a real answer, so callers have to look at the result to recognise
    // a failure.
    if (result == 1)
        status = request.getDeviceStatus();
    return result;
}

uint16_t ScsiCdromDrive::ioctlSectorSize(uint32_t& size)
{
    size = 0;
    CdromIoctlBlockSectorSize request(0);
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1)
        size = request.getSectorSize();
    return result;
}

uint16_t ScsiCdromDrive::ioctlVolumeSize(uint32_t& size)
{
    size = 0;
    CdromIoctlBlockVolumeSize request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1)
        size = request.getVolumeSize();
    return result;
}

uint16_t ScsiCdromDrive::ioctlMediaChanged(uint8_t& media)
{
    media = 0;
    CdromIoctlBlockMediaChanged request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1)
        media = request.getMediaCheck();
    return result;
}

uint16_t ScsiCdromDrive::ioctlAudioDiskInfo(uint8_t& first, uint8_t& last, RedBookAddress& leadOut)
{
    first = last = 0;
    leadOut = 0u;
    CdromIoctlBlockAudioDiskInfo request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1) {
        request.getTrackInfo(first, last);
        leadOut = request.getLeadOutTrack();
    }
    return result;
}

uint16_t ScsiCdromDrive::ioctlAudioTrackInfo(uint8_t track, uint8_t& control, RedBookAddress& start)
{
    control = 0;
    start = 0u;
    // Unlike the disk query above, this one needs its input, the track number, in the block before
    // it is sent.
    CdromIoctlBlockAudioTrackInfo request(track);
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1) {
        control = request.getTrackControlInfo();
        start = request.getTrackAddress();
    }
    return result;
}

uint16_t ScsiCdromDrive::ioctlQChannelInfo(CdromQChannelData& data)
{
    // The whole record is cleared first, so after a failed request it holds no remains of an
    // earlier position.
    for (uint32_t i = 0; i < data.getLength(); ++i)
        data.setByte(i, 0);
    CdromIoctlBlockQChannelInfo request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1)
        for (uint32_t i = 0; i < data.getLength(); ++i)
            data.setByte(i, request.getByte(i));
    return result;
}

// The caller's buffer needs 14 bytes, 13 digits and the terminator. On failure it holds an empty
// string.
uint16_t ScsiCdromDrive::ioctlGetUpcCode(char* text)
{
    text[0] = 0;
    CdromIoctlBlockUpcCode request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result != 1)
        return result;
    uint8_t code[CdromIoctlBlockUpcCode::kUpcBytes];
    request.getUpcCode(code);
    for (unsigned digit = 0; digit < 13; ++digit) {
        uint8_t byte = code[digit / 2];
        // Each byte packs two digits, the high half first: 0x49 gives '4' and '9'. Digit 12 is the
        // high half of code[6], whose low half is not used.
        text[digit] = static_cast<char>('0' + (digit % 2 == 0 ? byte >> 4 : byte & 0x0F));
    }
    text[13] = 0;
    return result;
}

uint16_t ScsiCdromDrive::ioctlAudioStatusInfo(uint16_t& paused, RedBookAddress& start, RedBookAddress& end)
{
    paused = 0;
    start = 0u;
    end = 0u;
    CdromIoctlBlockAudioStatusInfo request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1) {
        // Any nonzero answer becomes 1, so callers can compare the flag directly.
        paused = request.isAudioPaused() ? 1 : 0;
        start = request.getAudioStartAddress();
        end = request.getAudioEndAddress();
    }
    return result;
}

uint16_t ScsiCdromDrive::ioctlEject()
{
    CdromIoctlBlockEject request;
    // Eject, lock and unlock go through the disc change wrapper; the other requests are sent
    // directly.
    return sendWithDiscChange(request);
}

uint16_t ScsiCdromDrive::ioctlLock()
{
    CdromIoctlBlockLock request;
    return sendWithDiscChange(request);
}

uint16_t ScsiCdromDrive::ioctlUnlock()
{
    CdromIoctlBlockUnlock request;
    return sendWithDiscChange(request);
}

uint16_t ScsiCdromDrive::ioctlAudioControl(uint8_t volume)
{
    // The one volume is repeated for all four channels, and the channel numbers 0 to 3 are fixed,
    // so separate levels cannot be set through this method.
    CdromIoctlBlockAudioControl request(0, 1, 2, 3, volume, volume, volume, volume);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlDriverStatus(CdromExtendedStatus& status)
{
    // The request is built around the caller's record, so a record without a real-mode address is
    // refused before the block exists.
    if (status.getRealModeAddress() == 0)
        return refuse();
    CdromIoctlBlockDriverStatus request(status);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlSetNewMedia()
{
    CdromIoctlBlockSetNewMedia request;
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlChangeIdLun(uint8_t id, uint8_t lun)
{
    // Adapter and drive type are passed as 0 because this variant changes only the id and LUN;
    // ioctlSetNewScsiAddress takes all four.
    CdromIoctlBlockScsiAddress request(CdromIoctlBlockScsiAddress::eChangeIdLun, 0, id, lun, 0);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlSetNewScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun, uint8_t driveType)
{
    CdromIoctlBlockScsiAddress request(CdromIoctlBlockScsiAddress::eNewScsiAddress, adapter, id, lun, driveType);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlAspiDirectNotify()
{
    CdromIoctlBlockAspiDirectNotify request;
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlTavikDriveCapabilities(uint16_t& capabilities)
{
    capabilities = 0;
    // The request depends on the driver's age, so the version query in the constructor has to come
    // before this call.
    CdromIoctlBlockTavikDriveCaps request(isOldDriver());
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1)
        capabilities = request.getDriveCaps();
    return result;
}

uint16_t ScsiCdromDrive::ioctlTavikAudioStatus(uint16_t& status)
{
    status = 0;
    CdromIoctlBlockExtendedAudioStatus request;
    uint16_t result = cdxSendDeviceDriverRequest(request);
    if (result == 1)
        status = request.getAudioStatus();
    return result;
}

uint16_t ScsiCdromDrive::ioctlGetSenseKeyCounters(ScsiData& counters)
{
    // The address makes the buffer reachable for the driver, and the length check makes sure that
    // the full set of counters fits. Both are tested before the request is built.
    if (counters.getRealModeAddress() == 0 || !holds(counters, CdromIoctlBlockGetSenseKeyCounters::kCountersLength))
        return refuse();
    CdromIoctlBlockGetSenseKeyCounters request(counters);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlReadLong(HsgAddress& start, uint16_t count, ScsiData& buffer, uint8_t readMode,
                                       uint8_t interleaveSize, uint8_t interleaveSkip)
{
    // Any mode but cooked may deliver whole sectors.
    const uint32_t sectorLength = readMode == 0 ? CdromIoctlBlockReadLong::kCookedSectorLength
                                                : CdromIoctlBlockReadLong::kRawSectorLength;
    // The check covers the pointer and the size for the chosen mode; the transfer address is
    // tested later by addressesUsable. A count of 0 needs no room and passes with any non-null
    // buffer.
    if (!holds(buffer, uint64_t{count} * sectorLength))
        return refuse();
    CdromIoctlBlockReadLong request(start, count, buffer, readMode, interleaveSize, interleaveSkip);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlSeek(HsgAddress& position)
{
    CdromIoctlBlockSeek request(position);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlSeek(RedBookAddress& position)
{
    CdromIoctlBlockSeek request(position);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlPlayAudio(HsgAddress& start, uint32_t count)
{
    CdromIoctlBlockPlayAudio request(start, count);
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlStopAudio()
{
    CdromIoctlBlockStopAudio request;
    return cdxSendDeviceDriverRequest(request);
}

uint16_t ScsiCdromDrive::ioctlResumeAudio()
{
    CdromIoctlBlockResumeAudio request;
    return cdxSendDeviceDriverRequest(request);
}
