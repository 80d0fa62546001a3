/*
 * Loads the driver settings from an INI file into the global driverSettings and turns them back
 * into INI edits for saving. The program location or an override path must be set first;
 * ReadCdromSettings then fixes settingsFilePath, which all other reads and writes use, so it has
 * to run before ReadOpticalSettings. Device and exclude entries pass through ParseDeviceEntry,
 * which leaves its result in the global deviceEntry for the caller to copy out. For a save, the
 * keys are collected in a SettingsEdits object and handed over in one batch.
 */
#include "drvsetup/driver_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "drvsetup/ini_profile.h"

// The order matters: cache type and verify mode are stored as indexes into this table, and the
// value lists of the optical screens hold the same numbers. The empty last entry, index 31, ends
// the search in ReadOpticalSettings.
const char* const KeywordTable[32] = {
    "AUTOSCAN",   "BOOTWRITE",   "CACHEBUFFERS", "CACHETYPE",  "DEVICESIZE", "DISABLEMULTI", "DISABLEXA",
    "DRIVERNAME", "FLUSHCOUNTER", "FLUSHTIMER",  "MOUNT",      "NUMBERCDROM", "NUMDEVICES",  "NUMEXCLUDE",
    "PAUSE",      "SCACHE",      "SECTORSIZE",   "SETVOLUME",  "TIMEOUT",    "USEEMS",       "VERBOSE",
    "VERIFY",     "VOLUME",      "WRITEVERIFY",  "DISABLED",   "VERIFYAFTERWRITE", "DEFAULT", "ENHANCED",
    "READ",       "PASSTHROUGH", "NORMAL",       ""};

DriverSettings driverSettings{};
// Holds only the latest parsed entry. Each ParseDeviceEntry call resets it, so callers copy the
// fields before parsing the next.
DeviceEntry deviceEntry{};
std::string settingsFilePath;

const char* const kCdromSection = "CDROM Drivers";
const char* const kOpticalSection = "UNI Drivers";
const char* const kAdvancedSection = "UNI Drivers Advanced";

namespace {

constexpr int16_t kDefaultVolume = 255;

// Empty means that no file was named and the one beside the program is used.
std::string settingsOverride;
std::string programDrive, programDir;

// Fetches the path anew at each use; the pointer shouldn't be kept across a change of
// settingsFilePath.
const char* P() { return settingsFilePath.c_str(); }

bool ReadFlag(const char* section, const char* key, const char* def) {
    // Room for YES and its terminator, the longest text a flag is saved as.
    char buf[4];
    ReadIniString(section, key, def, buf, sizeof buf, P());
    return IsYes(buf);
}

uint16_t ReadCount(const char* section, const char* key, int limit) {
    int16_t n = ReadIniInt(section, key, 0, P());
    // Keeps the count within 0 to limit, so the loops that fill the fixed arrays can't run past
    // them. With a limit of 8, -3 becomes 0 and 20 becomes 8.
    return static_cast<uint16_t>(n < 0 ? 0 : n > limit ? limit : n);
}

// The keys of one save, gathered so the save is one rewrite of the file.
class SettingsEdits {
public:
    explicit SettingsEdits(const char* section) : section_(section) {}
    // Applies to keys added from now on; those already gathered keep their section.
    void section(const char* name) { section_ = name; }
    void key(const std::string& key, const std::string& value) { edits_.push_back({section_, key, value}); }
    void flag(const char* key, bool flag) {
        char buf[4];
        // The qualifier is needed because the parameter key hides the method of that name.
        this->key(key, YesNoText(buf, flag));
    }
    void number(const char* key, int value) { this->key(key, std::to_string(value)); }
    // Moves the edits out, so call it once, as the last step.
    std::vector<IniEdit> take() { return std::move(edits_); }

private:
    std::string section_;
    std::vector<IniEdit> edits_;
};

std::string IndexedKey(const char* stem, int i) {
    char buf[24];
    // Numbers are not padded: DEVICE and 3 give DEVICE3.
    std::snprintf(buf, sizeof buf, "%s%d", stem, i);
    return buf;
}

// Reads the EXCLUDEn entries of a section into its id and host adapter lists.
void ReadExcludeList(const char* section, int count, uint8_t* ids, uint8_t* hostAdapters) {
    char buf[20];
    for (int i = 0; i < count; ++i) {
        // A missing entry within the count reads as ID 0 on host adapter 0.
        ReadIniString(section, IndexedKey("EXCLUDE", i).c_str(), "0;;;0", buf, sizeof buf, P());
        ParseDeviceEntry(buf);
        ids[i] = deviceEntry.id;
        hostAdapters[i] = deviceEntry.hostAdapter;
    }
}

// Reads DEVICEn of a section into deviceEntry.
void ReadDeviceEntry(const char* section, int i, const char* defaultText) {
    // Holds the longest entry a save can produce: five numbers of three digits and four semicolons
    // make 19 characters plus the terminator.
    char buf[20];
    ReadIniString(section, IndexedKey("DEVICE", i).c_str(), defaultText, buf, sizeof buf, P());
    ParseDeviceEntry(buf);
}

int16_t KeywordIndexOr(int16_t index, int16_t fallback) {
    // Index 31 is refused as well as anything out of range, since it is the table's empty end mark
    // and would save a blank value.
    return index >= 0 && index < 31 ? index : fallback;
}

}  // namespace

