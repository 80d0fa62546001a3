#pragma once
// The open-file table behind DOS handles, shared by the handle calls and the calls
// that must refuse to touch an open file.
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <memory>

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
    int64_t position = 0;   // the DOS file pointer; the host file is read and written at it
    bool written = false;
    bool stampSet = false;
    bool stampDue = false;   // written since the stamp was set: set it again at the close
    uint16_t date = 0;
    uint16_t time = 0;
    std::string hostDir;
    std::string hostName;
    // Small sequential reads and writes go through this buffer: it holds either bytes
    // read ahead from bufferStart or bytes written from there and not yet on the host.
    std::unique_ptr<char[]> buffer;
    int64_t bufferStart = 0;
    uint32_t bufferLength = 0;
    bool bufferDirty = false;
    off_t hostSize = 0;   // the host file as it was when the buffer was read ahead
    struct timespec hostChanged {};
    struct timespec hostStatusChanged {};
    int pendingError = 0;   // a failed write-behind, for the handle's next write or its close
};

OpenFile* openFile(int handle);
// Whether any handle has the host file open.
bool isOpen(dev_t device, ino_t inode);
// Puts every handle's pending writes on the host, so any look at a file sees them.
void settleFiles();

}  // namespace dos
