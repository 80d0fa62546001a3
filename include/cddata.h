#pragma once
// CD positions in their two forms, and the records the CD-ROM drivers fill.
#include <cstdint>

class HsgAddress;

// Minutes, seconds and frames of playing time (75 frames a second). Packed into 32 bits
// as the device-driver requests hold it: frame in bits 0-7, second 8-15, minute 16-23.
class RedBookAddress {
public:
    RedBookAddress();
    RedBookAddress(uint8_t minutes, uint8_t seconds, uint8_t frames);
    RedBookAddress(const HsgAddress& hsg);
    explicit RedBookAddress(uint32_t packed);

    RedBookAddress(const RedBookAddress&) = default;
    RedBookAddress& operator=(const RedBookAddress& other);
    RedBookAddress& operator=(const HsgAddress& hsg);
    RedBookAddress& operator=(uint32_t packed);

    uint8_t getMinutes() const { return minutes_; }
    uint8_t getSeconds() const { return seconds_; }
    uint8_t getFrames() const { return frames_; }
    void setMinutes(uint8_t minutes) { minutes_ = minutes; }
    void setSeconds(uint8_t seconds) { seconds_ = seconds; }
    void setFrames(uint8_t frames) { frames_ = frames; }

    operator uint32_t() const;

private:
    uint8_t minutes_;
    uint8_t seconds_;
    uint8_t frames_;
};

// A sector number counted from Red Book 00:02:00, the first sector after the lead-in.
class HsgAddress {
public:
    HsgAddress();
    HsgAddress(uint8_t minutes, uint8_t seconds, uint8_t frames);
    HsgAddress(const RedBookAddress& redBook);
    explicit HsgAddress(uint32_t sector);

    HsgAddress(const HsgAddress&) = default;
    HsgAddress& operator=(const RedBookAddress& redBook);
    HsgAddress& operator=(const HsgAddress& other);
    HsgAddress& operator=(uint32_t sector);

    uint8_t getMinutes() const;
    uint8_t getSeconds() const;
    uint8_t getFrames() const;

    operator uint32_t() const { return sector_; }

private:
    uint32_t sector_;
};
