/*
 * Checks how the driver settings are read from a settings file and written back. A test writes the
 * file text, lets readAll reset the shared driverSettings and load the CD-ROM and optical
 * sections, then looks at that global or at the text the two save calls leave in the file. The
 * fixture points the settings code at a file in the test's own directory. Single device entries go
 * through ParseDeviceEntry, which leaves its fields in another global, deviceEntry, so they must
 * be read before the next parse.
 */
#include "drvsetup/driver_settings.h"

#include <functional>

#include "settings_fixture.h"

using SettingsTest = SettingsFixture;

TEST_F(SettingsTest, NoFileGivesTheDefaultsAndTheFirstSaveCreatesIt) {
    readAll();
    // A reference to the global, not a copy, so it shows whatever the latest read stored.
    const DriverSettings& s = driverSettings;
    EXPECT_STREQ(s.cdromDriverName, "MSCD001");
    EXPECT_EQ(s.cdromVerbose, 0);
    EXPECT_EQ(s.cdromSetVolume, 1);
    EXPECT_EQ(s.cdromVolume, 255);
    EXPECT_EQ(s.cdromUseEms, 1);
    EXPECT_EQ(s.cdromAutoScan, 1);
    EXPECT_EQ(s.cdromNumDevices, 0);
    EXPECT_EQ(s.opticalCacheBuffers, 4);
    EXPECT_EQ(s.opticalCacheType, eKwEnhanced);   // the default NORMAL
    EXPECT_EQ(s.flushCounter, 512);
    EXPECT_EQ(s.flushTimer, 1);
    EXPECT_EQ(s.mount, 4);
    EXPECT_EQ(s.sCache, 3);
    EXPECT_EQ(s.sectorSize, 1024);
    EXPECT_EQ(s.deviceSize, 0);
    EXPECT_EQ(s.timeOut, 15);
    EXPECT_EQ(s.verify, eKwWriteVerify);
    EXPECT_TRUE(WriteCdromSettings());
    // A new settings file is a DOS text file.
    EXPECT_EQ(readFile(ini),
              "[CDROM Drivers]\r\nDRIVERNAME=MSCD001\r\nVERBOSE=NO\r\nSETVOLUME=YES\r\nVOLUME=255\r\nUSEEMS=YES\r\n"
              "PAUSE=NO\r\nDISABLEXA=NO\r\nDISABLEMULTI=NO\r\nAUTOSCAN=YES\r\nNUMDEVICES=0\r\nNUMEXCLUDE=0\r\n");
    EXPECT_TRUE(WriteOpticalSettings());
    const std::string text = readFile(ini);
    // Must stop the test on failure: substr with npos as its start would throw. The first line end
    // closes NUMEXCLUDE=0 of the CD-ROM section and the second is the blank line between sections.
    ASSERT_NE(text.find("\r\n\r\n[UNI Drivers]"), std::string::npos);
    // Compares up to the end of the file, so the optical sections have to come last with nothing
    // after VERIFY.
    EXPECT_EQ(text.substr(text.find("\r\n\r\n[UNI Drivers]")),
              "\r\n\r\n[UNI Drivers]\r\nUSEEMS=YES\r\nCACHEBUFFERS=4\r\nCACHETYPE=ENHANCED\r\nPAUSE=NO\r\nVERBOSE=NO\r\n"
              "AUTOSCAN=YES\r\nNUMDEVICES=0\r\nNUMEXCLUDE=0\r\n\r\n[UNI Drivers Advanced]\r\nFLUSHCOUNTER=512\r\n"
              "FLUSHTIMER=1\r\nMOUNT=4\r\nSCACHE=3\r\nSECTORSIZE=1024\r\nDEVICESIZE=0\r\nTIMEOUT=15\r\nBOOTWRITE=NO\r\n"
              "VERIFY=WRITEVERIFY\r\n");
}

