#pragma once
// The programs' files that a new default PC gets on its C: drive, built in from resources/.
#include <cstddef>

namespace pc {

struct DriveCFile {
    const char* name;   // the path under the root, "/" between folders
    const char* text;
};

extern const DriveCFile kDriveCFiles[];
extern const size_t kDriveCFileCount;

}  // namespace pc
