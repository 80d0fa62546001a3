#pragma once
// A file count and a byte count, both unsigned 32-bit and wrapping as such.
#include <cstdint>

class CountPair {
public:
    void clear() { files_ = 0; bytes_ = 0; }
    void set(uint32_t files, uint32_t bytes) { files_ = files; bytes_ = bytes; }
    void add(uint32_t files, uint32_t bytes) { files_ += files; bytes_ += bytes; }
    void subtract(uint32_t files, uint32_t bytes) { files_ -= files; bytes_ -= bytes; }
    uint32_t get(uint32_t* bytes) const
    {
        if (bytes != nullptr)
            *bytes = bytes_;
        return files_;
    }

private:
    uint32_t files_ = 0;
    uint32_t bytes_ = 0;
};
