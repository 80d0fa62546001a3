// A catalog file of any content in the catalog folder: the scan and every record
// reader must finish without reading outside their records, keep only catalogs whose
// header and trailer read back, and never touch another file of the folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/media_info.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void setUpDrive()
{
    static bool ready = false;
    if (ready)
        return;
    static std::string pattern = (std::filesystem::temp_directory_path() / "tavik-fuzz-XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    });
    require(dos::drives().mount('C', pattern, dos::DriveKind::fixed));
    require(dos::drives().setCurrentDrive(2));
    require(dos::mkdir("C:\\CAT") == 0);
    const int keep = dos::sopen("C:\\CAT\\KEEP.TXT", dos::oWrOnly | dos::oCreat | dos::oBinary, dos::shDenyNO);
    require(keep >= 0 && dos::close(keep) == 0);
    ready = true;
}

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
    setUpDrive();
    const int h = dos::sopen("C:\\CAT\\FUZZ.CAT", dos::oWrOnly | dos::oCreat | dos::oTrunc | dos::oBinary,
                             dos::shDenyNO);
    require(h >= 0);
    require(size == 0 || dos::write(h, data, static_cast<uint32_t>(size)) == static_cast<int>(size));
    require(dos::close(h) == 0);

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
