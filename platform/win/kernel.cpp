// KERNEL stand-ins: modules, paths, version and flags, temporary files, OpenFile
// parsing, the error mode and the tick count of the simulated PC's clock.
#include <cctype>
#include <cstring>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>

#include "platform/dos/clock.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_version.h"
#include "platform/win/kernel_paths.h"
#include "platform/win/module_registry.h"
#include "platform/win/resources.h"
#include "platform/win/system.h"

namespace win {

// A mapping installed in the system state decides alone; next comes the mounted DOS drive, and the
// last resort is a relative host path made from the text itself. There "C:\DATA\A.INI" becomes
// "DATA/A.INI", while "C:\" leaves nothing and becomes ".".
std::string hostPathOf(const std::string& dosPath)
{
    const System& s = system();
    if (s.hostPath) return s.hostPath(dosPath);
    // A path on a mounted DOS drive is the file DOS itself would reach.
    dos::ResolvedPath resolved;
    if (dos::resolvePath(dosPath, resolved) == 0) return resolved.hostPath;
    std::string p = dosPath;
    if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (!p.empty() && p[0] == '/') p = p.substr(1);
    return p.empty() ? "." : p;
}

// A name without backslash, slash or colon goes to the Windows directory; with any of them it is
// mapped as it stands, so "A.INI" and ".\A.INI" can name different files.
std::string profilePath(const std::string& name)
{
    const bool bare = name.find('\\') == std::string::npos && name.find(':') == std::string::npos && name.find('/') == std::string::npos;
    return hostPathOf(bare ? system().windowsDirectory + "\\" + name : name);
}

}  // namespace win

using namespace win;

// The argument is cut down to a bare module name before the lookups, so
// "C:\WINDOWS\SYSTEM\SHELL.DLL" is sought as "SHELL". The instance from moduleInstance wins;
// heldModuleHandle is asked when that gives 0.
HMODULE GetModuleHandle(LPCSTR moduleName)
{
    if (!moduleName) return 0;
    std::string name = moduleName;
    const size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    if (const HMODULE own = moduleInstance(name.c_str())) return own;
    return heldModuleHandle(name);
}

// The path is composed from the name in the module table and is not looked up on disk. An unknown
// instance gives an empty string and 0.
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    for (const auto& [name, handle] : system().modules)
        if (handle == instance) {
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            snprintf(buffer, static_cast<size_t>(size), "C:\\TAVIK\\%s.EXE", upper.c_str());
            // Measured after snprintf because a short buffer cuts the path; the result is the
            // length stored, not the full length.
            return static_cast<int>(std::strlen(buffer));
        }
    buffer[0] = 0;
    return 0;
}

int GetModuleUsage(HINSTANCE instance)
{
    return resourcesOf(instance) ? 1 : 0;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE)
{
    return proc;
}

void FreeProcInstance(FARPROC) {}

DWORD GetVersion()
{
    // Windows major and minor in the low word, DOS major and minor in the high word.
    const dos::SystemVersions& v = dos::systemVersions();
    // Windows 3.10 on DOS 6.22 gives 0x06160A03: 6 and 22 (0x16) above, then 10 (0x0A) and 3. The
    // order of major and minor differs between the two words.
    return static_cast<DWORD>(v.dosMajor) << 24 | static_cast<DWORD>(v.dosMinor) << 16 |
           static_cast<DWORD>(v.windowsMinor) << 8 | v.windowsMajor;
}

DWORD GetWinFlags()
{
    return WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size)
{
    const std::string& d = system().windowsDirectory;
    if (!buffer || size == 0) return static_cast<UINT>(d.size() + 1);
    // The two results differ by the terminator. "C:\WINDOWS" has 10 characters: a buffer of 10 is
    // left untouched and 11 is returned as the size needed, a buffer of 11 is filled and 10 is
    // returned.
    if (d.size() + 1 > size) return static_cast<UINT>(d.size() + 1);
    std::memcpy(buffer, d.c_str(), d.size() + 1);
    return static_cast<UINT>(d.size());
}

UINT GetSystemDirectory(LPSTR buffer, UINT size)
{
    const std::string d = system().windowsDirectory + "\\SYSTEM";
    if (!buffer || d.size() + 1 > size) return static_cast<UINT>(d.size() + 1);
    std::memcpy(buffer, d.c_str(), d.size() + 1);
    return static_cast<UINT>(d.size());
}

UINT GetDriveType(int drive)
{
    const dos::Drive* mounted = dos::drives().drive(drive);
    // Zero says that no drive is mounted under this number, which keeps it apart from the DRIVE_
    // values.
    if (!mounted) return 0;
    switch (mounted->kind) {
    case dos::DriveKind::removable: return DRIVE_REMOVABLE;
    case dos::DriveKind::network:
    case dos::DriveKind::cdrom: return DRIVE_REMOTE;   // as Windows 3.1 reports a CD-ROM drive
    case dos::DriveKind::fixed:
    case dos::DriveKind::ramDisk: break;
    }
    return DRIVE_FIXED;
}

