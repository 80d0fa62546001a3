#pragma once
// What the device tests share: sense fields by name, a device that records the request
// blocks it sends, and a posted-completion routine that keeps what it received.
#include <cstdint>
#include <vector>

#include "scsi.h"

namespace device_fixture {

inline uint8_t senseKey(const ScsiSenseData& sense)
{
    return sense.getByte(2) & 0x0F;
}

inline uint8_t additionalSenseCode(const ScsiSenseData& sense)
{
    return sense.getByte(12);
}

// What scsiRequest was handed, request by request.
struct SentRequest {
    uint8_t flags;
    uint32_t dataLength;
    std::vector<uint8_t> cdb;
};

template <class Device>
class Recording : public Device {
public:
    using Device::Device;

    uint16_t scsiRequest(AspiIoSrb* srb, ScsiSenseData& sense, uint16_t validate) override
    {
        SentRequest sent{srb->getFlags(), srb->getDwordI(10), {}};
        for (uint32_t i = 0; i < srb->getCdb().getLength(); ++i)
            sent.cdb.push_back(srb->getCdb().getByte(i));
        requests.push_back(sent);
        return Device::scsiRequest(srb, sense, validate);
    }

    std::vector<SentRequest> requests;
};

// The completion routine of posted commands: takes the block over and keeps it for the test.
struct Completions {
    static inline std::vector<AspiIoSrb*> received;

    static void post(AspiIoSrb* srb) { received.push_back(srb); }
    static void releaseAll()
    {
        for (AspiIoSrb* srb : received)
            delete srb;
        received.clear();
    }
};

}  // namespace device_fixture