void SetSettingsFileOverride(const std::string& path) { settingsOverride = path; }

void SetProgramLocation(const std::string& drive, const std::string& dir) {
    programDrive = drive;
    programDir = dir;
}

bool IsYes(const char* text) { return strcasecmp(text, "YES") == 0; }

// The caller's buffer needs at least four bytes.
char* YesNoText(char* buffer, bool flag) {
    std::strcpy(buffer, flag ? "YES" : "NO");
    return buffer;
}

// Parses "id;lun;model;hostadapter;n" into deviceEntry. The text may stop after any field, and
// LUN, model and host adapter may be empty; what is absent keeps its default, which is 1 for N and
// 0 for the rest. Thus "5;;;1" gives ID 5, LUN 0, model 0, host adapter 1 and N 1. Returns 0 on
// success and -1 at the first unexpected character, with the fields read so far left in place.
int ParseDeviceEntry(const char* text) {
    deviceEntry = DeviceEntry{0, 0, 0, 0, 1};
    // The character tests need unsigned values; a negative char would be undefined behaviour for
    // them.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p)) ++p;
    if (!std::isdigit(*p)) return -1;
    // An ID is one digit. In "12;0" the 2 stands where a semicolon is required, so parsing ends
    // with -1 and ID 1.
    deviceEntry.id = static_cast<uint8_t>(*p++ - '0');
    if (!*p) return 0;
    if (*p++ != ';') return -1;
    if (!*p) return 0;
    if (std::isdigit(*p)) {
        deviceEntry.lun = static_cast<uint8_t>(*p++ - '0');
        if (!*p) return 0;
    }
    if (*p++ != ';') return -1;
    if (!*p) return 0;
    unsigned model = 0;
    // Takes up to three digits and stores the value after each one, so a text that ends here, such
    // as "3;0;52", still keeps model 52.
    for (int i = 0; i < 3 && std::isdigit(*p); ++i) {
        model = model * 10 + static_cast<unsigned>(*p++ - '0');
        deviceEntry.model = static_cast<uint8_t>(model);
        if (!*p) return 0;
    }
    if (*p++ != ';') return -1;
    if (!*p) return 0;
    if (std::isdigit(*p)) {
        deviceEntry.hostAdapter = static_cast<uint8_t>(*p++ - '0');
        if (!*p) return 0;
    }
    if (*p++ != ';') return -1;
    if (*p) deviceEntry.n = static_cast<uint8_t>(std::atoi(reinterpret_cast<const char*>(p)));
    return 0;
}

