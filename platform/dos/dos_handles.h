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
    int64_t position = 0;   // the host file offset, kept so a tell needs no call
    bool written = false;
    bool stampSet = false;
    bool stampDue = false;   // written since the stamp was set: set it again at the close
    uint16_t date = 0;
    uint16_t time = 0;
    std::string hostDir;
    std::string hostName;
};

OpenFile* openFile(int handle);
// Whether any handle has the host file open.
bool isOpen(dev_t device, ino_t inode);

}  // namespace dos