// Fallbacks differ by key: an unknown CACHETYPE gives eKwDefault, but an unknown or empty VERIFY
// gives eKwWriteVerify. An empty VOLUME gives the default 255, while text that is no number gives
// 0. Counts are held to the table sizes, so 50 devices become 42, 9 excludes become 8 and -3
// becomes 0; VOLUME has no such limit.
TEST_F(SettingsTest, ValueForms) {
    const DriverSettings& s = driverSettings;
    struct Simple {
        const char* section;
        const char* line;
        // A function and not a value, because the table is built before any case is read; the
        // field has to be fetched after readAll.
        std::function<int()> got;
        int expect;
    } cases[] = {
        {"UNI Drivers", "CACHETYPE=normal", [&] { return s.opticalCacheType; }, eKwEnhanced},
        {"UNI Drivers", "CACHETYPE=Enhanced", [&] { return s.opticalCacheType; }, eKwEnhanced},
        {"UNI Drivers", "CACHETYPE=read", [&] { return s.opticalCacheType; }, eKwRead},
        {"UNI Drivers", "CACHETYPE=PASSTHROUGH", [&] { return s.opticalCacheType; }, eKwPassthrough},
        {"UNI Drivers", "CACHETYPE=turbo", [&] { return s.opticalCacheType; }, eKwDefault},
        {"UNI Drivers Advanced", "VERIFY=verifyafterwrite", [&] { return s.verify; }, eKwVerifyAfterWrite},
        {"UNI Drivers Advanced", "VERIFY=W", [&] { return s.verify; }, eKwWriteVerify},
        {"UNI Drivers Advanced", "VERIFY=disabled", [&] { return s.verify; }, eKwDisabled},
        {"UNI Drivers Advanced", "VERIFY=VERBOSE", [&] { return s.verify; }, eKwWriteVerify},
        {"UNI Drivers Advanced", "VERIFY=", [&] { return s.verify; }, eKwWriteVerify},
        {"UNI Drivers Advanced", "VERIFY=xyz", [&] { return s.verify; }, eKwWriteVerify},
        {"UNI Drivers Advanced", "VERIFY=D", [&] { return s.verify; }, eKwWriteVerify},   // DEVICESIZE comes first
        {"CDROM Drivers", "VERBOSE=yes", [&] { return s.cdromVerbose; }, 1},
        {"CDROM Drivers", "VERBOSE=Y", [&] { return s.cdromVerbose; }, 0},
        {"CDROM Drivers", "VERBOSE= YES", [&] { return s.cdromVerbose; }, 0},
        {"CDROM Drivers", "VERBOSE=yesplease", [&] { return s.cdromVerbose; }, 1},   // only three characters are read
        {"CDROM Drivers", "VOLUME=", [&] { return s.cdromVolume; }, 255},
        {"CDROM Drivers", "VOLUME=__DEF__", [&] { return s.cdromVolume; }, 255},
        {"CDROM Drivers", "VOLUME=abc", [&] { return s.cdromVolume; }, 0},
        {"CDROM Drivers", "VOLUME=300", [&] { return s.cdromVolume; }, 300},   // kept as the driver holds it
        {"CDROM Drivers", "VOLUME=-5", [&] { return s.cdromVolume; }, -5},
        {"CDROM Drivers", "VOLUME=17", [&] { return s.cdromVolume; }, 17},
        {"CDROM Drivers", "NUMDEVICES=-3", [&] { return s.cdromNumDevices; }, 0},
        {"CDROM Drivers", "NUMDEVICES=50", [&] { return s.cdromNumDevices; }, 42},
        {"UNI Drivers", "NUMEXCLUDE=9", [&] { return s.opticalNumExclude; }, 8},
    };
    // The file holds just the one line under test, so the other keys take their defaults.
    for (const Simple& c : cases) {
        writeFile(ini, std::string("[") + c.section + "]\r\n" + c.line + "\r\n");
        readAll();
        EXPECT_EQ(c.got(), c.expect) << c.line;
    }
    // Lower-case words and bare LF line ends, to see what a save normalises and what it keeps.
    writeFile(ini, "[UNI Drivers]\nCACHETYPE=normal\n[UNI Drivers Advanced]\nVERIFY=verifyafterwrite\n");
    readAll();
    EXPECT_TRUE(WriteOpticalSettings());
    std::string text = readFile(ini);
    // Matches only if the save kept LF, since a CR would stand between the word and the line end.
    // The alias normal comes back under its other name, ENHANCED.
    EXPECT_NE(text.find("CACHETYPE=ENHANCED\n"), std::string::npos);
    EXPECT_NE(text.find("VERIFY=VERIFYAFTERWRITE\n"), std::string::npos);
    EXPECT_EQ(text.find("NORMAL"), std::string::npos);
}

