/*
 * Supplies date, time and ticks from one of two sources chosen by a flag: the host's clocks, or a
 * start second plus elapsed milliseconds. Virtual dates pass through Gregorian day-number
 * arithmetic, where secondsFromCivil and civilFromSeconds undo each other for whole seconds.
 * Callers of clock() share one Clock, built at the first call, and its host ticks count from then.
 */
#include "platform/dos/clock.h"

#include <chrono>
#include <ctime>

namespace dos {

namespace {

int64_t hostMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t daysFromCivil(int year, unsigned month, unsigned day)
{
    // Years run from March, so a leap day comes last and the month formula needs no leap case. 1
    // January 1970 becomes year 1969, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
}

DateTime civilFromSeconds(int64_t secondsSince1970)
{
    int64_t days = secondsSince1970 / 86400;
    int64_t rest = secondsSince1970 % 86400;
    // Division truncates toward zero, so earlier times need flooring: -1 becomes day -1, second
    // 86399, which is 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime t;
    t.hour = static_cast<uint8_t>(rest / 3600);
    t.minute = static_cast<uint8_t>(rest / 60 % 60);
    t.second = static_cast<uint8_t>(rest % 60);
    // Adding 11 rather than 4 keeps the sum positive for negative days: day -1 gives 10 % 7 = 3, a
    // Wednesday.
    t.dayOfWeek = static_cast<uint8_t>(((days % 7) + 11) % 7);   // 1 January 1970 was a Thursday

    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    t.year = static_cast<uint16_t>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
    t.month = static_cast<uint8_t>(m);
    t.day = static_cast<uint8_t>(d);
    return t;
}

int64_t secondsFromCivil(const DateTime& moment)
{
    return daysFromCivil(moment.year, moment.month, moment.day) * 86400 + moment.hour * 3600 + moment.minute * 60 +
           moment.second;
}

Clock::Clock() : hostStartMs_(hostMilliseconds()) {}

void Clock::setVirtual(const DateTime& start)
{
    virtual_ = true;
    virtualStartSeconds_ = secondsFromCivil(start);
    // secondsFromCivil drops the hundredths, so they are carried here; a start with 25 hundredths
    // makes tickCount begin at 250.
    virtualElapsedMs_ = start.hundredths * 10;
}

void Clock::followHost()
{
    virtual_ = false;
}

void Clock::advance(uint32_t milliseconds)
{
    // Goes unseen while the host is followed, and setVirtual overwrites the sum.
    virtualElapsedMs_ += milliseconds;
}

DateTime Clock::now() const
{
    if (virtual_) {
        DateTime t = civilFromSeconds(virtualStartSeconds_ + virtualElapsedMs_ / 1000);
        t.hundredths = static_cast<uint8_t>(virtualElapsedMs_ % 1000 / 10);
        return t;
    }
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTime t;
    t.year = static_cast<uint16_t>(local.tm_year + 1900);
    t.month = static_cast<uint8_t>(local.tm_mon + 1);
    t.day = static_cast<uint8_t>(local.tm_mday);
    t.hour = static_cast<uint8_t>(local.tm_hour);
    t.minute = static_cast<uint8_t>(local.tm_min);
    t.second = static_cast<uint8_t>(local.tm_sec);
    t.dayOfWeek = static_cast<uint8_t>(local.tm_wday);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
    t.hundredths = static_cast<uint8_t>(ms % 1000 / 10);
    return t;
}

uint32_t Clock::tickCount() const
{
    // Host ticks use the steady clock, so setting the host's wall time does not move them.
    const int64_t elapsed = virtual_ ? virtualElapsedMs_ : hostMilliseconds() - hostStartMs_;
    return static_cast<uint32_t>(elapsed);
}

Clock& clock()
{
    static Clock theClock;
    return theClock;
}

}  // namespace dos
