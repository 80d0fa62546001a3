/*
 * Turns each SCSI command into an ASPI request block and sends it through the one shared manager,
 * AspiManager::_scsiMgr. The command methods only choose a transfer shape; commandOut and
 * commandWithoutData build the block, send() settles who owns it, and scsiRequest() performs the
 * request and translates the outcome into a result code and sense data. Construction also runs
 * this path, because init() sends an inquiry to learn the device's name, type and version. Data
 * handed to the driver needs a real-mode address, so other buffers are first copied into
 * conventional memory.
 */
#include "scsi.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kPosting = 0x01;
constexpr uint8_t kDataOut = 0x10;
// Both direction bits together mean that no data moves; the data-out flag is the upper one alone.
constexpr uint8_t kNoTransfer = 0x18;

constexpr uint8_t kSrbDone = 0x01;
constexpr uint8_t kSrbNoAdapter = 0x81;
constexpr uint8_t kSrbNoDevice = 0x82;

// Byte offsets in the request block. The two statuses there are read only once the request is no
// longer in progress.
constexpr uint32_t kHostAdapterStatus = 24;
constexpr uint32_t kTargetStatus = 25;

// Sets the posting flag exactly when there is a routine to call, so flag and pointer agree: 0x18
// becomes 0x19 with a routine and stays 0x18 without.
uint8_t withPosting(uint8_t flags, ScsiDevice::PostRoutine post)
{
    return post != nullptr ? static_cast<uint8_t>(flags | kPosting) : flags;
}

}  // namespace

ScsiDevice::ScsiDevice(uint8_t adapter, uint8_t target, uint8_t lun, const char* name)
    : adapter_(adapter), target_(target), lun_(lun), manager_(std::make_unique<AspiManager>())
{
    init();
    // Assigned after init() so that a name given by the caller wins over the product text from the
    // inquiry.
    if (name != nullptr)
        name_ = name;
}

ScsiDevice::ScsiDevice() : manager_(std::make_unique<AspiManager>())
{
    init();
}

// Takes over what the other device's inquiry found and sends none itself. The manager object is
// held by unique_ptr, so the copy creates its own.
ScsiDevice::ScsiDevice(const ScsiDevice& other)
    : adapter_(other.adapter_), target_(other.target_), lun_(other.lun_), ansiVersion_(other.ansiVersion_),
      deviceType_(other.deviceType_), manager_(std::make_unique<AspiManager>()), name_(other.name_)
{
}

ScsiDevice& ScsiDevice::operator=(const ScsiDevice& other)
{
    // manager_ is left out on purpose: each device keeps the one it was built with.
    adapter_ = other.adapter_;
    target_ = other.target_;
    lun_ = other.lun_;
    ansiVersion_ = other.ansiVersion_;
    deviceType_ = other.deviceType_;
    name_ = other.name_;
    return *this;
}

ScsiDevice::~ScsiDevice() = default;

void ScsiDevice::init()
{
    // Without ASPI the address, type, version and name simply keep their present values.
    if (AspiManager::ScsiManager::_aspiInstalled == 0)
        return;
    ScsiInquiryData inquiry;
    ScsiSenseData sense;
    if (scsiInquiry(ScsiInquiryCdb(), sense, inquiry) == eScsiSuccess) {
        // The product field of an inquiry reply has 16 characters; the last place is for the
        // closing zero.
        char product[17];
        name_ = inquiry.getProductId(product);
        // The low five bits hold the device type and the upper three a qualifier, so 0x25 gives
        // type 5.
        deviceType_ = inquiry.getByte(0) & 0x1F;
        ansiVersion_ = inquiry.getByte(2) & 0x07;
    } else if (sense.getSrbStatus() == kSrbNoAdapter || sense.getSrbStatus() == kSrbNoDevice) {
        // These two statuses mean nobody answers at this address. Other failures leave the type
        // unknown, since a device may still be there. On either path name_ and ansiVersion_ stay
        // as they were.
        deviceType_ = eAbsentDevice;
    } else {
        deviceType_ = eUnknownDeviceType;
    }
}

void ScsiDevice::reinitialize()
{
    // A successful inquiry replaces name_, including one set by the constructor or
    // setDeviceName().
    init();
}

void ScsiDevice::setScsiAddress(uint8_t adapter, uint8_t target, uint8_t lun)
{
    // Only the address changes here. Type, version and name still describe the former device until
    // reinitialize() is called.
    adapter_ = adapter;
    target_ = target;
    lun_ = lun;
}

