#pragma once
// Byte counts as the operation report gives them: bytes, then "Kb" and "Mb" with a short fraction.
#include <cstdint>
#include <string>

std::string formatSize(uint32_t bytes);
