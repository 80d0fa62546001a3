/*
 * Carries a restart through in a fixed order: ask the windows, tell them, write the log and the
 * count to the state folder, announce the new count, then signal the other processes. The folder
 * comes from one process-wide override or else from the PC's own setting, and the count is read
 * from that same folder. It also holds the short sleep used when a message queue is empty.
 */
#include "platform/win/machine_restart.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "platform/dos/clock.h"
#include "platform/pc/machine_state.h"
#include "platform/win/module_registry.h"
#include "platform/win/windows.h"

namespace win {

namespace {

std::optional<std::string>& stateOverride()
{
    static std::optional<std::string> dir;
    return dir;
}

// Returning FALSE stops EnumWindows, so the windows after the first refusal are not asked. The
// flag behind the LPARAM must outlive the enumeration.
BOOL queryEndSession(HWND hwnd, LPARAM refused)
{
    if (SendMessage(hwnd, WM_QUERYENDSESSION, 0, 0) == 0)
        *reinterpret_cast<bool*>(refused) = true;
    return !*reinterpret_cast<bool*>(refused);
}

BOOL endSession(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_ENDSESSION, TRUE, 0);
    return TRUE;
}

}  // namespace

void setMachineStateDirectory(const std::string& directory) { stateOverride() = directory; }

std::string machineStateDirectory() { return stateOverride() ? *stateOverride() : pc::stateDirectory(); }

uint32_t powerOnCount() { return pc::powerOnCountOf(machineStateDirectory()); }

bool restartMachine()
{
    bool refused = false;
    EnumWindows(queryEndSession, reinterpret_cast<LPARAM>(&refused));
    if (refused)
        return false;
    EnumWindows(endSession, 0);

    const std::string dir = machineStateDirectory();
    // Read before the power-on file is truncated below, since the next count builds on the stored
    // one.
    const uint32_t count = powerOnCount() + 1;
    std::error_code ec;
    // create_directories reports false for a folder that already exists, so its result is dropped
    // and is_directory decides. Without a folder the two files are skipped, but the announcement
    // and the signals still go out.
    if (std::filesystem::create_directories(dir, ec), std::filesystem::is_directory(dir, ec)) {
        const dos::DateTime t = dos::clock().now();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
        std::ofstream(dir + "/restarts.log", std::ios::app)
            << stamp << " restart " << count << " asked by process " << getpid() << "\n";
        std::ofstream(dir + "/power-on", std::ios::trunc) << count << "\n";
    }
    pc::announcePowerOn(count);
    for (pid_t pid : moduleRegistry().otherHolders())
        kill(pid, SIGTERM);
    return true;
}

void yieldTimeSlice()
{
    // One tick of a busy-waiting program's time slice: long enough to leave the processor
    // to others, short enough that the program reacts at once.
    const timespec slice{0, 1000000};
    nanosleep(&slice, nullptr);
}

}  // namespace win