void ReadCdromSettings() {
    // The parts are joined without a separator, so the directory must end with its own.
    settingsFilePath = settingsOverride.empty() ? programDrive + programDir + "TVKSCSI.INI" : settingsOverride;
    DriverSettings& s = driverSettings;
    ReadIniString(kCdromSection, "DRIVERNAME", "MSCD001", s.cdromDriverName, sizeof s.cdromDriverName, P());
    s.cdromVerbose = ReadFlag(kCdromSection, "VERBOSE", "NO");
    s.cdromSetVolume = ReadFlag(kCdromSection, "SETVOLUME", "YES");
    s.cdromVolume = ReadIniInt(kCdromSection, "VOLUME", kDefaultVolume, P());
    s.cdromUseEms = ReadFlag(kCdromSection, "USEEMS", "YES");
    s.cdromPause = ReadFlag(kCdromSection, "PAUSE", "NO");
    s.cdromDisableXa = ReadFlag(kCdromSection, "DISABLEXA", "NO");
    s.cdromDisableMulti = ReadFlag(kCdromSection, "DISABLEMULTI", "NO");
    s.cdromAutoScan = ReadFlag(kCdromSection, "AUTOSCAN", "YES");
    ReadCdromDeviceList();
}

// Also used on its own when the device list screen is cancelled, to replace the lists in memory
// with those in the file.
void ReadCdromDeviceList() {
    DriverSettings& s = driverSettings;
    s.cdromNumDevices = ReadCount(kCdromSection, "NUMDEVICES", kCdromSlots);
    s.cdromNumExclude = ReadCount(kCdromSection, "NUMEXCLUDE", kCdromSlots);
    for (int i = 0; i < s.cdromNumDevices; ++i) {
        // An entry that is missing altogether gets model 128, unknown. One that is present with an
        // empty model field gets 0, automatic detection.
        ReadDeviceEntry(kCdromSection, i, "0;0;128;0");
        s.cdromDeviceId[i] = deviceEntry.id;
        s.cdromDeviceLun[i] = deviceEntry.lun;
        s.cdromDeviceModel[i] = deviceEntry.model;
        s.cdromDeviceHostAdapter[i] = deviceEntry.hostAdapter;
    }
    ReadExcludeList(kCdromSection, s.cdromNumExclude, s.cdromExcludeId, s.cdromExcludeHostAdapter);
}

void ReadOpticalSettings() {
    DriverSettings& s = driverSettings;
    char buf[20];
    s.opticalUseEms = ReadFlag(kOpticalSection, "USEEMS", "YES");
    s.opticalCacheBuffers = ReadIniInt(kOpticalSection, "CACHEBUFFERS", 4, P());
    ReadIniString(kOpticalSection, "CACHETYPE", "NORMAL", buf, sizeof buf, P());
    // NORMAL and ENHANCED are the same setting here, and a save writes the keyword of eKwEnhanced
    // for both. Text that matches no keyword becomes the default type.
    if (strcasecmp(buf, "NORMAL") == 0 || strcasecmp(buf, "ENHANCED") == 0) s.opticalCacheType = eKwEnhanced;
    else if (strcasecmp(buf, "READ") == 0) s.opticalCacheType = eKwRead;
    else if (strcasecmp(buf, "PASSTHROUGH") == 0) s.opticalCacheType = eKwPassthrough;
    else s.opticalCacheType = eKwDefault;
    s.opticalPause = ReadFlag(kOpticalSection, "PAUSE", "NO");
    s.opticalVerbose = ReadFlag(kOpticalSection, "VERBOSE", "NO");
    s.opticalAutoScan = ReadFlag(kOpticalSection, "AUTOSCAN", "YES");
    ReadOpticalDeviceList();
    s.flushCounter = ReadIniInt(kAdvancedSection, "FLUSHCOUNTER", 512, P());
    s.flushTimer = ReadIniInt(kAdvancedSection, "FLUSHTIMER", 1, P());
    s.mount = ReadIniInt(kAdvancedSection, "MOUNT", 4, P());
    s.sCache = ReadIniInt(kAdvancedSection, "SCACHE", 3, P());
    s.sectorSize = ReadIniInt(kAdvancedSection, "SECTORSIZE", 1024, P());
    s.deviceSize = ReadIniInt(kAdvancedSection, "DEVICESIZE", 0, P());
    s.timeOut = ReadIniInt(kAdvancedSection, "TIMEOUT", 15, P());
    s.bootWrite = ReadFlag(kAdvancedSection, "BOOTWRITE", "NO");
    ReadIniString(kAdvancedSection, "VERIFY", "WRITEVERIFY", buf, sizeof buf, P());
    s.verify = eKwWriteVerify;
    size_t len = std::strlen(buf);
    // Finds the first keyword that begins with the text read, ignoring case, so an abbreviation
    // works if no earlier keyword shares it. WRITE finds WRITEVERIFY, but DIS stops at
    // DISABLEMULTI, which is no verify mode, and the preset write/verify mode stays. An empty text
    // matches the first keyword and ends the same way.
    for (int16_t i = 0; KeywordTable[i][0]; ++i)
        if (strncasecmp(KeywordTable[i], buf, len) == 0) {
            if (i == eKwWriteVerify || i == eKwDisabled || i == eKwVerifyAfterWrite) s.verify = i;
            break;
        }
}

