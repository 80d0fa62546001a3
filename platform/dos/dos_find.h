#pragma once
// Find first / find next over a DOS directory, in the fixed order of the DOS names.
#include <cstdint>

#include <string>

namespace dos {

struct FindData {
    uint32_t search = 0;     // the layer's search this record continues
    uint8_t attrib = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;       // kLargestFile for a file of 4 GiB or more
    char name[13] = {};
    bool tooLarge = false;
};

// attrib: 02h hidden, 04h system, 10h directories join the normal files; 08h adds
// the volume label of a root, and 08h alone finds only the label. Returns 0, or
// kDosPathNotFound, kDosNoMoreFiles, kDosNotReady (with errno eNoEnt or eAcces).
unsigned findFirst(const std::string& pattern, unsigned attrib, FindData* out);
unsigned findNext(FindData* out);
// Ends a search before its end; finished searches end themselves.
void findClose(FindData* data);
// Ends every search (a fresh registry of drives starts without any).
void findCloseAll();

}  // namespace dos
