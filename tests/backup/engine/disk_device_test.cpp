#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "backup/engine/byte_fields.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/set_records.h"
#include "device_driver.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "selection_fixture.h"
#include "support/virtual_clock.h"

namespace {

using engine_test::BackupRun;
using engine_test::RestoreRun;
using engine_test::SelectionFixture;
using engine_test::TestOperation;

constexpr uint64_t kDiskSpace = 400000;

struct DosEntry {
    uint8_t attrib;
    uint16_t date;
    uint16_t time;
    uint32_t size;
};

// Every entry below a DOS folder, by its path relative to the folder.
void listTree(const std::string& folder, const std::string& relative, std::map<std::string, DosEntry>* out)
{
    dos::FindData found;
    for (unsigned rc = dos::findFirst(folder + relative + "\\*.*", 0x17, &found); rc == 0;
         rc = dos::findNext(&found)) {
        const std::string name = found.name;
        if (name == "." || name == "..")
            continue;
        (*out)[relative + "\\" + name] = {found.attrib, found.date, found.time, found.size};
    }
    std::vector<std::string> subfolders;
    for (const auto& [path, entry] : *out)
        if ((entry.attrib & 0x10) != 0 && path.rfind(relative + "\\", 0) == 0 &&
            path.find('\\', relative.size() + 1) == std::string::npos)
            subfolders.push_back(path);
    for (const std::string& sub : subfolders)
        listTree(folder, sub, out);
}

std::string readDosFile(const std::string& path)
{
    std::string content;
    const int handle = dos::sopen(path, dos::oRdOnly | dos::oBinary, dos::shDenyNO);
    if (handle < 0)
        return "<missing>";
    char buffer[4096];
    for (int n = 0; (n = dos::read(handle, buffer, sizeof buffer)) > 0;)
        content.append(buffer, static_cast<size_t>(n));
    dos::close(handle);
    return content;
}

class DiskDeviceTest : public SelectionFixture {
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        test_support::setVirtualClock(1996, 3, 15, 10, 41);
        mount('C', dos::DriveKind::fixed);
        mount('D', dos::DriveKind::fixed);
        dos::MountOptions small;
        small.freeBytes = kDiskSpace;
        mount('E', dos::DriveKind::fixed, "", small);
        mount('F', dos::DriveKind::fixed);
    }
    void TearDown() override
    {
        dos::clock().followHost();
        SelectionFixture::TearDown();
    }

    // A few hundred files in nested folders: long names, read-only and hidden files,
    // sizes from empty to several pieces, dates years apart.
    int makeSourceTree()
    {
        uint32_t seed = 12345;
        auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        int files = 0;
        const auto base = std::filesystem::file_time_type::clock::now();
        for (int top = 0; top < 6; ++top)
            for (int mid = 0; mid < 4; ++mid)
                for (int leaf = 0; leaf < 3; ++leaf) {
                    std::string folder = "SRC/TOP" + std::to_string(top) + "/Middle folder " + std::to_string(mid);
                    if (leaf > 0)
                        folder += "/LEAF" + std::to_string(leaf);
                    for (int f = 0; f < 4; ++f, ++files) {
                        const bool longName = files % 3 == 0;
                        const std::string name = longName ? "A rather long file name " + std::to_string(files) + ".text"
                                                          : "F" + std::to_string(files) + ".DAT";
                        const uint32_t size = files % 11 == 0 ? 0 : files % 13 == 0 ? 4096 * 3 : next() % 9000;
                        std::string content(size, '\0');
                        for (char& c : content)
                            c = static_cast<char>(next());
                        writeHostFile('C', folder + "/" + name, content);
                        std::filesystem::last_write_time(host('C', folder + "/" + name),
                                                         base - std::chrono::hours(24 * (files % 700)));
                    }
                }
        // Attributes through DOS, as a user would set them.
        std::map<std::string, DosEntry> entries;
        listTree("C:", "", &entries);
        int n = 0;
        for (const auto& [path, entry] : entries) {
            if (entry.attrib & 0x10)
                continue;
            if (n % 7 == 0)
                dos::setFileAttr("C:" + path, 0x21);
            else if (n % 17 == 0)
                dos::setFileAttr("C:" + path, 0x02);
            else if (n % 5 == 0)
                dos::setFileAttr("C:" + path, 0x00);
            ++n;
        }
        return files;
    }

