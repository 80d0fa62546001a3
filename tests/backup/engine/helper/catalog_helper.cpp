// Writes or lists catalogs in a process of its own:
//   catalog_helper write HOSTDIR YEAR MONTH DAY HOUR MINUTE SECOND SETNAME
//   catalog_helper list HOSTDIR
// HOSTDIR becomes drive C:; catalogs live in C:\CAT\.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"
#include "sample_catalog.h"

int main(int argc, char** argv)
{
    if (argc < 3 || !dos::drives().mount('C', argv[2], dos::DriveKind::fixed) || !dos::drives().setCurrentDrive(2))
        return 2;
    dos::mkdir("C:\\CAT");
    const std::string command = argv[1];
    if (command == "write" && argc == 10) {
        dos::DateTime t;
        t.year = static_cast<uint16_t>(std::atoi(argv[3]));
        t.month = static_cast<uint8_t>(std::atoi(argv[4]));
        t.day = static_cast<uint8_t>(std::atoi(argv[5]));
        t.hour = static_cast<uint8_t>(std::atoi(argv[6]));
        t.minute = static_cast<uint8_t>(std::atoi(argv[7]));
        t.second = static_cast<uint8_t>(std::atoi(argv[8]));
        dos::clock().setVirtual(t);
        EngineErrorCode rc = 0;
        CatalogFile file("C:\\CAT\\", &rc);
        if (rc == 0)
            rc = sample_catalog::write(file, argv[9]);
        if (rc != 0)
            return 1;
        std::printf("%s\n", file.getName().c_str());
        return 0;
    }
    if (command == "list" && argc == 3) {
        for (const std::string& line : sample_catalog::list("C:\\CAT"))
            std::printf("%s\n", line.c_str());
        return 0;
    }
    return 2;
}
