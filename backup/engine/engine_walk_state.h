#pragma once
// Where the step engine stands between two calls of an operation's run.
#include <cstdint>

class DirectoryNode;
class DriveEntry;
class FileNode;

struct EngineWalkState {
    // -1 finish after a failed start, 0 start, 2 first drive, 3 walking the drives,
    // 4 finish, 7 close the catalog then finish, 9 stopped by a fatal error.
    int16_t engineState = 0;
    // Phases: 0 decide, 1 passed over, 2 begins, 3 walking or moving data, 4 done,
    // -1 failed; the file phase also 5, waiting for the answer about replacing.
    int16_t drivePhase = 0;
    int16_t directoryPhase = 0;
    int16_t filePhase = 0;
    int16_t rebuildPhase = 0;   // 0 begin, 2 start of a set, 3 cataloguing it, 4 end
    DriveEntry* savedDrive = nullptr;
    DriveEntry* currentDrive = nullptr;
    DirectoryNode* driveRoot = nullptr;
    DirectoryNode* currentDirectory = nullptr;
    FileNode* currentFile = nullptr;
    // The operation's file-start hook ran for the current file, so its end hook is due.
    uint16_t fileStarted = 0;
    uint16_t skipCount = 0;
    uint32_t expectedVolume = 0;
    // Set when a medium was asked for by number, so the answer opens that medium
    // rather than the one after it.
    uint16_t reopened = 0;
};