void ReadOpticalDeviceList() {
    DriverSettings& s = driverSettings;
    s.opticalNumDevices = ReadCount(kOpticalSection, "NUMDEVICES", kOpticalSlots);
    s.opticalNumExclude = ReadCount(kOpticalSection, "NUMEXCLUDE", kOpticalSlots);
    for (int i = 0; i < s.opticalNumDevices; ++i) {
        // A missing entry gets N 0 from this text, while an entry that merely leaves N out gets
        // the parser's 1.
        ReadDeviceEntry(kOpticalSection, i, "0;0;;0;0");
        s.opticalDeviceId[i] = deviceEntry.id;
        s.opticalDeviceLun[i] = deviceEntry.lun;
        // An empty model field parses as 0, but the optical table lists automatic detection as
        // 128, so it is converted here. OpticalDeviceText turns it back into an empty field.
        s.opticalDeviceModel[i] = deviceEntry.model == 0 ? 128 : deviceEntry.model;
        s.opticalDeviceHostAdapter[i] = deviceEntry.hostAdapter;
        s.opticalDeviceN[i] = deviceEntry.n;
    }
    ReadExcludeList(kOpticalSection, s.opticalNumExclude, s.opticalExcludeId, s.opticalExcludeHostAdapter);
}

std::string CdromDeviceText(uint8_t id, uint8_t lun, uint8_t model, uint8_t hostAdapter) {
    char buf[32];
    // Model 0 is written as an empty field, which parses back to 0: ID 3, LUN 0, host adapter 1
    // gives "3;0;;1", and with model 52 "3;0;52;1".
    if (model != 0) std::snprintf(buf, sizeof buf, "%d;%d;%d;%d", id, lun, model, hostAdapter);
    else std::snprintf(buf, sizeof buf, "%d;%d;;%d", id, lun, hostAdapter);
    return buf;
}

std::string OpticalDeviceText(uint8_t id, uint8_t lun, uint8_t model, uint8_t hostAdapter, uint8_t n) {
    char buf[40];
    // Both 0 and 128 mean automatic detection and leave the field empty, as in "2;0;;0;1" for ID 2
    // with N 1.
    if (model != 0 && model != 128) std::snprintf(buf, sizeof buf, "%d;%d;%d;%d;%d", id, lun, model, hostAdapter, n);
    else std::snprintf(buf, sizeof buf, "%d;%d;;%d;%d", id, lun, hostAdapter, n);
    return buf;
}

std::string ExcludeText(uint8_t id, uint8_t hostAdapter) {
    char buf[24];
    // The empty LUN and model fields keep the host adapter in the fourth place, where
    // ParseDeviceEntry expects it.
    std::snprintf(buf, sizeof buf, "%d;;;%d", id, hostAdapter);
    return buf;
}

