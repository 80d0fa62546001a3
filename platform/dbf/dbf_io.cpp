/*
 * Seeks and then transfers, going on to the transfer only when the seek landed on the offset; a
 * write that returns false may still have changed part of the range.
 */
#include "platform/dbf/dbf_io.h"

#include <cstdio>

#include "platform/dos/dos_files.h"

namespace dbf {

bool readAt(int handle, int64_t offset, uint8_t* data, size_t count)
{
    return dos::lseek(handle, offset, SEEK_SET) == offset &&
           dos::read(handle, data, static_cast<uint32_t>(count)) == static_cast<int>(count);
}

bool writeAt(int handle, int64_t offset, const uint8_t* data, size_t count)
{
    return dos::lseek(handle, offset, SEEK_SET) == offset &&
           dos::write(handle, data, static_cast<uint32_t>(count)) == static_cast<int>(count);
}

}  // namespace dbf
