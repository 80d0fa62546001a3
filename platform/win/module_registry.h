#pragma once
// The PC's module registry: which program modules are loaded on the simulated PC, shared by
// all of its processes. Each running program holds a lock file NAME.PID in the registry's
// directory; a module is present while some process holds the lock of one of its files.
// The lock goes with its process, so a program that crashed is no longer present.
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/win/types.h"

namespace win {

class ModuleRegistry {
public:
    explicit ModuleRegistry(std::string directory) : directory_(std::move(directory)) {}
    const std::string& directory() const { return directory_; }

    // Whether a process (this one too) holds the module; stale files are cleared away.
    bool present(const std::string& name) const;
    // The processes other than this one that hold a module.
    std::vector<pid_t> otherHolders() const;

private:
    std::string directory_;
};

// This process's module in a registry, held while the object lives.
class ModuleHold {
public:
    ModuleHold(const ModuleRegistry& registry, const std::string& name);
    ~ModuleHold();
    ModuleHold(const ModuleHold&) = delete;
    ModuleHold& operator=(const ModuleHold&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    std::string path_;
    int fd_ = -1;
};

// The registry of the PC this process runs on (in its state folder, "modules").
const ModuleRegistry& moduleRegistry();
// Puts the process on another registry (tests, and tools that chose a PC).
void setModuleRegistry(const std::string& directory);

// The module name as the registry keeps it (upper case, no path or extension); empty when
// it is not a valid module name (1 to 8 letters, digits, "_" or "-").
std::string moduleKey(const std::string& name);

// A handle for a module that another process holds: nonzero, stable per name, from the
// top of the handle space (the handle table never grows that far).
HMODULE heldModuleHandle(const std::string& name);

}  // namespace win
