/*
 * Translates a tape density code into a drive type text id and into ready-made format texts. Both
 * lookups index a constant table directly by the code, so the order of the entries is their
 * meaning, and a code past the end gets the unknown entry.
 */
#include "tools/devices/tape_formats.h"

#include <iterator>

namespace {

// Text resource ids of the drive types, to be turned into text by the caller.
constexpr uint16_t kHalfInch = 13511;
constexpr uint16_t kQic = 13512;
constexpr uint16_t kDat4mm = 13513;
constexpr uint16_t kDat8mm = 13514;
constexpr uint16_t kUnknownType = 13515;

// Drive type by density code 0 to 21; 22 and above are unknown.
constexpr uint16_t kDriveTypes[] = {
    kUnknownType, kHalfInch, kHalfInch, kHalfInch, kQic,    kQic,    kHalfInch, kQic,
    kDat4mm,      kHalfInch, kHalfInch, kQic,      kHalfInch, kHalfInch, kUnknownType, kQic,
    kQic,         kQic,      kQic,      kDat4mm,   kDat8mm, kQic,
};

// Serves both the codes within the table that have no format, 0 and 14, and those beyond its end.
constexpr TapeFormat kUnknown{"unknown", "unknown", "unknown", "unknown", "unknown"};

// Formats by density code 0 to 20.
constexpr TapeFormat kFormats[] = {
    kUnknown,
    {"12.7 mm", "0.5 inch", "32 bpmm", "800 bpi", "9 tracks"},
    {"12.7 mm", "0.5 inch", "63 bpmm", "1600 bpi", "9 tracks"},
    {"12.7 mm", "0.5 inch", "246 bpmm", "6250 bpi", "9 tracks"},
    {"6.3 mm", "0.25 inch", "315 bpmm", "8000 bpi", "4/9 tracks"},
    {"6.3 mm", "0.25 inch", "315 bpmm", "8000 bpi", "4/9 tracks"},
    {"12.7 mm", "0.5 inch", "126 bpmm", "3200 bpi", "9 tracks"},
    {"6.3 mm", "0.25 inch", "252 bpmm", "6400 bpi", "4 tracks"},
    {"3.81 mm", "0.15 inch", "315 bpmm", "8000 bpi", "4 tracks"},
    {"12.7 mm", "0.5 inch", "1491 bpmm", "37871 bpi", "18 tracks"},
    {"12.7 mm", "0.5 inch", "262 bpmm", "6667 bpi", "22 tracks"},
    {"6.3 mm", "0.25 inch", "63 bpmm", "1600 bpi", "4 tracks"},
    {"12.7 mm", "0.5 inch", "500 bpmm", "12690 bpi", "24 tracks"},
    {"12.7 mm", "0.5 inch", "999 bpmm", "25380 bpi", "24 tracks"},
    kUnknown,
    {"6.3 mm", "0.25 inch", "394 bpmm", "10000 bpi", "15 tracks"},
    {"6.3 mm", "0.25 inch", "394 bpmm", "10000 bpi", "18 tracks"},
    {"6.3 mm", "0.25 inch", "630 bpmm", "16000 bpi", "26 tracks"},
    {"6.3 mm", "0.25 inch", "2034 bpmm", "51667 bpi", "30 tracks"},
    {"3.81 mm", "0.15 inch", "2400 bpmm", "61000 bpi", "1 track"},
    {"8 mm", "0.315 inch", "2126 bpmm", "54000 bpi", "1 track"},
};

}  // namespace

// The bound follows the table's size, so appending an entry extends the range without a change
// here. Code 19 gives kDat4mm, code 22 gives kUnknownType.
uint16_t tapeDriveTypeTextId(uint8_t densityCode)
{
    return densityCode < std::size(kDriveTypes) ? kDriveTypes[densityCode] : kUnknownType;
}

// The format table is one entry shorter than the type table, so code 21 has a drive type but an
// unknown format. The reference is to a constant of static lifetime, so callers may keep it.
const TapeFormat& tapeFormatOf(uint8_t densityCode)
{
    return densityCode < std::size(kFormats) ? kFormats[densityCode] : kUnknown;
}
