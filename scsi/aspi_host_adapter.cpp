/*
 * Asks the ASPI manager about one host adapter on construction and keeps the answer, so the
 * getters send nothing. A failed inquiry leaves the object invalid with empty names.
 */
#include "aspihost.h"

#include "aspi.h"

#include <cstring>

namespace {

constexpr uint8_t kSrbDone = 0x01;

uint8_t send(AspiHostInquirySrb& srb)
{
    // Without a manager the result is 0x80, which init() treats like any other failure.
    return AspiManager::_scsiMgr != nullptr ? AspiManager::_scsiMgr->aspiRequest(srb) : 0x80;
}

}  // namespace

AspiHostAdapter::AspiHostAdapter(uint8_t adapter) : number_(adapter)
{
    init();
}

AspiHostAdapter::AspiHostAdapter() : AspiHostAdapter(0) {}

void AspiHostAdapter::init()
{
    // Keeps the shared manager alive for the call even when nothing else holds it.
    const AspiManager manager;
    AspiHostInquirySrb srb(number_);
    if (send(srb) == kSrbDone) {
        scsiId_ = srb.getByte(9);
        numberOfHostAdapters_ = srb.getByte(8);
        srb.getHostAdapterName(adapterName_);
        srb.getAspiManagerName(managerName_);
        return;
    }
    // Adapter 0 still tells how many adapters there are.
    srb.setByte(2, 0);
    send(srb);
    numberOfHostAdapters_ = srb.getByte(8);
    scsiId_ = 0;
    std::memset(adapterName_, 0, sizeof adapterName_);
    std::memset(managerName_, 0, sizeof managerName_);
    // Puts the number out of range so that isValid() fails: with 2 adapters it becomes 3, and 3 <
    // 2 is false.
    number_ = static_cast<uint8_t>(numberOfHostAdapters_ + 1);
}

bool AspiHostAdapter::isValid() const
{
    return number_ < numberOfHostAdapters_;
}

char* AspiHostAdapter::getHostAdapterName(char* buffer) const
{
    // Copies the whole array, so the buffer must be at least that large.
    std::memcpy(buffer, adapterName_, sizeof adapterName_);
    return buffer;
}

char* AspiHostAdapter::getScsiManagerName(char* buffer) const
{
    std::memcpy(buffer, managerName_, sizeof managerName_);
    return buffer;
}