std::vector<IniEdit> CdromSettingsEdits() {
    const DriverSettings& s = driverSettings;
    SettingsEdits e(kCdromSection);
    e.key("DRIVERNAME", s.cdromDriverName);
    e.flag("VERBOSE", s.cdromVerbose);
    e.flag("SETVOLUME", s.cdromSetVolume);
    e.number("VOLUME", s.cdromVolume);
    e.flag("USEEMS", s.cdromUseEms);
    e.flag("PAUSE", s.cdromPause);
    e.flag("DISABLEXA", s.cdromDisableXa);
    e.flag("DISABLEMULTI", s.cdromDisableMulti);
    e.flag("AUTOSCAN", s.cdromAutoScan);
    e.number("NUMDEVICES", s.cdromNumDevices);
    e.number("NUMEXCLUDE", s.cdromNumExclude);
    // Entries are renumbered from 0 in list order, matching NUMDEVICES above. The slot limit
    // guards the arrays should the count ever exceed it.
    for (int i = 0; i < s.cdromNumDevices && i < kCdromSlots; ++i)
        e.key(IndexedKey("DEVICE", i), CdromDeviceText(s.cdromDeviceId[i], s.cdromDeviceLun[i], s.cdromDeviceModel[i],
                                                       s.cdromDeviceHostAdapter[i]));
    for (int i = 0; i < s.cdromNumExclude && i < kCdromSlots; ++i)
        e.key(IndexedKey("EXCLUDE", i), ExcludeText(s.cdromExcludeId[i], s.cdromExcludeHostAdapter[i]));
    return e.take();
}

std::vector<IniEdit> OpticalSettingsEdits() {
    const DriverSettings& s = driverSettings;
    SettingsEdits e(kOpticalSection);
    e.flag("USEEMS", s.opticalUseEms);
    e.number("CACHEBUFFERS", s.opticalCacheBuffers);
    // The type is held as a table index but saved as its keyword; an index out of range is saved
    // as DEFAULT.
    e.key("CACHETYPE", KeywordTable[KeywordIndexOr(s.opticalCacheType, eKwDefault)]);
    e.flag("PAUSE", s.opticalPause);
    e.flag("VERBOSE", s.opticalVerbose);
    e.flag("AUTOSCAN", s.opticalAutoScan);
    e.number("NUMDEVICES", s.opticalNumDevices);
    e.number("NUMEXCLUDE", s.opticalNumExclude);
    for (int i = 0; i < s.opticalNumDevices && i < kOpticalSlots; ++i)
        e.key(IndexedKey("DEVICE", i),
              OpticalDeviceText(s.opticalDeviceId[i], s.opticalDeviceLun[i], s.opticalDeviceModel[i],
                                s.opticalDeviceHostAdapter[i], s.opticalDeviceN[i]));
    for (int i = 0; i < s.opticalNumExclude && i < kOpticalSlots; ++i)
        e.key(IndexedKey("EXCLUDE", i), ExcludeText(s.opticalExcludeId[i], s.opticalExcludeHostAdapter[i]));
    // The keys below belong to the advanced section, yet stay in the same batch, so both sections
    // are saved by one call.
    e.section(kAdvancedSection);
    e.number("FLUSHCOUNTER", s.flushCounter);
    e.number("FLUSHTIMER", s.flushTimer);
    e.number("MOUNT", s.mount);
    e.number("SCACHE", s.sCache);
    e.number("SECTORSIZE", s.sectorSize);
    e.number("DEVICESIZE", s.deviceSize);
    e.number("TIMEOUT", s.timeOut);
    e.flag("BOOTWRITE", s.bootWrite);
    e.key("VERIFY", KeywordTable[KeywordIndexOr(s.verify, eKwWriteVerify)]);
    return e.take();
}

// Only a result of 1 counts as success; callers pass the outcome to ReportSaveFailure.
bool WriteCdromSettings() { return WriteIniStrings(CdromSettingsEdits(), P()) == 1; }

bool WriteOpticalSettings() { return WriteIniStrings(OpticalSettingsEdits(), P()) == 1; }
