// The step engine driven the way the progress dialog drives it: one run call per idle
// step with the dialog's budget, answering the questions in the run word.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/file_node.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/operations.h"
#include "backup/engine/step_engine.h"
#include "platform/dos/dos_files.h"
#include "selection_fixture.h"
#include "support/virtual_clock.h"

namespace {

using engine_test::BackupDrivesFixture;
using engine_test::expectSameTree;
using engine_test::readDosFile;

constexpr uint64_t kSetDiskSpace = 160000;

// What the dialog saw: the events of every call and the files reported failed.
struct Drive {
    int calls = 0;
    int mediumRequests = 0;
    int questions = 0;
    std::vector<int16_t> events;
    std::map<std::string, EngineErrorCode> failedFiles;
    EngineErrorCode fatal = 0;
};

class EngineRunTest : public BackupDrivesFixture {
protected:
    EngineRunTest() : BackupDrivesFixture(kSetDiskSpace) {}

    int makeTree()
    {
        uint32_t seed = 99;
        auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        int files = 0;
        const auto base = std::filesystem::file_time_type::clock::now();
        for (int d = 0; d < 5; ++d) {
            const std::string folder = d == 0 ? "SRC" : "SRC/DIR" + std::to_string(d % 3) + (d > 2 ? "/SUB" + std::to_string(d) : "");
            for (int f = 0; f < 7; ++f, ++files) {
                const uint32_t size = f == 0 ? 0 : f == 1 ? 4096 * 9 + 17 : next() % 12000;
                std::string content(size, '\0');
                for (char& c : content)
                    c = static_cast<char>(next());
                const std::string name = folder + "/F" + std::to_string(files) + ".DAT";
                writeHostFile('C', name, content);
                std::filesystem::last_write_time(host('C', name), base - std::chrono::hours(24 * files + files));
                dos::setFileAttr("C:\\" + name, files % 5 == 1 ? 0x21 : files % 7 == 3 ? 0x22 : 0x20);
            }
        }
        writeHostFile('C', "SRC/WIN386.SWP", std::string(5000, 'S'));
        writeHostFile('C', "SRC/MARKED.TXT", std::string(3000, 'a') + "UNIQUE-MARKER-IN-THE-DATA" + std::string(900, 'b'));
        return files + 2;
    }

    void freshSetDisk() { dos::drives().byLetter('E')->freeBytes = kSetDiskSpace; }

    // Looks at the status after every step and may answer in the run word.
    using Watch = std::function<void(OperationStatus&)>;

    // The dialog's loop: budget 32768, the replace question answered with `replace`,
    // a new set disk for every medium request.
    Drive drive(Operation& op, DriveList* list, BackupDevice* device, CatalogFile* catalog, uint16_t replace = 3,
                const Watch& watch = nullptr)
    {
        Drive seen;
        op.status.run = 0;
        op.status.event = 0;
        op.status.subtype = 10;
        op.status.stepBudget = 32768;
        while (seen.calls < 100000) {
            ++seen.calls;
            op.run(list, device, catalog);
            seen.events.push_back(op.status.event);
            if (op.status.event == -1 && op.status.subtype == 13)
                seen.failedFiles[op.status.text.getName()] = op.status.errorCode;
            if (op.status.event == 9) {
                seen.fatal = op.status.errorCode;
                break;
            }
            if (op.status.run == 4)
                break;
            if (op.status.event == 5) {
                ++seen.questions;
                op.status.run = replace;
            } else if (op.status.event == 6) {
                ++seen.mediumRequests;
                freshSetDisk();
                op.status.run = 5;
            } else if (op.status.event == 8) {
                ++seen.mediumRequests;
                op.status.run = 5;
            }
            if (watch) watch(op.status);
        }
        return seen;
    }

