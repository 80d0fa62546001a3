#pragma once
// Little-endian fields at fixed offsets of a record's bytes, and bounded texts in
// fixed-size fields: a text that does not fit with its terminator is refused.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline uint16_t getWordAt(const uint8_t* bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void putWordAt(uint8_t* bytes, size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline uint32_t getDwordAt(const uint8_t* bytes, size_t offset)
{
    return uint32_t{getWordAt(bytes, offset)} | (uint32_t{getWordAt(bytes, offset + 2)} << 16);
}

inline void putDwordAt(uint8_t* bytes, size_t offset, uint32_t value)
{
    putWordAt(bytes, offset, static_cast<uint16_t>(value));
    putWordAt(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// The zero-terminated text of a field; a field without a terminator ends at its size.
inline size_t textLengthAt(const uint8_t* bytes, size_t offset, size_t fieldSize)
{
    const void* end = std::memchr(bytes + offset, 0, fieldSize);
    return end == nullptr ? fieldSize : static_cast<size_t>(static_cast<const uint8_t*>(end) - (bytes + offset));
}

// The text of a field as a string; a field read from a medium may lack its terminator.
inline std::string textAt(const uint8_t* bytes, size_t offset, size_t fieldSize)
{
    return std::string(reinterpret_cast<const char*>(bytes + offset), textLengthAt(bytes, offset, fieldSize));
}

// Stores `text` zero-padded; false and nothing changed when it needs more than the field.
inline bool putTextAt(uint8_t* bytes, size_t offset, size_t fieldSize, const char* text)
{
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    if (length >= fieldSize)
        return false;
    std::memset(bytes + offset, 0, fieldSize);
    if (length != 0)
        std::memcpy(bytes + offset, text, length);
    return true;
}

// Copies a field's text into `out` (of `outSize` bytes, terminator included); false when it does not fit.
inline bool copyTextAt(const uint8_t* bytes, size_t offset, size_t fieldSize, char* out, size_t outSize)
{
    const size_t length = textLengthAt(bytes, offset, fieldSize);
    if (out == nullptr || length >= outSize)
        return false;
    std::memcpy(out, bytes + offset, length);
    out[length] = '\0';
    return true;
}
