#pragma once
// Texts of the tools program's string table.
#include <cstdint>
#include <string>

// The string resource `id` of the program's module (empty when there is none).
std::string appString(uint16_t id);
// The string resource `id` used as a printf format with the given arguments; `id` is unsigned
// because va_start needs a last parameter of a type that is not promoted.
std::string appFormat(unsigned id, ...);
