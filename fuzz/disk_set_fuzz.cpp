// A backup set file of any content: a catalog rebuilt from it alone ends, with fewer records
// than the file has bytes, and the set restores from the rebuilt catalog.
#include <cstdint>
#include <filesystem>
#include <string>

#include "backup/engine/catalog_file.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/media_info.h"
#include "fuzz/fuzz_support.h"
#include "tests/backup/engine/device_driver.h"

using engine_test::TestOperation;

namespace {

// Rebuilds the catalog of the set in C:\SETS into `rebuilt`; false when the set is refused.
bool rebuild(CatalogFile& rebuilt, size_t size)
{
    TestOperation operation(kOperationRebuild);
    operation.setCatalogFile(&rebuilt);
    DiskDevice reader("C:\\SETS\\FUZZ.001");
    reader.setOperation(&operation);
    CatalogSetHeader header;
    HeaderBlock block;
    DeviceIdentity identity;
    SetInfoRecord record;
    if (rebuilt.writeHeader(header) != 0 || reader.openSet(0, 0) != 0 || reader.readVolumeHeader(0) != 0 ||
        reader.getIdentity(&identity) != 0)
        return false;
    block.setIdentity(identity);
    reader.fillSetRecord(&record);
    block.setSetRecord(record);
    if (rebuilt.writeHeaderBlock(block) != 0)
        return false;
    // Each record moves on through the file, so there are fewer records than bytes.
    size_t records = 0;
    EngineErrorCode rc = 0;
    for (rc = reader.rebuildCatalog(); rc == 0; rc = reader.rebuildCatalog())
        fuzz::require(++records <= size);
    reader.closeSet(0, 0);
    rebuilt.close();
    return rc == eSetEnded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::error_code ignored;
    std::filesystem::remove_all(fuzz::scratch() / "CAT", ignored);
    std::filesystem::remove_all(fuzz::scratch() / "OUT", ignored);
    std::filesystem::create_directories(fuzz::scratch() / "CAT");
    std::filesystem::create_directories(fuzz::scratch() / "OUT");
    fuzz::writeScratchFile("SETS/FUZZ.001", fuzz::asText(data, size));

    EngineErrorCode rc = 0;
    CatalogFile rebuilt("C:\\CAT\\", &rc);
    fuzz::require(rc == 0);
    if (!rebuild(rebuilt, size))
        return 0;
    TestOperation restore(kOperationRestore);
    restore.destinationPath = "C:\\OUT\\";
    DiskDevice restorer(&rebuilt);
    engine_test::readBackSet(rebuilt, restorer, restore);
    return 0;
}