    void backUp(CatalogFile& catalog, Drive* seen, uint32_t* completed)
    {
        CatalogSetHeader header;
        ASSERT_EQ(catalog.writeHeader(header), 0);
        DriveList list;
        list.findDrive(2)->setTagState(1);
        BackupOperation backup(static_cast<uint16_t>(0));
        DiskDevice device("E:\\SETS");
        *seen = drive(backup, &list, &device, &catalog);
        *completed = backup.getCounter(Operation::eCompleted).get(nullptr);
        EXPECT_EQ(backup.status.run, 4);
    }

    // The tree made and backed up to set files; the catalog's name, empty when the backup
    // failed. `files` gets the number of files backed up.
    std::string backedUpTree(uint32_t* files = nullptr)
    {
        makeTree();
        EngineErrorCode rc = 0;
        CatalogFile catalog("F:\\", &rc);
        Drive seen;
        uint32_t completed = 0;
        backUp(catalog, &seen, &completed);
        if (files != nullptr)
            *files = completed;
        EXPECT_EQ(seen.fatal, 0);
        return seen.fatal == 0 ? catalog.getName() : std::string();
    }

    Drive restoreTo(CatalogFile& catalog, const std::string& destination, uint16_t overwrite, uint16_t replace,
                    uint32_t* completed, const Watch& watch = nullptr)
    {
        DriveList list(&catalog);
        for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
            d->setTagState(1);
        OperationSettings settings;
        settings.setKind(kOperationRestore);
        settings.setOverwriteMode(overwrite);
        RestoreOperation restore(settings);
        restore.setDestinationMode(2);
        restore.setDestinationPath(destination);
        DiskDevice device(&catalog);
        Drive seen = drive(restore, &list, &device, &catalog, replace, watch);
        *completed = restore.getCounter(Operation::eCompleted).get(nullptr);
        return seen;
    }
};

TEST_F(EngineRunTest, BackUpRestoreVerifyAndRebuildThroughTheStatusRecord)
{
    const int files = makeTree();
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    ASSERT_EQ(rc, 0);
    Drive backedUp;
    uint32_t completed = 0;
    backUp(catalog, &backedUp, &completed);
    ASSERT_EQ(backedUp.fatal, 0);
    EXPECT_TRUE(backedUp.failedFiles.empty());
    EXPECT_GE(backedUp.mediumRequests, 2);
    EXPECT_EQ(backedUp.events.back(), 4);
    // The swap file is never backed up.
    EXPECT_EQ(completed, static_cast<uint32_t>(files - 1));

    // Restored elsewhere: every byte, date and attribute.
    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    CatalogFile stored(catalog.getName().c_str());
    const Drive restored = restoreTo(stored, "D:\\OUT", 0, 3, &completed);
    ASSERT_EQ(restored.fatal, 0);
    EXPECT_TRUE(restored.failedFiles.empty());
    EXPECT_EQ(restored.questions, 0);
    EXPECT_EQ(completed, static_cast<uint32_t>(files - 1));
    expectSameTree("C:\\SRC", "D:\\OUT\\SRC", {"\\WIN386.SWP"});

    // Again onto the restored tree, asking: every existing file is a question, and
    // "no" leaves each one as it is.
    const Drive asked = restoreTo(stored, "D:\\OUT", 0, 1, &completed);
    EXPECT_EQ(asked.fatal, 0);
    EXPECT_EQ(asked.questions, files - 1);
    EXPECT_EQ(completed, 0u);

    // A verify of the good set against the source: every file successful.
    {
        DriveList list(&stored);
        for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
            d->setTagState(1);
        BackupOperation backup(static_cast<uint16_t>(0));
        VerifyOperation verify(backup);
        verify.setSelectionMode(0);
        DiskDevice device(&stored);
        const Drive checked = drive(verify, &list, &device, &stored);
        EXPECT_EQ(checked.fatal, 0);
        EXPECT_TRUE(checked.failedFiles.empty());
        EXPECT_EQ(verify.getCounter(Operation::eCompleted).get(nullptr), static_cast<uint32_t>(files - 1));
    }

    // One byte of one file's data changed on the medium: that file is reported, no other.
    bool changed = false;
    for (const auto& set : std::filesystem::directory_iterator(host('E', "SETS"))) {
        std::fstream bytes(set.path(), std::ios::in | std::ios::out | std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
        const size_t at = content.find("UNIQUE-MARKER");
        if (at == std::string::npos)
            continue;
        bytes.seekp(static_cast<std::streamoff>(at));
        bytes.put('X');
        changed = true;
    }
    ASSERT_TRUE(changed);
    {
        DriveList list(&stored);
        for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
            d->setTagState(1);
        BackupOperation backup(static_cast<uint16_t>(0));
        VerifyOperation verify(backup);
        verify.setSelectionMode(0);
        DiskDevice device(&stored);
        const Drive checked = drive(verify, &list, &device, &stored);
        EXPECT_EQ(checked.fatal, 0);
        ASSERT_EQ(checked.failedFiles.size(), 1u);
        EXPECT_EQ(checked.failedFiles.begin()->first, "C:\\SRC\\MARKED.TXT");
        EXPECT_EQ(checked.failedFiles.begin()->second, eCompareFailure);
    }
}

TEST_F(EngineRunTest, CatalogRebuiltFromTheSetFilesRestoresTheTree)
{
    const int files = makeTree();
    EngineErrorCode rc = 0;
    ASSERT_EQ(dos::mkdir("F:\\FIRST"), 0);
    CatalogFile catalog("F:\\FIRST\\", &rc);
    ASSERT_EQ(rc, 0);
    Drive backedUp;
    uint32_t completed = 0;
    backUp(catalog, &backedUp, &completed);
    ASSERT_EQ(backedUp.fatal, 0);

    ASSERT_EQ(dos::mkdir("F:\\REBUILT"), 0);
    CatalogDirectory folder("F:\\REBUILT");
    {
        CatalogFile original(catalog.getName().c_str());
        DiskDevice device(&original);
        RebuildOperation rebuild(&folder, 0);
        const Drive rebuilt = drive(rebuild, nullptr, &device, nullptr);
        ASSERT_EQ(rebuilt.fatal, 0);
        EXPECT_EQ(rebuild.status.event, 4);
        EXPECT_EQ(rebuild.getCounter(Operation::eCompleted).get(nullptr), static_cast<uint32_t>(files - 1));
    }
    std::filesystem::remove(host('F', "FIRST/" + catalog.getFileNamePart()));
    CatalogDirectory found("F:\\REBUILT");
    CatalogFile* fresh = found.first(false);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(dos::mkdir("D:\\AGAIN"), 0);
    const Drive restored = restoreTo(*fresh, "D:\\AGAIN", 1, 3, &completed);
    ASSERT_EQ(restored.fatal, 0);
    EXPECT_TRUE(restored.failedFiles.empty());
    EXPECT_EQ(completed, static_cast<uint32_t>(files - 1));
    std::map<std::string, engine_test::TreeEntry> copy;
    engine_test::collectTree("D:\\AGAIN\\SRC", "", &copy);
    EXPECT_TRUE(copy.at("\\MARKED.TXT").bytes == readDosFile("C:\\SRC\\MARKED.TXT"));
}

struct StopCase {
    const char* name;
    bool atMediumRequest;   // else in the middle of the large file's data
};

TEST_F(EngineRunTest, StoppingABackupEndsTheFileAndTheSetAndKeepsTheCatalog)
{
    const StopCase cases[] = {{"during a file", false}, {"at a medium request", true}};
    for (const StopCase& c : cases) {
        makeTree();
        freshSetDisk();
        EngineErrorCode rc = 0;
        CatalogFile catalog("F:\\", &rc);
        CatalogSetHeader header;
        ASSERT_EQ(catalog.writeHeader(header), 0);
        DriveList list;
        list.findDrive(2)->setTagState(1);
        OperationSettings settings;
        settings.setClearArchive(1);
        BackupOperation backup(settings);
        DiskDevice device("E:\\SETS");
        backup.status.run = 0;
        backup.status.stepBudget = 32768;
        int calls = 0;
        std::string stoppedIn;
        while (++calls < 10000) {
            backup.run(&list, &device, &catalog);
            if (backup.status.run == 4 || backup.status.event == 9)
                break;
            const bool inData = backup.status.event == 3 && backup.status.subtype == 13 && backup.status.bytesDone > 0 &&
                                backup.status.bytesDone < backup.status.text.getSize();
            if (c.atMediumRequest ? backup.status.event == 6 : inData) {
                stoppedIn = backup.status.text.getName();
                backup.status.run = 4;
            } else if (backup.status.event == 6) {
                backup.status.run = 5;
            }
        }
        EXPECT_EQ(backup.status.run, 4) << c.name;
        EXPECT_EQ(backup.status.event, 4) << c.name;
        ASSERT_FALSE(stoppedIn.empty()) << c.name;
        CatalogFile stored(catalog.getName().c_str());
        EXPECT_EQ(stored.readTrailer(nullptr), 0) << c.name;
        // The file that was not copied whole keeps its archive bit.
        unsigned attrib = 0;
        ASSERT_EQ(dos::getFileAttr(stoppedIn, &attrib), 0u) << stoppedIn;
        EXPECT_NE(attrib & 0x20, 0u) << c.name << " " << stoppedIn;
        EXPECT_GE(backup.getCounter(Operation::eFailed).get(nullptr), c.atMediumRequest ? 0u : 1u) << c.name;
        std::filesystem::remove_all(host('E', "SETS"));
    }
}

TEST_F(EngineRunTest, EmptySelectionBusyFileAndSwapFiles)
{
    makeTree();
    EngineErrorCode rc = 0;
    {
        CatalogFile catalog("F:\\", &rc);
        CatalogSetHeader header;
        ASSERT_EQ(catalog.writeHeader(header), 0);
        DriveList list;
        BackupOperation backup(static_cast<uint16_t>(0));
        DiskDevice device("E:\\SETS");
        const Drive seen = drive(backup, &list, &device, &catalog);
        EXPECT_EQ(seen.fatal, 0);
        EXPECT_EQ(backup.status.run, 4);
        EXPECT_EQ(backup.status.event, 4);
        EXPECT_EQ(backup.getCounter(Operation::eProcessed).get(nullptr), 0u);
        CatalogFile stored(catalog.getName().c_str());
        EXPECT_EQ(stored.readTrailer(nullptr), 0);
    }
    {
        // Held open by another program: busy, not failed, and the walk goes on.
        const int held = dos::sopen("C:\\SRC\\F2.DAT", dos::oRdOnly | dos::oBinary, dos::shDenyRW);
        ASSERT_GE(held, 0);
        CatalogFile catalog("F:\\", &rc);
        CatalogSetHeader header;
        ASSERT_EQ(catalog.writeHeader(header), 0);
        DriveList list;
        list.findDrive(2)->setTagState(1);
        BackupOperation backup(static_cast<uint16_t>(0));
        DiskDevice device("E:\\SETS");
        const Drive seen = drive(backup, &list, &device, &catalog);
        dos::close(held);
        EXPECT_EQ(seen.fatal, 0);
        EXPECT_EQ(backup.getCounter(Operation::eBusy).get(nullptr), 1u);
        EXPECT_EQ(backup.getCounter(Operation::eFailed).get(nullptr), 0u);
        ASSERT_EQ(seen.failedFiles.size(), 1u);
        EXPECT_EQ(seen.failedFiles.begin()->second, eFileBusy);
    }
    struct SwapCase {
        const char* name;
        EngineErrorCode result;
    };
    const SwapCase swaps[] = {{"@#!TAVIK.MAP", eSwapFile}, {"386spart.par", eSwapFile}, {"SPART.PAR", eSwapFile},
                              {"Win386.Swp", eSwapFile}, {"WIN386.SWX", 0}, {"SPART.PA", 0}};
    for (const SwapCase& c : swaps) {
        FileRecordData data;
        data.setName(c.name);
        FileNode node(data, 0);
        EXPECT_EQ(isSwapFile(&node), c.result) << c.name;
    }
}

TEST_F(EngineRunTest, AReplacingRestoreStoppedInAFileLeavesTheOldFile)
{
    const std::string name = backedUpTree();
    ASSERT_FALSE(name.empty());
    CatalogFile stored(name.c_str());
    uint32_t completed = 0;
    writeHostFile('D', "OUT/SRC/F1.DAT", "the old file");
    dos::setFileAttr("D:\\OUT\\SRC\\F1.DAT", 0x01);

    // Inside F1.DAT, the restore is stopped.
    const auto insideF1 = [](const OperationStatus& st) {
        return st.event == 3 && st.subtype == 13 && st.bytesDone > 0 && st.text.getName() == "C:\\SRC\\F1.DAT";
    };
    bool stopped = false;
    const Drive stoppedRun = restoreTo(stored, "D:\\OUT", 1, 3, &completed, [&](OperationStatus& st) {
        if (insideF1(st)) {
            st.run = 4;
            stopped = true;
        }
    });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stoppedRun.events.back(), 4);
    EXPECT_EQ(readDosFile("D:\\OUT\\SRC\\F1.DAT"), "the old file");
    for (const auto& entry : std::filesystem::directory_iterator(host('D', "OUT/SRC")))
        EXPECT_NE(entry.path().extension(), ".$RS") << entry.path();

    // A target that appears while the file is restored is replaced all the same.
    bool intruded = false;
    const Drive intrudedRun = restoreTo(stored, "D:\\NEW", 1, 3, &completed, [&](OperationStatus& st) {
        if (!intruded && insideF1(st)) {
            writeHostFile('D', "NEW/SRC/F1.DAT", "came meanwhile");
            intruded = true;
        }
    });
    ASSERT_TRUE(intruded);
    EXPECT_EQ(intrudedRun.events.back(), 4);
    EXPECT_TRUE(readDosFile("D:\\NEW\\SRC\\F1.DAT") == readDosFile("C:\\SRC\\F1.DAT"));

    const Drive replaced = restoreTo(stored, "D:\\OUT", 1, 3, &completed);
    EXPECT_EQ(replaced.fatal, 0);
    EXPECT_TRUE(replaced.failedFiles.empty());
    EXPECT_TRUE(readDosFile("D:\\OUT\\SRC\\F1.DAT") == readDosFile("C:\\SRC\\F1.DAT"));
    unsigned attrib = 0;
    ASSERT_EQ(dos::getFileAttr("D:\\OUT\\SRC\\F1.DAT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x21u);
}

// F1.DAT fits in the data buffer, not on the disk: the copy fails only when the buffer
// is written out, before the copy may replace the old file.
TEST_F(EngineRunTest, ARestoreThatRunsOutOfRoomInItsLastDataLeavesTheOldFile)
{
    uint32_t files = 0;
    const std::string name = backedUpTree(&files);
    ASSERT_FALSE(name.empty());
    CatalogFile stored(name.c_str());
    uint32_t completed = 0;
    writeHostFile('D', "OUT/SRC/F1.DAT", "the old file");
    dos::drives().byLetter('D')->freeBytes = 20000;

    const Drive full = restoreTo(stored, "D:\\OUT", 1, 3, &completed);
    EXPECT_EQ(full.fatal, 0);
    EXPECT_GT(completed, 0u);
    EXPECT_LT(completed, files);
    EXPECT_EQ(readDosFile("D:\\OUT\\SRC\\F1.DAT"), "the old file");
    for (const auto& entry : std::filesystem::directory_iterator(host('D', "OUT/SRC")))
        EXPECT_NE(entry.path().extension(), ".$RS") << entry.path();
}

}  // namespace
