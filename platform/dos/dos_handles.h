#pragma once
// The open-file table behind DOS handles, shared by the handle calls and the calls
// that must refuse to touch an open file.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace dos {

struct OpenFile {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    int driveNumber = 0;
    bool canRead = false;
    bool canWrite = false;
    int share = 0;
    bool append = false;
    bool written = false;
    bool stampSet = false;
    uint16_t date = 0;
    uint16_t time = 0;
    std::string hostDir;
    std::string hostName;
};

OpenFile* openFile(int handle);
// Whether any handle has the host file at `hostPath` open.
bool isOpen(const std::string& hostPath);

}  // namespace dos
