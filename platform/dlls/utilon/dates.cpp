// Utilon's dates and times: day and second numbers, pictures read and written, and the
// international pictures of WIN.INI [intl].
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dlls/utilon/utilon.h"
#include "platform/dos/clock.h"
#include "platform/win/kernel.h"

namespace {

// Converts between calendar dates, day numbers counted from 1 January 1 as 0, seconds of the day
// and text shaped by a picture such as "M/d/yy". Reading and writing both split the picture into
// runs of one letter with fieldAt and treat everything else as literal text. Most date calls go
// through DMYTODATE, whose validity check turns an impossible date into kBadDate, and the string
// writers turn that into empty text. The international calls supply pictures for the others to
// use.
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// Sunday must stay first, as writeDate's weekday number counts from it.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Days from 1 January 1 to 1 January 1970.
constexpr int64_t kEpochShift = 719162;

// Years divisible by 100 are leap only when 400 divides them too: 2000 has a 29 February, 1900
// doesn't. The month must already be 1 to 12, because it indexes the table.
int daysInMonth(int month, int year)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// One field of a picture: a run of one letter.
struct Field {
    char letter;   // lower-cased, except H
    size_t count;
};

// The run compares exact characters, so "Mm" is two fields. Callers pass the position of a field
// letter, never the terminator, which is what stops the count at the end of the picture.
Field fieldAt(const char* picture, size_t i)
{
    const char c = picture[i];
    size_t n = 1;
    while (picture[i + n] == c) ++n;
    // H keeps its case because it means the 24-hour clock, while h means the 12-hour one.
    return {c == 'H' ? 'H' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))), n};
}

// The flag settles what is a field: d is one in a date but literal in a time, and h the other way
// round.
bool isFieldLetter(char c, bool time)
{
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return time ? (l == 'h' || l == 'm' || l == 's' || l == 't') : (l == 'd' || l == 'm' || l == 'y');
}

// Two or more letters give a leading zero; a single letter gives a leading space if padded. So 5
// becomes "05", " 5" or "5".
std::string number(int value, size_t count, bool padded)
{
    char text[16];
    if (count >= 2)
        std::snprintf(text, sizeof text, "%02d", value);
    else
        std::snprintf(text, sizeof text, padded ? "%2d" : "%d", value);
    return text;
}

std::string writeDate(const char* picture, int day, int month, int year, bool padded)
{
    // Day 719162, 1 January 1970, gives 719163 % 7 = 4, Thursday. The date must be valid, or the
    // names below would be picked by a meaningless index.
    const int weekday = static_cast<int>((DMYTODATE(day, month, year) + 1) % 7);   // 1 January 1 was a Monday
    std::string out;
    for (size_t i = 0; picture[i] != '\0';) {
        if (!isFieldLetter(picture[i], false)) {
            out += picture[i++];
            continue;
        }
        const Field f = fieldAt(picture, i);
        i += f.count;
        // Four letters write the full name, three its first three characters, fewer the number.
        // Years take four digits from three letters on, otherwise the last two, so 2005 under "yy"
        // is "05".
        if (f.letter == 'd')
            out += f.count >= 4 ? kDayNames[weekday]
                 : f.count == 3 ? std::string(kDayNames[weekday], 3)
                                : number(day, f.count, padded);
        else if (f.letter == 'm')
            out += f.count >= 4 ? kMonthNames[month - 1]
                 : f.count == 3 ? std::string(kMonthNames[month - 1], 3)
                                : number(month, f.count, padded);
        else
            out += f.count >= 3 ? number(year, 4, false) : number(year % 100, 2, false);
    }
    return out;
}

std::string writeTime(const char* picture, uint32_t time, bool padded)
{
    // Hours wrap after a day: 90000 seconds is 25 hours and shows as hour 1.
    const int hour = static_cast<int>(time / 3600 % 24), minute = static_cast<int>(time / 60 % 60),
              second = static_cast<int>(time % 60);
    std::string out;
    for (size_t i = 0; picture[i] != '\0';) {
        if (!isFieldLetter(picture[i], true)) {
            out += picture[i++];
            continue;
        }
        const Field f = fieldAt(picture, i);
        i += f.count;
        // On the 12-hour clock, hours 0 and 12 both show as 12. Minutes and seconds take two
        // digits however many letters the picture has.
        if (f.letter == 'H')
            out += number(hour, f.count, padded);
        else if (f.letter == 'h')
            out += number(hour % 12 == 0 ? 12 : hour % 12, f.count, padded);
        else if (f.letter == 'm')
            out += number(minute, 2, false);
        else if (f.letter == 's')
            out += number(second, 2, false);
        else {
            // Holds a marker of up to 7 characters; a longer one from WIN.INI is cut.
            char marker[8];
            GetProfileString("intl", hour < 12 ? "s1159" : "s2359", hour < 12 ? "AM" : "PM", marker, sizeof marker);
            out += marker;
        }
    }
    return out;
}

