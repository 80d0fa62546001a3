// A catalog file of any content in the catalog folder: the scan and every record
// reader must finish without reading outside their records, keep only catalogs whose
// header and trailer read back, and never touch another file of the folder.
#include <cstdint>

#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/media_info.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos/dos_files.h"

namespace {

using fuzz::require;

void readEverything(CatalogFile& file, size_t size)
{
    CatalogSetHeader header;
    HeaderBlock block;
    if (file.readHeader(&header, &block) == 0) {
        MediaInfo media;
        media.loadFromCatalog(header, block);
        file.matchesMedium(media, -1, 3);
    }
    file.getSetName();
    file.getDeviceType();
    file.getVersion();
    CatalogTrailer trailer;
    file.readTrailer(&trailer);

    CatalogDriveRecord drive;
    for (EngineErrorCode rc = file.readFirstDrive(&drive); rc == 0; rc = file.readNextDrive(&drive))
        drive.getLabel();
    for (size_t at = CatalogFile::kRecordsOffset; at <= size; at += 40) {
        CatalogEntryRecord entry;
        const int32_t offset = static_cast<int32_t>(at);
        if (file.readDirectory(offset, &entry) == 0)
            require(file.getLastPosition() > at && file.getLastPosition() <= size && entry.getType() == 6);
        if (file.readFile(offset, &entry) == 0)
            require(file.getLastPosition() > at && file.getLastPosition() <= size && entry.getType() == 7);
        entry.getName();
    }
    file.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Another file of the folder, made once; nothing the scan does may touch it.
    static const std::string keep = fuzz::writeScratchFile("CAT/KEEP.TXT", "");
    fuzz::writeScratchFile("CAT/FUZZ.CAT", fuzz::asText(data, size));

    CatalogFile direct("C:\\CAT\\FUZZ.CAT");
    readEverything(direct, size);

    CatalogDirectory directory("C:\\CAT");
    for (CatalogFile* file = directory.first(false); file != nullptr; file = directory.next()) {
        require(file->readHeader(nullptr, nullptr) == 0 && file->readTrailer(nullptr) == 0);
        readEverything(*file, size);
    }
    require(dos::access("C:\\CAT\\KEEP.TXT", 0) == 0);
    return 0;
}