TEST_F(SettingsTest, ParsesDeviceEntries) {
    struct Case {
        const char* text;
        int result;
        // Checked for failed parses too: fields before the bad one keep what was read and the rest
        // stay at their reset values. "3;1;5x" fails but leaves 3, 1 and 5, with N at 1. In the
        // 8-bit model field 300 becomes 300 - 256 = 44.
        DeviceEntry entry;   // id, LUN, model, host adapter, N
    } cases[] = {
        {"5;1;53;2", 0, {5, 1, 53, 2, 1}},
        {"5", 0, {5, 0, 0, 0, 1}},
        {"5;;;1", 0, {5, 0, 0, 1, 1}},
        {"2;0;7;1;3", 0, {2, 0, 7, 1, 3}},
        {"  3;0;128;0", 0, {3, 0, 128, 0, 1}},
        {"4;2;300;1", 0, {4, 2, 44, 1, 1}},   // the model is kept in 8 bits
        {"x;1", -1, {0, 0, 0, 0, 1}},
        {"12;1", -1, {1, 0, 0, 0, 1}},        // two digits: the first is the id
        {"3;1;5x", -1, {3, 1, 5, 0, 1}},
        {"6;;;0", 0, {6, 0, 0, 0, 1}},
        {"", -1, {0, 0, 0, 0, 1}},
    };
    // The order helps: "2;0;7;1;3" sets N to 3 and the next entry has no fifth field, so its
    // expected 1 shows that each parse starts from reset fields.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDeviceEntry(c.text), c.result) << c.text;
        EXPECT_EQ(deviceEntry.id, c.entry.id) << c.text;
        EXPECT_EQ(deviceEntry.lun, c.entry.lun) << c.text;
        EXPECT_EQ(deviceEntry.model, c.entry.model) << c.text;
        EXPECT_EQ(deviceEntry.hostAdapter, c.entry.hostAdapter) << c.text;
        EXPECT_EQ(deviceEntry.n, c.entry.n) << c.text;
    }
}

TEST_F(SettingsTest, DeviceListsReadAndWriteBack) {
    writeFile(ini,
              "[TavikSCSI Backup]\nloopCount=2\n\n[CDROM Drivers]\nDRIVERNAME=LONGNAME99\nNUMDEVICES=3\nNUMEXCLUDE=1\n"
              "DEVICE0=5;1;53;2\nDEVICE1=3;0;;1\nDEVICE2=x;1\nEXCLUDE0=6;;;0\n"
              "[UNI Drivers]\nNUMDEVICES=2\nDEVICE0=2;0;;0;1\nDEVICE1=1;0;35;1;3\n");
    readAll();
    const DriverSettings& s = driverSettings;
    // The name is cut to eight characters, and the save below writes the cut form.
    EXPECT_STREQ(s.cdromDriverName, "LONGNAME");
    // The malformed DEVICE2 still counts, so the indexes of the list match the numbers in the
    // file.
    ASSERT_EQ(s.cdromNumDevices, 3);
    EXPECT_EQ(s.cdromDeviceId[0], 5);
    EXPECT_EQ(s.cdromDeviceLun[0], 1);
    EXPECT_EQ(s.cdromDeviceModel[0], 53);
    EXPECT_EQ(s.cdromDeviceHostAdapter[0], 2);
    EXPECT_EQ(s.cdromDeviceModel[1], 0);
    EXPECT_EQ(s.cdromDeviceId[2], 0);   // the malformed entry keeps its reset fields
    EXPECT_EQ(s.cdromExcludeId[0], 6);
    // An empty model reads as 128 here but as 0 in the CD-ROM list; both are written back as an
    // empty field.
    EXPECT_EQ(s.opticalDeviceModel[0], 128);   // auto detect
    EXPECT_EQ(s.opticalDeviceModel[1], 35);
    EXPECT_EQ(s.opticalDeviceN[1], 3);
    EXPECT_TRUE(WriteCdromSettings());
    EXPECT_TRUE(WriteOpticalSettings());
    std::string text = readFile(ini);
    // The first 60 characters run through the other program's section into the first CD-ROM key,
    // so that section must survive both saves unchanged.
    EXPECT_EQ(text.substr(0, 60), "[TavikSCSI Backup]\nloopCount=2\n\n[CDROM Drivers]\nDRIVERNAME=L");
    // DEVICE0 and DEVICE1 occur in both sections; their differing values tell which list a line
    // came from. The malformed "x;1" is saved as its reset fields, "0;0;;0".
    for (const char* line : {"DEVICE0=5;1;53;2\n", "DEVICE1=3;0;;1\n", "DEVICE2=0;0;;0\n", "EXCLUDE0=6;;;0\n",
                             "DEVICE0=2;0;;0;1\n", "DEVICE1=1;0;35;1;3\n", "DRIVERNAME=LONGNAME\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Optical entries carry N as a fifth field. Exclude entries fill just the id and the host
    // adapter, leaving LUN and model empty.
    EXPECT_EQ(CdromDeviceText(3, 0, 52, 1), "3;0;52;1");
    EXPECT_EQ(OpticalDeviceText(2, 0, 5, 1, 1), "2;0;5;1;1");
    EXPECT_EQ(ExcludeText(6, 0), "6;;;0");
}
