/*
 * Converts CD positions between minutes, seconds and frames (RedBookAddress) and a single sector
 * number (HsgAddress). Each class can be built or assigned from the other, with the arithmetic
 * left to the helpers in dos. Plain 32-bit values convert too, but mean a packed time for one
 * class and a sector for the other.
 */
#include "cddata.h"

#include "platform/dos/cd_addresses.h"

// By CD convention logical sector 0 lies at 0:02:00, after the two-second lead.
RedBookAddress::RedBookAddress() : minutes_(0), seconds_(2), frames_(0) {}

RedBookAddress::RedBookAddress(uint8_t minutes, uint8_t seconds, uint8_t frames)
    : minutes_(minutes), seconds_(seconds), frames_(frames)
{
}

RedBookAddress::RedBookAddress(const HsgAddress& hsg)
    : minutes_(hsg.getMinutes()), seconds_(hsg.getSeconds()), frames_(hsg.getFrames())
{
}

// Frames are in the low byte, seconds above them, then minutes; the top byte is dropped.
// 0x00021E05 becomes 2:30:05.
RedBookAddress::RedBookAddress(uint32_t packed)
    : minutes_(static_cast<uint8_t>(packed >> 16)),
      seconds_(static_cast<uint8_t>(packed >> 8)),
      frames_(static_cast<uint8_t>(packed))
{
}

RedBookAddress& RedBookAddress::operator=(const RedBookAddress& other)
{
    if (this != &other) {
        minutes_ = other.minutes_;
        seconds_ = other.seconds_;
        frames_ = other.frames_;
    }
    return *this;
}

RedBookAddress& RedBookAddress::operator=(const HsgAddress& hsg)
{
    return *this = RedBookAddress(hsg);
}

RedBookAddress& RedBookAddress::operator=(uint32_t packed)
{
    return *this = RedBookAddress(packed);
}

// Reverses the packed constructor and leaves the top byte 0.
RedBookAddress::operator uint32_t() const
{
    return static_cast<uint32_t>(minutes_) << 16 | static_cast<uint32_t>(seconds_) << 8 | frames_;
}

HsgAddress::HsgAddress() : sector_(0) {}

HsgAddress::HsgAddress(uint8_t minutes, uint8_t seconds, uint8_t frames)
    : sector_(dos::cdSectorOf(minutes, seconds, frames))
{
}

HsgAddress::HsgAddress(const RedBookAddress& redBook)
    : sector_(dos::cdSectorOf(redBook.getMinutes(), redBook.getSeconds(), redBook.getFrames()))
{
}

HsgAddress::HsgAddress(uint32_t sector) : sector_(sector) {}

HsgAddress& HsgAddress::operator=(const RedBookAddress& redBook)
{
    sector_ = HsgAddress(redBook).sector_;
    return *this;
}

HsgAddress& HsgAddress::operator=(const HsgAddress& other)
{
    if (this != &other)
        sector_ = other.sector_;
    return *this;
}

HsgAddress& HsgAddress::operator=(uint32_t sector)
{
    sector_ = sector;
    return *this;
}

// Only the sector is stored, so each of these getters converts it afresh and picks one byte of the
// packed time.
uint8_t HsgAddress::getMinutes() const { return static_cast<uint8_t>(dos::cdPackedOf(sector_) >> 16); }
uint8_t HsgAddress::getSeconds() const { return static_cast<uint8_t>(dos::cdPackedOf(sector_) >> 8); }
uint8_t HsgAddress::getFrames() const { return static_cast<uint8_t>(dos::cdPackedOf(sector_)); }
