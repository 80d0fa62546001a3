#pragma once
// The in-memory model of the three driver sections that Gantry edits, [CDROM Drivers],
// [UNI Drivers] and [UNI Drivers Advanced], with the readers that fill it from the
// settings file, the writers that put it back and the parser of device entries.
#include <cstdint>
#include <string>
#include <vector>

#include "drvsetup/ini_profile.h"

constexpr int kCdromSlots = 42;
constexpr int kOpticalSlots = 8;

// Indexes into KeywordTable.
enum KeywordIndex : int16_t {
    eKwWriteVerify = 23,
    eKwDisabled = 24,
    eKwVerifyAfterWrite = 25,
    eKwDefault = 26,
    eKwEnhanced = 27,
    eKwRead = 28,
    eKwPassthrough = 29,
    eKwNormal = 30,
};

// The key and keyword names in their fixed order, ended by an empty entry.
extern const char* const KeywordTable[32];

struct DriverSettings {
    uint8_t cdromDeviceId[kCdromSlots];
    uint8_t cdromDeviceLun[kCdromSlots];
    uint8_t cdromDeviceHostAdapter[kCdromSlots];
    uint8_t cdromDeviceModel[kCdromSlots];
    uint8_t cdromExcludeId[kCdromSlots];
    uint8_t cdromExcludeHostAdapter[kCdromSlots];
    uint8_t opticalDeviceId[kOpticalSlots];
    uint8_t opticalDeviceLun[kOpticalSlots];
    uint8_t opticalDeviceHostAdapter[kOpticalSlots];
    uint8_t opticalDeviceModel[kOpticalSlots];
    uint8_t opticalDeviceN[kOpticalSlots];
    uint8_t opticalExcludeId[kOpticalSlots];
    uint8_t opticalExcludeHostAdapter[kOpticalSlots];
    char cdromDriverName[9];
    uint8_t cdromVerbose;
    uint8_t cdromSetVolume;
    int16_t cdromVolume;
    uint8_t cdromUseEms;
    uint8_t cdromPause;
    uint8_t cdromDisableXa;
    uint8_t cdromDisableMulti;
    uint8_t cdromAutoScan;
    uint16_t cdromNumDevices;
    uint16_t cdromNumExclude;
    uint8_t opticalUseEms;
    int16_t opticalCacheBuffers;
    int16_t opticalCacheType;
    uint8_t opticalPause;
    uint8_t opticalVerbose;
    uint8_t opticalAutoScan;
    uint16_t opticalNumDevices;
    uint16_t opticalNumExclude;
    int16_t flushCounter;
    int16_t flushTimer;
    int16_t mount;
    int16_t sCache;
    int16_t sectorSize;
    int16_t deviceSize;
    int16_t timeOut;
    uint8_t bootWrite;
    int16_t verify;
};

struct DeviceEntry {
    uint8_t id;
    uint8_t lun;
    uint8_t model;
    uint8_t hostAdapter;
    uint8_t n;
};

// The program's one model, zeroed at start and filled once by the readers.
extern DriverSettings driverSettings;
// The parser's one result.
extern DeviceEntry deviceEntry;
// The settings file's path, set by ReadCdromSettings.
extern std::string settingsFilePath;

extern const char* const kCdromSection;
extern const char* const kOpticalSection;
extern const char* const kAdvancedSection;

// ReadCdromSettings sets the settings file path: "%s%sTVKSCSI.INI" from the program's
// drive and directory, unless the command line named a file.
void SetProgramLocation(const std::string& drive, const std::string& dir);
void SetSettingsFileOverride(const std::string& path);

void ReadCdromSettings();
void ReadCdromDeviceList();
void ReadOpticalSettings();
void ReadOpticalDeviceList();
// Every key of the sections in the writers' order, as the edits of one rewrite.
std::vector<IniEdit> CdromSettingsEdits();
std::vector<IniEdit> OpticalSettingsEdits();
// One rewrite of the file with those edits; true when it was made.
bool WriteCdromSettings();
bool WriteOpticalSettings();

int ParseDeviceEntry(const char* text);
bool IsYes(const char* text);
char* YesNoText(char* buffer, bool flag);

// The entry texts as the writers emit them.
std::string CdromDeviceText(uint8_t id, uint8_t lun, uint8_t model, uint8_t hostAdapter);
std::string OpticalDeviceText(uint8_t id, uint8_t lun, uint8_t model, uint8_t hostAdapter, uint8_t n);
std::string ExcludeText(uint8_t id, uint8_t hostAdapter);
