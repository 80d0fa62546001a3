/*
 * Hands a request block to the shared ASPI manager and polls it to its end; the INQUIRY helper
 * builds its block on top of that.
 */
#include "tools/aspi_requests.h"

#include "aspi.h"
#include "aspisrb.h"

namespace {

constexpr uint8_t kDataIn = 0x08;

}  // namespace

uint8_t sendAspiRequest(AspiSrbHeader& srb)
{
    // Keeps the shared manager alive for the call even when no device holds it.
    const AspiManager manager;
    if (AspiManager::_scsiMgr == nullptr)
        return eSrbInvalid;
    const uint8_t status = AspiManager::_scsiMgr->aspiRequest(srb);
    // Only a request still in progress is polled; any other status is returned as it is.
    return status == eAspiInProgress ? srb.aspiPoll() : status;
}

uint8_t inquireAddress(uint8_t host, uint8_t id, uint8_t lun, ScsiData& data)
{
    // The command works on its own conventional-memory buffer, and `data` is filled from the block
    // afterwards.
    const ScsiData buffer(eInquiryLength, eConventionalMemory);
    AspiIoSrb srb(host, kDataIn, id, lun, ScsiInquiryCdb(lun, eInquiryLength, 0, 0), buffer, ScsiSenseData(), nullptr);
    const uint8_t status = sendAspiRequest(srb);
    const ScsiData& answer = srb.getDataBlock();
    for (uint32_t i = 0; i < eInquiryLength; ++i)
        data.setByte(i, answer.getByte(i));
    return status;
}