bool ScsiDevice::isValid() const
{
    return manager_ != nullptr && AspiManager::ScsiManager::_aspiInstalled == 1 &&
           adapter_ < AspiManager::_numberOfHostAdapters && target_ <= 7 && lun_ <= 7;
}

char* ScsiDevice::getDeviceName(char* buffer, uint16_t size) const
{
    if (buffer == nullptr || size == 0)
        return buffer;
    // Size 0 was turned away above, as size - 1u would wrap to a huge count. A size of 8 with a
    // 16-character name copies 7 characters and leaves room for the zero.
    const size_t count = std::min<size_t>(name_.size(), size - 1u);
    std::memcpy(buffer, name_.data(), count);
    buffer[count] = '\0';
    return buffer;
}

void ScsiDevice::setDeviceName(const char* text)
{
    name_ = text != nullptr ? text : "";
}

uint8_t ScsiDevice::aspiResetDevice(uint8_t& targetStatus, uint8_t& hostStatus, AspiResetDeviceSrb::PostRoutine post)
{
    // Cleared first, so both outputs read 0 when there is no manager or the request is still in
    // progress.
    targetStatus = 0;
    hostStatus = 0;
    if (AspiManager::_scsiMgr == nullptr)
        return 0x80;
    auto srb = std::make_unique<AspiResetDeviceSrb>(adapter_, target_, lun_, post != nullptr ? kPosting : 0, post);
    const uint8_t result = AspiManager::_scsiMgr->aspiRequest(*srb);
    if (result != eAspiInProgress) {
        targetStatus = srb->getByte(kTargetStatus);
        hostStatus = srb->getByte(kHostAdapterStatus);
    }
    if (post != nullptr) {
        if (result == eAspiInProgress) {
            // The completion routine owns the block from here on.
            srb.release();
            return result;
        }
        // Refused at once, so no completion will come: the block is no longer posted and goes here.
        srb->clrBits(3, kPosting);
    }
    return result;
}

// Sends one block and reports the outcome. For eScsiInvalidSrb and eScsiPending it returns before
// touching sense, so callers must not read fresh sense data after those results.
uint16_t ScsiDevice::scsiRequest(AspiIoSrb* srb, ScsiSenseData& sense, uint16_t validate)
{
    // Without a shared manager (its creation failed) nothing can be sent.
    if (srb == nullptr || AspiManager::_scsiMgr == nullptr || (validate != 0 && !srb->isValid()))
        return eScsiInvalidSrb;
    const uint8_t status = AspiManager::_scsiMgr->aspiRequest(*srb);
    if (status == eAspiInProgress)
        return eScsiPending;
    const uint8_t hostStatus = srb->getByte(kHostAdapterStatus);
    const uint8_t targetStatus = srb->getByte(kTargetStatus);
    // All three must agree: a request that ends with target status 2, check condition, counts as
    // failed whatever the host adapter reports.
    const uint16_t result = status == kSrbDone && hostStatus == 0 && targetStatus == 0 ? eScsiSuccess : eScsiFailed;
    // The assignment replaces the whole object, so the statuses are set after it; set earlier,
    // they would be overwritten. init() depends on the SRB status stored here to tell an absent
    // device from an unknown one.
    sense = srb->getSenseData();
    sense.setSrbStatus(srb->getCommandStatus());
    sense.setHostAdapterStatus(hostStatus);
    sense.setTargetStatus(targetStatus);
    sense.setReserved(0);
    sense.setDpmiError(srb->getDpmiError());
    // A DPMI error outranks the result worked out above, even a success.
    return srb->getDpmiError() != 0 ? eScsiDpmiError : result;
}

// The request road; its data-in shape, commandIn, is a template defined in include/scsi.h.

bool ScsiDevice::reachable(const ScsiData& data)
{
    // A buffer whose allocation failed goes as it is, for the request's validation to refuse.
    return data.getLength() == 0 || data.getRealModeAddress() != 0 || data.getDataPointer() == nullptr;
}

ScsiData ScsiDevice::reachableCopy(const ScsiData& data)
{
    ScsiData copy(data.getLength(), eConventionalMemory);
    if (copy.getDataPointer() != nullptr && data.getDataPointer() != nullptr)
        std::memcpy(copy.getDataPointer(), data.getDataPointer(), data.getLength());
    return copy;
}

void ScsiDevice::deliverToView(const ScsiData& copy, ScsiData& view)
{
    // The shorter length bounds the copy, so neither buffer is overrun: a 96-byte copy fills just
    // the first 36 bytes of a 36-byte view.
    if (copy.getDataPointer() != nullptr && view.getDataPointer() != nullptr)
        std::memcpy(view.getDataPointer(), copy.getDataPointer(), std::min(copy.getLength(), view.getLength()));
}

