// Gantry's saves against what goes wrong around them: file modes, read-only and odd files,
// line ends and bytes, long lines, kills at every point, a full disk and two programs.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "drvsetup/driver_settings.h"
#include "drvsetup/gantry.h"
#include "platform/textui/host_headless.h"
#include "platform/textui/keys.h"
#include "support/kill_points.h"
#include "settings_fixture.h"

namespace {

// [CDROM Drivers] with `count` devices of model `model`, and a section of another program.
std::string SettingsWithDevices(int count, int model) {
    std::string text = "[TavikSCSI Backup]\r\nloopCount=3\r\n\r\n[CDROM Drivers]\r\nNUMDEVICES=" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        text += "DEVICE" + std::to_string(i) + "=" + std::to_string(i % 8) + ";0;" + std::to_string(model) + ";" +
                std::to_string(i / 8) + "\r\n";
    return text;
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

class SettingsSaveTest : public SettingsFixture {
protected:
    // Reads the file, changes every device's model to `model`, saves: 1 when saved.
    int saveModels(int model) {
        ReadCdromSettings();
        for (int i = 0; i < driverSettings.cdromNumDevices; ++i) driverSettings.cdromDeviceModel[i] = static_cast<uint8_t>(model);
        return WriteCdromSettings() ? 1 : 0;
    }
};

TEST_F(SettingsSaveTest, FileModesAndFilesThatMustNotBeReplaced) {
    struct Case {
        const char* name;
        unsigned mode;
        bool saved;
    } cases[] = {
        {"0644 stays 0644", 0644, true},
        {"0640 stays 0640", 0640, true},
        {"0600 stays 0600", 0600, true},
        {"read-only 0444 is refused, whoever runs the program", 0444, false},
        {"no permissions at all is refused", 0000, false},
    };
    const std::string before = "[CDROM Drivers]\r\nVOLUME=100\r\n";
    for (const Case& c : cases) {
        writeFile(ini, before);
        chmod(ini.c_str(), c.mode);
        EXPECT_EQ(WriteIniString("CDROM Drivers", "VOLUME", "7", ini.c_str()), c.saved ? 1 : 0) << c.name;
        EXPECT_EQ(ModeOf(ini), c.mode) << c.name;
        EXPECT_EQ(readFile(ini), c.saved ? "[CDROM Drivers]\r\nVOLUME=7\r\n" : before) << c.name;
        EXPECT_EQ(listing(), "TVKSCSI.INI ") << c.name;
        std::filesystem::remove(ini);
    }
    // A folder where the file should be: refused, nothing left beside it.
    std::filesystem::create_directory(ini);
    EXPECT_EQ(WriteIniString("CDROM Drivers", "VOLUME", "7", ini.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(ini));
    EXPECT_EQ(listing(), "TVKSCSI.INI ");
    std::filesystem::remove(ini);
    // A new file gets the mode any new file gets.
    const mode_t mask = umask(022);
    EXPECT_EQ(WriteIniString("CDROM Drivers", "VOLUME", "7", ini.c_str()), 1);
    umask(mask);
    EXPECT_EQ(ModeOf(ini), 0644u);
}

TEST_F(SettingsSaveTest, RewriteKeepsLineEndsAndBytes) {
    struct Case {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"CR LF file stays CR LF", "[A]\r\nX=1\r\n[CDROM Drivers]\r\nVOLUME=1\r\n",
         "[A]\r\nX=1\r\n\r\n[CDROM Drivers]\r\nVOLUME=9\r\nPAUSE=NO\r\n"},
        {"LF file stays LF", "[A]\nX=1\n[CDROM Drivers]\nVOLUME=1\n", "[A]\nX=1\n\n[CDROM Drivers]\nVOLUME=9\nPAUSE=NO\n"},
        {"NUL bytes in a line are kept", std::string("[A]\r\nX=a\0b\r\n", 12) + "[CDROM Drivers]\r\nVOLUME=1\r\n",
         std::string("[A]\r\nX=a\0b\r\n", 12) + "\r\n[CDROM Drivers]\r\nVOLUME=9\r\nPAUSE=NO\r\n"},
    };
    for (const Case& c : cases) {
        writeFile(ini, c.before);
        EXPECT_EQ(WriteIniStrings({{"CDROM Drivers", "VOLUME", "9"}, {"CDROM Drivers", "PAUSE", "NO"}}, ini.c_str()), 1)
            << c.name;
        EXPECT_EQ(readFile(ini), c.after) << c.name;
    }
}

TEST_F(SettingsSaveTest, LongLinesReadAsTheyAreWritten) {
    // The tail of a long comment looks like a key line to a reader that cuts lines at 254.
    const std::string comment = "; " + std::string(252, '-') + "VOLUME=7";
    writeFile(ini, "[CDROM Drivers]\r\n" + comment + "\r\nVOLUME=50\r\n");
    ReadCdromSettings();
    EXPECT_EQ(driverSettings.cdromVolume, 50);
    driverSettings.cdromVolume = 120;
    EXPECT_TRUE(WriteCdromSettings());
    driverSettings = DriverSettings{};
    ReadCdromSettings();
    EXPECT_EQ(driverSettings.cdromVolume, 120);
    EXPECT_NE(readFile(ini).find(comment + "\r\nVOLUME=120\r\n"), std::string::npos);
    // A value that would not read back as written (it holds a line end) is not saved.
    const std::string before = readFile(ini);
    EXPECT_EQ(WriteIniString("CDROM Drivers", "VOLUME", "1\r\nPAUSE=YES", ini.c_str()), 0);
    EXPECT_EQ(readFile(ini), before);
}

TEST_F(SettingsSaveTest, AKilledSaveLeavesTheOldFileOrTheNewOne) {
    const std::string before = SettingsWithDevices(42, 50);
    writeFile(ini, before);
    test_support::KillPoints run([this] { return saveModels(61); });
    ASSERT_EQ(run.runToEnd().exitCode, 1);
    const std::string after = readFile(ini);
    ASSERT_NE(after, before);
    ASSERT_GT(run.points(), 4);
    for (int point = 0; point < run.points(); ++point) {
        writeFile(ini, before);
        // A run whose calls differ from the counted one (a sanitizer's own) may end before its point.
        const test_support::ChildEnd end = run.runKilledAt(point);
        EXPECT_TRUE(end.killed || end.exitCode == 1) << point;
        const std::string now = readFile(ini);
        EXPECT_TRUE(now == before || now == after) << "killed at " << point;
        // The next save starts cleanly: it works and leaves no copy behind.
        EXPECT_EQ(saveModels(61), 1) << point;
        EXPECT_EQ(readFile(ini), after) << point;
        EXPECT_EQ(listing(), "TVKSCSI.INI ") << point;
    }
}

TEST_F(SettingsSaveTest, AFullDiskAtAnyWriteLeavesTheFileAndSaysSo) {
    const std::string before = SettingsWithDevices(8, 50);
    writeFile(ini, before);
    test_support::KillPoints run([this] { return saveModels(61); });
    ASSERT_EQ(run.runToEnd().exitCode, 1);
    const std::string after = readFile(ini);
    int refused = 0;
    for (size_t i = 0; i < run.changes().size(); ++i) {
        const std::string& call = run.changes()[i].call;
        if (call != "write" && call != "fsync") continue;
        writeFile(ini, before);
        const test_support::ChildEnd end = run.runFailing(static_cast<int>(i), ENOSPC);
        ASSERT_FALSE(end.killed);
        // Only the sync of the folder after the rename may fail once the new file is in place.
        EXPECT_EQ(readFile(ini), end.exitCode == 1 ? after : before) << call << " " << i;
        EXPECT_EQ(listing(), "TVKSCSI.INI ") << call << " " << i;
        refused += end.exitCode == 0 ? 1 : 0;
    }
    EXPECT_GE(refused, 2);   // the write of the copy and its sync
}

TEST_F(SettingsSaveTest, TwoGantrysSavingAtOnceLoseNeitherSave) {
    writeFile(ini, SettingsWithDevices(20, 50) + "[UNI Drivers]\r\nNUMDEVICES=0\r\n");
    const std::vector<int> codes = test_support::runConcurrently(2, [](int copy) {
        int saved = 0;
        for (int round = 0; round < 15; ++round) {
            driverSettings = DriverSettings{};
            ReadCdromSettings();
            ReadOpticalSettings();
            if (copy == 0) {
                for (int i = 0; i < 20; ++i) driverSettings.cdromDeviceModel[i] = static_cast<uint8_t>(51 + round % 5);
                saved += WriteCdromSettings() ? 1 : 0;
            } else {
                driverSettings.opticalNumDevices = 8;
                for (int i = 0; i < 8; ++i) driverSettings.opticalDeviceId[i] = static_cast<uint8_t>(i);
                saved += WriteOpticalSettings() ? 1 : 0;
            }
        }
        return saved;
    });
    EXPECT_EQ(codes, (std::vector<int>{15, 15}));
    driverSettings = DriverSettings{};
    ReadCdromSettings();
    ReadOpticalSettings();
    ASSERT_EQ(driverSettings.cdromNumDevices, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(driverSettings.cdromDeviceModel[i], 55) << i;
    ASSERT_EQ(driverSettings.opticalNumDevices, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(driverSettings.opticalDeviceId[i], i) << i;
    EXPECT_EQ(listing(), "TVKSCSI.INI ");
}

TEST_F(SettingsSaveTest, TheScreenSaysWhenTheFileWasNotSaved) {
    const std::string before = "[CDROM Drivers]\r\nVOLUME=100\r\n";
    writeFile(ini, before);
    chmod(ini.c_str(), 0444);
    textui::HeadlessHost host;
    host.key(textui::kEnter).key(textui::kEnter).key(textui::kEnter).key(textui::kSpace)
        .key(textui::altKey('s')).snap("not_saved").key(textui::kEnter).key(textui::kEsc).key(textui::kEsc).key('y');
    EXPECT_EQ(RunGantry(TAVIK_BINARY_DIR "/drvsetup/gantry", ini, host), 0);
    ASSERT_TRUE(host.shots().count("not_saved"));
    EXPECT_NE(host.shots().at("not_saved").text.find(" Not Saved "), std::string::npos);
    EXPECT_NE(host.shots().at("not_saved").text.find("left as it was"), std::string::npos);
    EXPECT_EQ(readFile(ini), before);
}