// Takes no size, so the caller's buffer must hold the whole text and its terminator.
char* put(char* out, const std::string& text)
{
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace

int VALIDDATE(int day, int month, int year)
{
    // The month is tested before daysInMonth runs, which relies on it being in range.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(month, year);
}

uint32_t DMYTODATE(int day, int month, int year)
{
    if (!VALIDDATE(day, month, year)) return kBadDate;
    return static_cast<uint32_t>(dos::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                 kEpochShift);
}

void DATETODMY(uint32_t date, int* day, int* month, int* year)
{
    // The shift is done in 64 bits, so days before 1970 become negative seconds instead of
    // wrapping.
    const dos::DateTime civil = dos::civilFromSeconds((static_cast<int64_t>(date) - kEpochShift) * 86400);
    *day = civil.day;
    *month = civil.month;
    *year = civil.year;
}

uint32_t TODAY()
{
    const dos::DateTime now = dos::clock().now();
    return DMYTODATE(now.day, now.month, now.year);
}

// Returns 1 and fills the three results only when the whole text fits the picture and forms a real
// date; on failure they stay as they were.
int DATESTRINGTODMY(const char* picture, const char* text, int* day, int* month, int* year)
{
    if (!picture || !text) return 0;
    // These starting values are all invalid, so a picture that lacks a day, month or year field
    // fails the final check.
    int d = 0, m = 0, y = -1;
    size_t t = 0;
    for (size_t i = 0; picture[i] != '\0';) {
        if (!isFieldLetter(picture[i], false)) {
            // Literals must match exactly, case included.
            if (text[t] != picture[i]) return 0;
            ++i;
            ++t;
            continue;
        }
        const Field f = fieldAt(picture, i);
        i += f.count;
        if (f.count > 2 && f.letter != 'y') return 0;   // names are written, never read
        while (text[t] == ' ') ++t;
        size_t digits = 0;
        int value = 0;
        // The limit lets fields stand without separators: "MMddyyyy" splits "07041995" into 7, 4
        // and 1995.
        const size_t most = f.letter == 'y' ? 4 : 2;
        while (digits < most && std::isdigit(static_cast<unsigned char>(text[t]))) {
            value = value * 10 + (text[t++] - '0');
            ++digits;
        }
        if (digits == 0) return 0;
        // Years of one or two digits fall in 1980 to 2079: 79 becomes 2079 and 80 becomes 1980.
        // Three or four digits are taken as written.
        if (f.letter == 'd')
            d = value;
        else if (f.letter == 'm')
            m = value;
        else
            y = digits > 2 ? value : value < 80 ? 2000 + value : 1900 + value;
    }
    // Text left over after the picture ends is an error too.
    if (text[t] != '\0' || y < 0 || !VALIDDATE(d, m, y)) return 0;
    *day = d;
    *month = m;
    *year = y;
    return 1;
}

uint32_t DATESTRINGTODATE(const char* picture, const char* text)
{
    int day = 0, month = 0, year = 0;
    return DATESTRINGTODMY(picture, text, &day, &month, &year) ? DMYTODATE(day, month, year) : kBadDate;
}

char* DMYTODATESTRING(char* out, const char* picture, int day, int month, int year, int padded)
{
    // An impossible date empties the buffer, so nothing of its old content remains.
    return put(out, VALIDDATE(day, month, year) ? writeDate(picture, day, month, year, padded != 0) : std::string());
}

char* DATETODATESTRING(char* out, const char* picture, uint32_t date, int padded)
{
    // Tested first because the marker is not a day number and can't be turned into a date.
    if (date == kBadDate) return put(out, "");
    int day = 0, month = 0, year = 0;
    DATETODMY(date, &day, &month, &year);
    return DMYTODATESTRING(out, picture, day, month, year, padded);
}

char* TODAYSTRING(char* out, const char* picture, int padded)
{
    return DATETODATESTRING(out, picture, TODAY(), padded);
}

// Doesn't check ranges: 13:05:09 is 46800 + 300 + 9 = 47109, which writeTime splits again.
uint32_t HMSTOTIME(int hour, int minute, int second)
{
    return static_cast<uint32_t>(hour) * 3600 + static_cast<uint32_t>(minute) * 60 + static_cast<uint32_t>(second);
}

char* TIMETOTIMESTRING(char* out, const char* picture, uint32_t time, int padded)
{
    return put(out, writeTime(picture, time, padded != 0));
}

char* CURRENTTIMESTRING(char* out, const char* picture, int padded)
{
    // The clock is read once, so hour, minute and second belong to the same moment.
    const dos::DateTime now = dos::clock().now();
    return TIMETOTIMESTRING(out, picture, HMSTOTIME(now.hour, now.minute, now.second), padded);
}

// The buffer must hold 64 bytes, and the second argument is ignored. The default picture writes 4
// July 1995 as "7/4/95", or " 7/ 4/95" when padded.
char* INTERNATIONALDATE(char* picture, int)
{
    GetProfileString("intl", "sShortDate", "M/d/yy", picture, 64);
    return picture;
}

char* INTERNATIONALLONGDATE(char* picture, int, int)
{
    GetProfileString("intl", "sLongDate", "dddd, MMMM dd, yyyy", picture, 64);
    return picture;
}

char* INTERNATIONALTIME(char* picture, int)
{
    // Room for three characters, which keeps the finished picture within 16 bytes, terminator
    // included.
    char separator[4] = ":";
    GetProfileString("intl", "sTime", ":", separator, sizeof separator);
    const bool twentyFour = GetProfileInt("intl", "iTime", 0) != 0;
    const bool leadingZero = GetProfileInt("intl", "iTLZero", 0) != 0;
    // With neither setting present this builds "h:mm:ss tt"; with both nonzero, "HH:mm:ss". The
    // marker field is added only for the 12-hour clock.
    std::string p = std::string(leadingZero ? 2 : 1, twentyFour ? 'H' : 'h') + separator + "mm" + separator + "ss";
    if (!twentyFour) p += " tt";
    return put(picture, p);
}
