/*
 * Checks both data phases against the announced direction before comparing them with the host's
 * buffer; a refused phase yields a null pointer, and any error stays in the host status.
 */
#include "platform/scsibus/request.h"

#include <algorithm>
#include <cstring>

namespace scsibus {

bool Request::phaseAllowed(Direction phase, uint32_t count)
{
    // A phase of zero bytes is no error here, but it still gets no buffer.
    if (direction_ == Direction::None) {
        if (count != 0)
            hostStatus_ = host_status::kDataOverrun;
        return false;
    }
    if (direction_ != Direction::ByCommand && direction_ != phase) {
        hostStatus_ = host_status::kPhaseSequence;
        return false;
    }
    return true;
}

uint8_t* Request::dataIn(uint32_t wanted, uint32_t& granted)
{
    granted = 0;
    if (!phaseAllowed(Direction::In, wanted))
        return nullptr;
    // A short buffer is still used in part: 10 bytes wanted with room for 6 grant 6.
    granted = std::min(wanted, dataLength_);
    if (granted < wanted)
        hostStatus_ = host_status::kDataOverrun;
    return data_;
}

void Request::sendData(const uint8_t* bytes, uint32_t count)
{
    uint32_t granted = 0;
    uint8_t* to = dataIn(count, granted);
    // The pointer may be null when nothing is granted.
    if (granted)
        std::memcpy(to, bytes, granted);
}

const uint8_t* Request::dataOut(uint32_t count)
{
    if (!phaseAllowed(Direction::Out, count))
        return nullptr;
    if (count > dataLength_) {
        hostStatus_ = host_status::kDataOverrun;
        return nullptr;
    }
    return data_;
}

void Request::checkCondition(const Sense& sense)
{
    targetStatus_ = target_status::kCheckCondition;
    sense_ = sense;
}

}  // namespace scsibus
