/*
 * Shows the counters that the CD-ROM extensions driver keeps about its caches, its open files and
 * its memory. Each dialog binds its items through CdromInfoDialog, and its initialize fetches a
 * record from the drive object and spreads it over those items. The item ids are computed or
 * listed in step with the dialog template, so a change to either has to be made in both.
 */
#include "tools/devices/cdx_statistics_dialogs.h"

#include "cdioctl.h"
#include "tools/app_strings.h"
#include "tools/devices/field_texts.h"

namespace {

constexpr uint16_t kSectorText = 13747;
constexpr uint16_t kSectorsText = 13748;
constexpr uint16_t kFirstMemoryModeText = 13744;   // conventional, EMS, XMS
constexpr uint16_t kUnknownModeText = 13515;
constexpr uint8_t kCaches = 3;

std::string memoryModeText(uint8_t mode)
{
    // The three mode texts have consecutive ids, so mode 2 gives 13746. The limit matters because
    // 13747, the next id, is already the sector text; higher modes read as unknown.
    return appString(mode <= 2 ? static_cast<uint16_t>(kFirstMemoryModeText + mode) : kUnknownModeText);
}

}  // namespace

TavikCdxCacheInfoDlg::TavikCdxCacheInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, true, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111})
{
}

void TavikCdxCacheInfoDlg::initialize()
{
    // Path table, directory and data caches, a column of four fields each.
    for (uint8_t cache = 0; cache < kCaches; ++cache) {
        // A fresh record per cache: a request that fails shows zeros, not the previous column.
        TavikCdxCacheData data;
        drive_->getTavikCdxCacheInfo(cache, data);
        // Cache 0 fills items 100 to 103, cache 1 items 104 to 107 and cache 2 items 108 to 111,
        // which uses up the twelve bound ids.
        const int column = 100 + 4 * cache;
        const uint8_t sectors = data.getSectorsPerCacheBlock();
        // Exactly one sector takes the singular text; 0 takes the plural. The unit is appended
        // directly, so any blank between number and word must come from the string resource.
        fields_.setText(column, withSeparators(sectors) + appString(sectors == 1 ? kSectorText : kSectorsText));
        fields_.setText(column + 1, withSeparators(data.getNumberOfCacheBlocks()));
        fields_.setText(column + 2, withSeparators(data.getNumberOfHits()));
        fields_.setText(column + 3, withSeparators(data.getNumberOfMisses()));
    }
}

TavikCdxFileInfoDlg::TavikCdxFileInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, true, {100, 101, 102, 103, 104, 105, 106})
{
}

void TavikCdxFileInfoDlg::initialize()
{
    TavikCdxFileData data;
    drive_->getTavikCdxFileInfo(data);
    // The position in this array is the item offset: the first value goes to 100, the seventh to
    // 106.
    const uint16_t values[] = {data.getMaxFiles(),
                               data.getFilesOpen(),
                               data.getMaxConcurrentOpenFiles(),
                               data.getNumberOfFilesOpenedToDate(),
                               data.getNumberOfReadRequests(),
                               data.getSizeOfLargestReadRequest(),
                               data.getSizeOfSmallestReadRequest()};
    for (int i = 0; i < 7; ++i)
        fields_.setText(100 + i, withSeparators(values[i]));
}

TavikCdxMemoryInfoDlg::TavikCdxMemoryInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, true, {100, 101, 102, 103, 104, 105})
{
}

void TavikCdxMemoryInfoDlg::initialize()
{
    TavikCdxMemoryData data;
    drive_->getTavikCdxMemoryUsage(data);
    // The two memory areas are interleaved: code and data use the even items, the cache the odd
    // ones.
    fields_.setText(100, memoryModeText(data.getCodeDataMemoryMode()));
    fields_.setText(102, withSeparators(data.getCodeDataEmsPagesAllocated()));
    fields_.setText(104, withSeparators(data.getFirstCodeDataEmsPage()));
    fields_.setText(101, memoryModeText(data.getCacheMemoryMode()));
    fields_.setText(103, withSeparators(data.getCacheEmsPagesAllocated()));
    fields_.setText(105, withSeparators(data.getFirstCacheEmsPage()));
}
