/*
 * Keeps the path of the settings file in one string and reads and writes the program's section of
 * that file through the Windows profile calls. The path has to be set before the helpers are used,
 * as each call passes it on. The drive table's path is built apart from it, from the module's own
 * file name.
 */
#include "backup/ui/frame/stowby_settings.h"

#include <cstring>
#include <vector>

#include "backup/engine/tape_device.h"
#include "platform/win/windows.h"
#include "platform/zapp/app.h"

namespace {

std::string& settingsFile()
{
    static std::string path;
    return path;
}

}  // namespace

const char* getSettingsFile()
{
    return settingsFile().c_str();
}

void setSettingsFile(const char* path)
{
    // Null is stored as an empty path, because a std::string cannot be assigned from a null
    // pointer.
    settingsFile() = path != nullptr ? path : "";
}

int readSettingInt(const char* key, int defaultValue)
{
    return static_cast<int>(GetPrivateProfileInt(kStowbySection, key, defaultValue, getSettingsFile()));
}

std::string readSettingText(const char* key, const char* defaultValue, int size)
{
    // The extra byte holds the terminator: size 8 gives a buffer of 9 bytes and a text of up to 8
    // characters.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    GetPrivateProfileString(kStowbySection, key, defaultValue, buffer.data(), size + 1, getSettingsFile());
    return buffer.data();
}

void writeSettingFlag(const char* key, bool on)
{
    WritePrivateProfileString(kStowbySection, key, on ? "1" : "0", getSettingsFile());
}

void writeSettingText(const char* key, const char* value)
{
    WritePrivateProfileString(kStowbySection, key, value, getSettingsFile());
}

void flushSettings()
{
    WritePrivateProfileString(nullptr, nullptr, nullptr, getSettingsFile());
}

void makeDriveTablePath()
{
    char name[129] = {};
    GetModuleFileName(zApp::resourceInstance(), name, 128);
    char* cut = std::strrchr(name, '\\');
    if (cut != nullptr)
        cut[1] = '\0';
    else
        name[0] = '\0';
    TapeDevice::setDriveTablePath(std::string(name) + "TAPEDRV.DAT");
}
