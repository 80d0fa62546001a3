#pragma once
// The simulated PC's clock: the BIOS/DOS date and time and the Windows tick count.
// A person's run follows the host clock; tests switch it to virtual time that moves
// only when they advance it, so every date, time and tick they see is exact.
#include <cstdint>

namespace dos {

struct DateTime {
    uint16_t year = 1980;
    uint8_t month = 1;       // 1..12
    uint8_t day = 1;         // 1..31
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
    uint8_t dayOfWeek = 2;   // 0 Sunday .. 6 Saturday
};

class Clock {
public:
    Clock();

    // Freezes the clock at `start`; from then on only advance() moves it.
    void setVirtual(const DateTime& start);
    void followHost();
    bool isVirtual() const { return virtual_; }

    void advance(uint32_t milliseconds);

    DateTime now() const;
    uint32_t tickCount() const;   // milliseconds since the PC started, wraps at 2^32

private:
    bool virtual_ = false;
    int64_t virtualStartSeconds_ = 0;   // seconds since 1970, local time taken as UTC
    int64_t virtualElapsedMs_ = 0;
    int64_t hostStartMs_ = 0;
};

// Days since 1 January 1970 of a civil date, and back; shared by everyone who packs dates.
int64_t daysFromCivil(int year, unsigned month, unsigned day);
DateTime civilFromSeconds(int64_t secondsSince1970);
int64_t secondsFromCivil(const DateTime& moment);

Clock& clock();

}  // namespace dos
