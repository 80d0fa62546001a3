/*
 * Shares one ASPI connection among all AspiManager objects through static state and a reference
 * count. The first manager creates the ScsiManager and asks how many host adapters exist; the last
 * one deletes it. Requests pass through aspiRequest(), which validates, sends and, unless the
 * block posts, waits for the result.
 */
#include "aspi.h"

#include "platform/dlls/busgate/busgate.h"
#include "platform/dos/far_pointers.h"

#include <new>

uint16_t AspiManager::_refCount = 0;
AspiManager::ScsiManager* AspiManager::_scsiMgr = nullptr;
uint8_t AspiManager::_numberOfHostAdapters = 0;
uint16_t AspiManager::ScsiManager::_aspiInstalled = 0;

namespace {

constexpr uint8_t kPosting = 0x01;
constexpr uint8_t kExecute = 2;
constexpr uint8_t kReset = 4;
constexpr uint32_t kPostRoutine = 26;

}  // namespace

AspiManager::AspiManager()
{
    if (_refCount == 0) {
        // A count left from an earlier manager says nothing about this one.
        _numberOfHostAdapters = 0;
        _scsiMgr = new (std::nothrow) ScsiManager;
        if (_scsiMgr != nullptr && ScsiManager::_aspiInstalled == 1) {
            // Without an installed manager this inquiry is skipped and the adapter count stays 0.
            AspiHostInquirySrb srb(0);
            _scsiMgr->aspiRequest(srb);
            _numberOfHostAdapters = srb.getByte(8);
        }
    }
    ++_refCount;
}

AspiManager::AspiManager(const AspiManager&)
{
    // A copy has to be counted too, since its destructor lowers the count.
    ++_refCount;
}

AspiManager::~AspiManager()
{
    if (_refCount == 0)
        return;
    if (--_refCount == 0) {
        delete _scsiMgr;
        _scsiMgr = nullptr;
    }
}

AspiManager::ScsiManager::ScsiManager()
{
    _aspiInstalled = 0;
    if (_ISASPIINSTALLED() == 0)
        _aspiInstalled = 1;
}

uint8_t AspiManager::ScsiManager::aspiRequest(AspiSrbHeader& srb)
{
    if (!srb.isValid())
        return 0x80;
    const bool posting = (srb.getFlags() & kPosting) != 0;
    const uint8_t command = srb.getCommandCode();
    // All posted I/O and reset blocks share one entry point, which picks the class by the command
    // byte.
    if (posting && (command == kExecute || command == kReset))
        srb.setDwordI(kPostRoutine, dos::farPointers().handleOf(&aspiPostRoutine));
    const uint16_t result = _CALLASPI(srb.getDataPointer(), srb.getRealModeAddress());
    // A refused block never reached the manager: nobody will ever change its status.
    if (result == 0 && !posting)
        srb.aspiPoll();
    srb.setDpmiError(result);
    // A refused call gives 4 and an invalid block gave 0x80 above. A posted block returns without
    // waiting, so its status may still be in progress.
    return result != 0 ? 4 : srb.getCommandStatus();
}

void AspiManager::ScsiManager::aspiPostRoutine(void* srb)
{
    switch (static_cast<const uint8_t*>(srb)[0]) {
    case kExecute:
        AspiIoSrb::aspiIoPostRoutine(srb);
        break;
    case kReset:
        AspiResetDeviceSrb::aspiResetDevicePostRoutine(srb);
        break;
    default:
        break;
    }
}