UINT SetErrorMode(UINT mode)
{
    // The previous mode is handed back so that a caller can restore it after a critical stretch.
    const UINT old = system().errorMode;
    system().errorMode = mode;
    return old;
}

DWORD GetTickCount()
{
    return dos::clock().tickCount();
}

DWORD GetCurrentTime()
{
    return GetTickCount();
}

DWORD GetFreeSpace(UINT)
{
    return 8ul * 1024 * 1024;
}

void Yield() {}

void OutputDebugString(LPCSTR text)
{
    if (text) system().debugOutput += text;
}

namespace {

// The folder TEMP names when it names one with its drive letter, else empty.
std::string temporaryFolder()
{
    std::string folder = dos::environment().get("TEMP");
    for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A TEMP without a drive letter counts as unset, because the callers take the drive from the
    // first character. The trimming below stops at three characters so that "C:\" stays a root.
    if (folder.size() < 2 || folder[1] != ':' || !std::isalpha(static_cast<unsigned char>(folder[0]))) return "";
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace

BYTE GetTempDrive(char)
{
    const std::string folder = temporaryFolder();
    return static_cast<BYTE>(folder.empty() ? 'C' : folder[0]);
}

// Returns the number used in the name, or 0 on failure. A nonzero unique is used as given, without
// looking for or creating a file; with 0 a free number is searched for and the file is created.
// The caller's buffer must hold the name and its terminator, up to 144 bytes.
int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFile)
{
    if (!tempFile) return 0;
    // The TEMP folder, unless the caller forces another drive; else the drive's root (the
    // first hard disk's without a forced drive).
    const char forced = (drive & TF_FORCEDRIVE) ? static_cast<char>(std::toupper(drive & 0x7F)) : 0;
    std::string folder = temporaryFolder();
    if (folder.empty() || (forced != 0 && folder[0] != forced)) folder = std::string(1, forced != 0 ? forced : 'C') + ":";
    if (folder.back() != '\\') folder += '\\';
    std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
    for (char& c : pre) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The low bit is set so that the first number cannot be 0, which would read as a failure. With
    // prefix "tav" and number 0x1A3 in C:\TEMP the name is "C:\TEMP\~TAV01A3.TMP".
    UINT number = unique ? unique : static_cast<UINT>((GetTickCount() & 0xFFFF) | 1);
    for (int tries = 0; tries < 0x10000; ++tries) {
        char name[144];
        snprintf(name, sizeof name, "%s~%s%04X.TMP", folder.c_str(), pre.c_str(), number);
        const std::string host = hostPathOf(name);
        struct stat st{};
        if (unique || stat(host.c_str(), &st) != 0) {
            if (!unique) {
                // The file is made at once so that the name stays this caller's.
                std::ofstream made(host, std::ios::binary);
                if (!made) return 0;
            }
            std::memcpy(tempFile, name, std::strlen(name) + 1);
            return static_cast<int>(number);
        }
        // The search wraps within 16 bits and steps over 0; the loop bound ends it when no number
        // is free.
        number = static_cast<UINT>((number + 1) & 0xFFFF);
        if (number == 0) number = 1;
    }
    return 0;
}

// The styles are tested in the order parse, exist, delete, so OF_EXIST combined with OF_DELETE
// removes nothing. The full name is in szPathName before any of them is looked at.
int OpenFile(LPCSTR name, OFSTRUCT* of, UINT style)
{
    if (!name || !of) return HFILE_ERROR;
    *of = OFSTRUCT{};
    of->cBytes = sizeof(OFSTRUCT);
    std::string full = name;
    for (char& c : full) {
        if (c == '/') c = '\\';
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // There is no current directory here: "A.TXT" becomes "C:\A.TXT" and "\DATA\A.TXT" becomes
    // "C:\DATA\A.TXT".
    if (full.size() < 2 || full[1] != ':') full = (full.empty() || full[0] != '\\') ? "C:\\" + full : "C:" + full;
    // The comparison leaves room for the terminator, so a name that exactly fills szPathName is
    // refused before the copy.
    if (full.size() >= sizeof of->szPathName) {
        of->nErrCode = 3;
        return HFILE_ERROR;
    }
    std::memcpy(of->szPathName, full.c_str(), full.size() + 1);
    of->fFixedDisk = full[0] == 'C';
    if (style & OF_PARSE) return 0;
    struct stat st{};
    const bool exists = stat(hostPathOf(full).c_str(), &st) == 0;
    if (style & OF_EXIST) {
        if (!exists) of->nErrCode = 2;
        return exists ? 1 : HFILE_ERROR;
    }
    if (style & OF_DELETE) {
        if (!exists || std::remove(hostPathOf(full).c_str()) != 0) {
            of->nErrCode = 2;
            return HFILE_ERROR;
        }
        return 1;
    }
    // Opening files for reading and writing is the DOS layer's; here only their names.
    of->nErrCode = 5;
    return HFILE_ERROR;
}
