#pragma once
// Whole reads and writes at a file offset through the DOS file layer; false unless
// every byte moved.
#include <cstddef>
#include <cstdint>

namespace dbf {

bool readAt(int handle, int64_t offset, uint8_t* data, size_t count);
bool writeAt(int handle, int64_t offset, const uint8_t* data, size_t count);

}  // namespace dbf