// Takes the unique_ptr by reference because ownership may leave the caller: after eScsiPending
// with a post routine, srb is empty and must not be used.
uint16_t ScsiDevice::send(std::unique_ptr<AspiIoSrb>& srb, ScsiSenseData& sense, PostRoutine post)
{
    const uint16_t result = scsiRequest(srb.get(), sense, 1);
    if (post == nullptr)
        return result;
    if (result == eScsiPending) {
        // The completion routine owns the block from here on.
        srb.release();
        return result;
    }
    // Refused at once (results 6 and 7): no completion will come, so the block is no longer
    // posted and stays with the caller, who releases it.
    srb->clrBits(3, kPosting);
    return result;
}

uint16_t ScsiDevice::commandOut(const ScsiCdb& cdb, ScsiSenseData& sense, const ScsiData& data, PostRoutine post)
{
    // An empty buffer is sent as a command without transfer. With a post routine, 512 bytes give
    // 0x10 | 0x01 = 0x11, and an empty buffer gives 0x19.
    const uint8_t flags = withPosting(data.getLength() == 0 ? kNoTransfer : kDataOut, post);
    std::unique_ptr<AspiIoSrb> srb =
        reachable(data) ? std::make_unique<AspiIoSrb>(adapter_, flags, target_, lun_, cdb, data, sense, post)
                        : std::make_unique<AspiIoSrb>(adapter_, flags, target_, lun_, cdb, reachableCopy(data), sense,
                                                      post);
    return send(srb, sense, post);
}

uint16_t ScsiDevice::commandWithoutData(const ScsiCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    auto srb = std::make_unique<AspiIoSrb>(adapter_, withPosting(kNoTransfer, post), target_, lun_, cdb, sense, post);
    return send(srb, sense, post);
}

uint16_t ScsiDevice::scsiChangeDefinition(const ScsiChangeDefinitionCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                          PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiDevice::scsiInquiry(const ScsiInquiryCdb& cdb, ScsiSenseData& sense, ScsiInquiryData& data,
                                 PostRoutine post)
{
    // CopyBack::OnSuccess, where the random access reads pass Never, lets callers hand in buffers
    // that are not real-mode views.
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiDevice::scsiLogSelect(const ScsiLogSelectCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                   PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiDevice::scsiLogSense(const ScsiLogSenseCdb& cdb, ScsiSenseData& sense, ScsiData& data, PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiDevice::scsiReadBuffer(const ScsiReadBufferCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                    PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiDevice::scsiReceiveDiagnostic(const ScsiReceiveDiagnosticCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                           PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiDevice::scsiRequestSense(const ScsiRequestSenseCdb& cdb, ScsiSenseData& sense, ScsiSenseData& data,
                                      PostRoutine post)
{
    // Two sense objects are in play: data receives the sense bytes the device was asked for, while
    // sense describes how this request itself went.
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiDevice::scsiSendDiagnostic(const ScsiSendDiagnosticCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    // This overload suits a self-test, which has no parameters to send; the one below carries a
    // parameter list. The lengths in the CDB must fit the overload chosen.
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiDevice::scsiSendDiagnostic(const ScsiSendDiagnosticCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                        PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiDevice::scsiTestUnitReady(const ScsiTestUnitReadyCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    // No data comes back, so the answer lies in the result code and, on failure, in sense.
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiDevice::scsiWriteBuffer(const ScsiWriteBufferCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                     PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiDevice::scsiCompare(const ScsiCompareCdb& cdb, ScsiSenseData& sense, ScsiData& data, PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiDevice::scsiCopy(const ScsiCopyCdb& cdb, ScsiSenseData& sense, ScsiData& data, PostRoutine post)
{
    // What goes out is the parameter list describing the copy, not the blocks to be copied.
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiDevice::scsiCopyVerify(const ScsiCopyVerifyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                    PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiDevice::scsiModeSelect(const ScsiModeSelectCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                    PostRoutine post)
{
    return commandOut(cdb, sense, data, post);
}

uint16_t ScsiDevice::scsiModeSense(const ScsiModeSenseCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                   PostRoutine post)
{
    return commandIn(cdb, sense, data, post, CopyBack::OnSuccess);
}

uint16_t ScsiDevice::scsiRelease(const ScsiReleaseCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}

uint16_t ScsiDevice::scsiReserve(const ScsiReserveCdb& cdb, ScsiSenseData& sense, PostRoutine post)
{
    return commandWithoutData(cdb, sense, post);
}
