/*
 * Asks DOS for a drive's free space, and reads or rewrites the volume number that a set file's
 * path carries as its extension.
 */
#include "backup/ui/frame/disk_space.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backup/engine/disk_device.h"
#include "platform/dos/interrupts.h"

uint32_t refreshedFreeBytes(const DiskDevice& device)
{
    dos::Registers r;
    r.ax = 0x3600;
    // Function 36h counts drives from 1 for A, since 0 means the default drive.
    r.dx = static_cast<uint16_t>(device.getDriveNumber() + 1);
    if (!dos::interrupts().issue(0x21, r) || r.ax == 0xFFFF)
        return 0;
    // Sectors per cluster, bytes per sector and free clusters; 4 * 512 * 1000 gives 2048000.
    const uint64_t bytes = uint64_t{r.ax} * r.cx * r.bx;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint32_t setFileVolume(const DiskDevice& device)
{
    const std::string& path = device.getPath();
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 4 != path.size())
        return 0;
    return static_cast<uint32_t>(std::strtoul(path.c_str() + dot + 1, nullptr, 10));
}

bool setSetFileVolume(DiskDevice& device, uint32_t volume)
{
    std::string path = device.getPath();
    const size_t dot = path.rfind('.');
    // The backslash test rejects a dot in a folder name: C:\A.B\X passes the length test.
    if (dot == std::string::npos || dot + 4 != path.size() || path.find('\\', dot) != std::string::npos || volume > 999)
        return false;
    char extension[8];
    std::snprintf(extension, sizeof extension, "%03u", static_cast<unsigned>(volume));
    path.replace(dot + 1, 3, extension);
    return device.setPath(path.c_str());
}