    void expectSameTree(const std::string& source, const std::string& copy, size_t expectedFiles)
    {
        std::map<std::string, DosEntry> a;
        std::map<std::string, DosEntry> b;
        listTree(source, "", &a);
        listTree(copy, "", &b);
        ASSERT_EQ(a.size(), b.size());
        size_t files = 0;
        for (const auto& [path, entry] : a) {
            auto it = b.find(path);
            ASSERT_NE(it, b.end()) << path;
            EXPECT_EQ(entry.attrib, it->second.attrib) << path;
            EXPECT_EQ(entry.size, it->second.size) << path;
            if (entry.attrib & 0x10)
                continue;
            EXPECT_EQ(entry.date, it->second.date) << path;
            EXPECT_EQ(entry.time, it->second.time) << path;
            EXPECT_EQ(readDosFile(source + path), readDosFile(copy + path)) << path;
            ++files;
        }
        EXPECT_EQ(files, expectedFiles);
    }

    void freshDisk()
    {
        dos::drives().byLetter('E')->freeBytes = kDiskSpace;
    }

    BackupRun backUp(DiskDevice& device, CatalogFile& catalog, TestOperation& op)
    {
        DriveList list;
        list.findDrive(2)->setTagState(1);
        return engine_test::backUpDrives(list, device, op, catalog, [this] { freshDisk(); });
    }

    std::string setFile(int volume) const
    {
        for (const auto& entry : std::filesystem::directory_iterator(host('E', "SETS")))
            if (entry.path().extension() == "." + std::string(volume < 10 ? "00" : "0") + std::to_string(volume))
                return entry.path().string();
        return std::string();
    }
};

TEST_F(DiskDeviceTest, TreeBackedUpOverSeveralVolumesRestoresByteForByte)
{
    const int files = makeSourceTree();
    ASSERT_GE(files, 250);
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    ASSERT_EQ(rc, 0);
    DiskDevice device("E:\\SETS");
    TestOperation backup(kOperationBackup);
    backup.status.stepBudget = 32768;
    const BackupRun run = backUp(device, catalog, backup);
    ASSERT_EQ(run.result, 0) << run.files.size() << " files, " << run.volumeChanges << " changes";
    EXPECT_GE(run.volumeChanges, 2);
    ASSERT_EQ(static_cast<int>(run.files.size()), files);
    for (const auto& f : run.files)
        EXPECT_EQ(f.status, 0) << f.path;
    EXPECT_NE(setFile(3), "");
    for (int v = 1; v <= run.volumeChanges + 1; ++v)
        EXPECT_LT(std::filesystem::file_size(setFile(v)), kDiskSpace);

    // The last volume is a finished set; the full ones before it are not.
    CatalogFile stored(catalog.getName().c_str());
    DiskDevice reader(&stored);
    TestOperation probe(kOperationRestore);
    probe.setCatalogFile(&stored);
    reader.setOperation(&probe);
    probe.status.volume = static_cast<uint32_t>(run.volumeChanges + 1);
    ASSERT_EQ(reader.reopenVolume(), 0) << reader.getPath();
    ASSERT_EQ(reader.openSet(0, 0), 0);
    EXPECT_EQ(reader.readVolumeHeader(1), 0);
    probe.status.volume = 1;
    ASSERT_EQ(reader.reopenVolume(), 0);
    ASSERT_EQ(reader.openSet(0, 0), 0);
    EXPECT_EQ(reader.readVolumeHeader(1), eNoClosingHeader);
    reader.closeSet(0, 0);

    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    TestOperation restore(kOperationRestore);
    restore.destinationPath = "D:\\OUT\\";
    restore.status.stepBudget = 32768;
    DiskDevice restorer(&stored);
    const RestoreRun back = engine_test::readBackSet(stored, restorer, restore);
    ASSERT_EQ(back.result, 0);
    for (const auto& f : back.files) {
        EXPECT_EQ(f.result, 0) << f.path;
        EXPECT_EQ(f.status, 0) << f.path;
    }
    expectSameTree("C:\\SRC", "D:\\OUT\\SRC", static_cast<size_t>(files));

    TestOperation verify(kOperationVerify);
    verify.destinationPath = "D:\\OUT\\";
    DiskDevice verifier(&stored);
    const RestoreRun checked = engine_test::readBackSet(stored, verifier, verify);
    ASSERT_EQ(checked.result, 0);
    EXPECT_EQ(static_cast<int>(checked.files.size()), files);
    for (const auto& f : checked.files)
        EXPECT_EQ(f.result, 0) << f.path;
}

}  // namespace
