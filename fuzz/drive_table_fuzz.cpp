// A tape drive table of any content through both of its readers: the backup program's line
// reader and lookup, and the SCSI library's record reader, which must end at the end of the
// file and keep every pattern within its 24 characters.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "backup/engine/drive_table.h"
#include "fuzz/fuzz_support.h"
#include "scsi.h"

namespace {

constexpr char kDeviceText[] = "TAVIK   DAT DRIVE       ";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = fuzz::asText(data, size);
    fuzz::writeScratchFile("TAPEDRV.TBL", text);

    // The line reader on each line as the table holds it.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line(text.substr(start, end - start));
        DriveInfoRecord record;
        if (parseDriveTableLine(line.c_str(), record))
            fuzz::require(record.pattern.size() <= line.size());
        start = end + 1;
    }
    int32_t mask = 0, type = 0;
    lookUpTapeDrive("C:\\TAPEDRV.TBL", kDeviceText, mask, type);

    FILE* table = TapeDrive::openDriveInfoFile("C:\\TAPEDRV.TBL");
    fuzz::require(table != nullptr);
    char pattern[25];
    size_t records = 0;
    while (TapeDrive::getDriveInfo(pattern, mask, type, table) == 0) {
        fuzz::require(std::strlen(pattern) <= 24 && ++records <= size);
        TapeDrive::driveInfoMatches(pattern, kDeviceText);
    }
    std::fclose(table);
    return 0;
}
