// Panora's search for the drivers' settings file: the Windows directory, then the root of C:.
#include <string>

#include "platform/dlls/panora/panora.h"
#include "platform/dos/dos_paths.h"
#include "platform/win/system.h"

namespace {

std::string& chosenPath()
{
    static std::string path;
    return path;
}

bool exists(const std::string& dosPath)
{
    dos::ResolvedPath resolved;
    return dos::resolvePath(dosPath, resolved) == 0 && resolved.exists && !resolved.entry.isDirectory();
}

}  // namespace

namespace panora {

void setSettingsFilePath(const char* dosPath) { chosenPath() = dosPath ? dosPath : ""; }

void reset() { chosenPath().clear(); }

}  // namespace panora

const char* FINDTHEINI()
{
    std::string& path = chosenPath();
    if (path.empty()) {
        const std::string inWindows = win::system().windowsDirectory + "\\TVKSCSI.INI";
        path = exists(inWindows) ? inWindows : "C:\\TVKSCSI.INI";
    }
    return path.c_str();
}
