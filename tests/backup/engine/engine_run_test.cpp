// The step engine driven the way the progress dialog drives it: one run call per idle
// step with the dialog's budget, answering the questions in the run word.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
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
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_paths.h"
#include "helper/run_helper.h"
#include "helper/sample_catalog.h"
#include "selection_fixture.h"
#include "support/kill_points.h"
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
    std::map<std::string, int> failedDirectoryCalls;   // calls that reported each directory failed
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
            if (op.status.event == -1 && op.status.subtype == 12)
                ++seen.failedDirectoryCalls[op.status.text.getName()];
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

    // A backup of C: to set files on E:\SETS; `log` names the operation log to write, and
    // the counters are kept in `counters` when given.
    void backUp(CatalogFile& catalog, Drive* seen, uint32_t* completed, const Watch& watch = nullptr,
                const char* setName = "", const char* log = nullptr, std::vector<CountPair>* counters = nullptr)
    {
        CatalogSetHeader header;
        header.setSetName(setName);
        ASSERT_EQ(catalog.writeHeader(header), 0);
        DriveList list;
        list.findDrive(2)->setTagState(1);
        BackupOperation backup(static_cast<uint16_t>(0));
        if (log != nullptr) {
            ASSERT_EQ(backup.openLog(log, 0), 0);
        }
        DiskDevice device("E:\\SETS");
        *seen = drive(backup, &list, &device, &catalog, 3, watch);
        backup.closeLog();
        *completed = backup.getCounter(Operation::eCompleted).get(nullptr);
        if (counters != nullptr)
            counters->assign(backup.getCounters(), backup.getCounters() + 4);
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
                    uint32_t* completed, const Watch& watch = nullptr, uint16_t destinationMode = 2,
                    RestoreOperation** kept = nullptr, const char* log = nullptr)
    {
        DriveList list(&catalog);
        for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
            d->setTagState(1);
        OperationSettings settings;
        settings.setKind(kOperationRestore);
        settings.setOverwriteMode(overwrite);
        kept_.push_back(std::make_unique<RestoreOperation>(settings));
        RestoreOperation& restore = static_cast<RestoreOperation&>(*kept_.back());
        if (kept != nullptr)
            *kept = &restore;
        restore.setDestinationMode(destinationMode);
        restore.setDestinationPath(destination);
        if (log != nullptr) {
            EXPECT_EQ(restore.openLog(log, 0), 0);
        }
        DiskDevice device(&catalog);
        Drive seen = drive(restore, &list, &device, &catalog, replace, watch);
        restore.closeLog();
        *completed = restore.getCounter(Operation::eCompleted).get(nullptr);
        return seen;
    }

    // The operations run, for a look at their counters.
    std::vector<std::unique_ptr<Operation>> kept_;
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
        device.setName("Set files on E:");
        RebuildOperation rebuild(&folder, 0);
        const Drive rebuilt = drive(rebuild, nullptr, &device, nullptr);
        ASSERT_EQ(rebuilt.fatal, 0);
        EXPECT_EQ(rebuild.status.event, 4);
        EXPECT_EQ(device.getName(), "Set files on E:") << "the device keeps its name, not the last file's";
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

    // A target that appears while the file is restored is replaced all the same, by a copy
    // the disk keeps first; no file new to the folder goes through a renamed copy.
    test_support::KillPoints intrusion([&] {
        bool intruded = false;
        const Drive run = restoreTo(stored, "D:\\NEW", 1, 3, &completed, [&](OperationStatus& st) {
            if (!intruded && insideF1(st)) {
                writeHostFile('D', "NEW/SRC/F1.DAT", "came meanwhile");
                intruded = true;
            }
        });
        return intruded && run.events.back() == 4 ? 0 : 1;
    });
    ASSERT_EQ(intrusion.runToEnd().exitCode, 0);
    EXPECT_TRUE(readDosFile("D:\\NEW\\SRC\\F1.DAT") == readDosFile("C:\\SRC\\F1.DAT"));
    std::vector<std::string> placings;
    std::string last;
    for (const test_support::FileChange& change : intrusion.changes()) {
        if (change.call.rfind("rename", 0) == 0 && change.path.ends_with(".$RS"))
            placings.push_back(last + " " + change.call);
        if (change.call != "write")
            last = change.call;
    }
    EXPECT_EQ(placings, (std::vector<std::string>{"fsync rename"}));

    const Drive replaced = restoreTo(stored, "D:\\OUT", 1, 3, &completed);
    EXPECT_EQ(replaced.fatal, 0);
    EXPECT_TRUE(replaced.failedFiles.empty());
    EXPECT_TRUE(readDosFile("D:\\OUT\\SRC\\F1.DAT") == readDosFile("C:\\SRC\\F1.DAT"));
    unsigned attrib = 0;
    ASSERT_EQ(dos::getFileAttr("D:\\OUT\\SRC\\F1.DAT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x21u);
}

// A file in the place of a folder: its files fail to be put there, and the folder below it,
// which the restore cannot make, fails once and then reports each of its files failed; every
// one counted and logged.
TEST_F(EngineRunTest, TheFilesOfAFolderARestoreCannotMakeFailEachWithItsCode)
{
    uint32_t files = 0;
    const std::string name = backedUpTree(&files);
    ASSERT_FALSE(name.empty());
    CatalogFile stored(name.c_str());
    writeHostFile('D', "OUT/SRC/DIR1", "in the way");
    std::set<std::string> under;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host('C', "SRC/DIR1")))
        if (entry.is_regular_file() && entry.path().extension() == ".DAT")
            under.insert("C:\\" + std::filesystem::relative(entry.path(), host('C', "")).string());
    for (std::string path : std::set<std::string>(under)) {
        under.erase(path);
        std::replace(path.begin(), path.end(), '/', '\\');
        under.insert(path);
    }
    ASSERT_EQ(under.size(), 14u);
    uint32_t completed = 0;
    RestoreOperation* restore = nullptr;
    const Drive seen = restoreTo(stored, "D:\\OUT", 1, 3, &completed, nullptr, 2, &restore, "F:\\RESTORE.LOG");
    EXPECT_EQ(seen.fatal, 0);
    std::set<std::string> failed;
    for (const auto& [path, code] : seen.failedFiles) {
        failed.insert(path);
        EXPECT_NE(code, 0) << path;
    }
    EXPECT_EQ(failed, under);
    EXPECT_EQ(seen.failedDirectoryCalls, (std::map<std::string, int>{{"C:\\SRC\\DIR1\\SUB4", 1}}));
    EXPECT_EQ(restore->getCounter(Operation::eFailed).get(nullptr), under.size());
    EXPECT_EQ(completed, files - under.size());
    const std::string log = readDosFile("F:\\RESTORE.LOG");
    for (const std::string& path : under)
        EXPECT_NE(log.find("] " + path.substr(path.rfind('\\') + 1) + " "), std::string::npos) << path << log;
}

// A disk that is full, or fills, under a backup: the catalog's, or the set disk with less
// than the room a set needs. The backup fails with 261 rather than crash or report success
// over a cut catalog.
TEST_F(EngineRunTest, ABackupOntoAFullDiskFails)
{
    makeTree();
    const struct {
        char letter;
        uint64_t freeBytes;
    } cases[] = {{'F', 1000}, {'E', 5119}};
    for (const auto& c : cases) {
        freshSetDisk();
        dos::drives().byLetter('F')->freeBytes.reset();
        dos::drives().byLetter(c.letter)->freeBytes = c.freeBytes;
        EngineErrorCode rc = 0;
        CatalogFile catalog("F:\\", &rc);
        Drive seen;
        uint32_t completed = 0;
        backUp(catalog, &seen, &completed);
        EXPECT_EQ(seen.fatal, eDosDiskFull) << c.letter;
        EXPECT_EQ(seen.events.back(), 9) << c.letter;
        CatalogFile stored(catalog.getName().c_str());
        EXPECT_NE(stored.readTrailer(nullptr), 0) << c.letter;
    }
}

// Another program starts and scans the catalog folder while a backup writes its catalog:
// the catalog being written is neither listed nor touched, and is listed once complete. A
// backup killed half-way leaves a catalog that the next scan puts aside, not deletes.
TEST_F(EngineRunTest, AScanByAnotherProgramLeavesARunningBackupsCatalog)
{
    makeTree();
    ASSERT_EQ(dos::mkdir("F:\\CAT"), 0);
    auto otherProgramLists = [this]() {
        int status = 0;
        const std::string out = engine_test::runHelper({"list", host('F').string()}, &status);
        EXPECT_EQ(status, 0);
        return out;
    };
    auto backUpInto = [this](std::string* name, const Watch& watch) {
        EngineErrorCode rc = 0;
        CatalogFile catalog("F:\\CAT\\", &rc);
        *name = catalog.getFileNamePart();
        Drive seen;
        uint32_t completed = 0;
        backUp(catalog, &seen, &completed, watch, "RUNNING");
        return rc == 0 && seen.fatal == 0 ? 0 : 1;
    };
    std::string name;
    std::string listedThere = "<not scanned>";
    std::vector<std::string> listedHere = {"<not scanned>"};
    ASSERT_EQ(backUpInto(&name, [&](OperationStatus& st) {
                  if (st.event == 3 && st.subtype == 13 && st.bytesDone > 0 && listedThere == "<not scanned>") {
                      listedThere = otherProgramLists();
                      listedHere = sample_catalog::list("F:\\CAT");
                  }
              }),
              0);
    EXPECT_EQ(listedThere, "");
    EXPECT_TRUE(listedHere.empty());
    EXPECT_EQ(otherProgramLists().rfind(name + "|RUNNING|", 0), 0u) << name;

    test_support::KillPoints killed([&]() {
        freshSetDisk();
        return backUpInto(&name, nullptr);
    });
    ASSERT_EQ(killed.runToEnd().exitCode, 0);
    ASSERT_TRUE(killed.runKilledAt(killed.points() / 2).killed);
    const std::string listed = otherProgramLists();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(host('F', "CAT")))
        aside += entry.path().extension() == ".BAD" && std::filesystem::file_size(entry.path()) > 800 ? 1 : 0;
    EXPECT_EQ(aside, 1u);
}

// A restore over existing files killed at any point of its writes and renames: every file
// is its old self or its new self, whole; the next restore of the folder completes and
// removes the copy the killed one left.
TEST_F(EngineRunTest, ARestoreKilledAnywhereLosesNoFile)
{
    std::string big(100000, '\0');
    uint32_t seed = 5;
    for (char& c : big)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    const std::map<std::string, std::string> sources = {
        {"SRC/BIG.DAT", big}, {"SRC/SMALL.TXT", "the new small file"}, {"SRC/NEW.TXT", "a file not there before"}};
    for (const auto& [path, content] : sources)
        writeHostFile('C', path, content);
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    Drive seen;
    uint32_t completed = 0;
    backUp(catalog, &seen, &completed);
    ASSERT_EQ(seen.fatal, 0);
    ASSERT_EQ(completed, 3u);
    const std::string name = catalog.getName();

    const std::map<std::string, std::string> olds = {{"SRC/BIG.DAT", "the old big file"},
                                                     {"SRC/SMALL.TXT", "the old small file"}};
    auto resetDestination = [&]() {
        std::filesystem::remove_all(host('D', "OUT"));
        for (const auto& [path, content] : olds)
            writeHostFile('D', "OUT/" + path, content);
    };
    auto restoreAll = [&]() {
        CatalogFile stored(name.c_str());
        uint32_t restored = 0;
        const Drive run = restoreTo(stored, "D:\\OUT", 1, 3, &restored);
        return run.fatal == 0 && run.failedFiles.empty() && restored == 3 ? 0 : 1;
    };
    auto copiesLeft = [&]() {
        int copies = 0;
        for (const auto& entry : std::filesystem::directory_iterator(host('D', "OUT/SRC")))
            copies += entry.path().extension() == ".$RS" ? 1 : 0;
        return copies;
    };
    test_support::KillPoints run(restoreAll);
    resetDestination();
    ASSERT_EQ(run.runToEnd().exitCode, 0);
    int replaces = 0;
    int syncedReplaces = 0;
    bool synced = false;
    for (const test_support::FileChange& change : run.changes()) {
        if (change.call.rfind("rename", 0) == 0 || change.call == "linkat") {
            ++replaces;
            syncedReplaces += synced ? 1 : 0;
            synced = false;
        }
        synced = synced || change.call == "fsync";
    }
    ASSERT_EQ(replaces, 3) << "one rename or link a file, nothing removed first";
    EXPECT_EQ(syncedReplaces, 2) << "a copy stands for an existing file only once on the disk; a new file waits for none";

    int killedWithACopy = 0;
    for (int point = 0; point < run.points(); ++point) {
        resetDestination();
        // A sanitizer's own writes may come and go from run to run; a run that outlives its
        // point must then have finished well.
        const test_support::ChildEnd end = run.runKilledAt(point);
        ASSERT_TRUE(end.killed || end.exitCode == 0) << point;
        for (const auto& [path, content] : sources) {
            const std::filesystem::path file = host('D', "OUT/" + path);
            if (!std::filesystem::exists(file)) {
                EXPECT_EQ(olds.count(path), 0u) << "point " << point << ": " << path << " lost";
                continue;
            }
            std::ifstream in(file, std::ios::binary);
            const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto old = olds.find(path);
            EXPECT_TRUE(now == content || (old != olds.end() && now == old->second))
                << "point " << point << ": " << path << " holds " << now.size() << " bytes";
        }
        killedWithACopy += copiesLeft() > 0 ? 1 : 0;
        ASSERT_EQ(restoreAll(), 0) << point;
        for (const auto& [path, content] : sources)
            EXPECT_TRUE(readDosFile("D:\\OUT\\" + path.substr(0, 3) + "\\" + path.substr(4)) == content) << point << " " << path;
        EXPECT_EQ(copiesLeft(), 0) << point;
    }
    EXPECT_GT(killedWithACopy, 0);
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


// Host names of every entry below a host folder, by relative path.
std::set<std::string> hostNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

// Names, sizes and statuses of the file records of a catalog, in order.
struct CatalogEntry {
    std::string name;
    uint32_t size;
    uint32_t bytesWritten;
    uint16_t status;
};
std::vector<CatalogEntry> catalogFiles(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<CatalogEntry> files;
    auto dword = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    for (size_t at = CatalogFile::kRecordsOffset; at + 40 <= bytes.size();) {
        const uint8_t type = static_cast<uint8_t>(bytes[at]);
        if (type == 7)
            files.push_back({bytes.substr(at + 1, bytes.find('\0', at + 1) - at - 1), dword(at + 20), dword(at + 28),
                             static_cast<uint16_t>(dword(at + 38) & 0xFFFF)});
        at += type == 5 || type == 8 ? 80 : 40;
    }
    return files;
}

// An odd tree on C:\SRC, as users have them: long, spaced and lower-case names, case
// twins, empty files, attribute mixes, deep folders up to paths that no record holds,
// links, a FIFO, and two files that change while they are backed up.
class OddTreeTest : public EngineRunTest {
protected:
    struct OddFile {
        std::string host;   // below SRC
        uint32_t size;
        unsigned attrib;
    };
    static constexpr const char* kDeep = "DEEP/D0000001/D0000002/D0000003/D0000004/D0000005/D0000006/D0000007/"
                                         "D0000008/D0000009/D0000010/D0000011";

    void makeOddTree()
    {
        const std::string deep = kDeep;
        const std::vector<OddFile> files = {
            {"My Notes.txt", 5000, 0x20},          {"plain.txt", 300, 0x20},
            {"PLAIN.TXT", 700, 0x20},              {"empty.dat", 0, 0x20},
            {"READONLY.TXT", 1200, 0x21},          {"HIDDEN.SYS", 2000, 0x27},
            {"NOARCH.TXT", 900, 0x00},             {"Deep Folder With Spaces/another level/Leaf File Name.txt", 4100, 0x20},
            {"GROWS.DAT", 300000, 0x20},           {"SHRINKS.DAT", 100000, 0x20},
            {"DEEP/D0000001/D0000002/D0000003/D0000004/D0000005/D0000006/D0000007/D0000008/D0000009/D0000010/SHORTER.TXT", 400, 0x20},
            {deep + "/EDGE118", 118, 0x20},   // 118 characters: the longest path a record holds
        };
        uint32_t seed = 7;
        int n = 0;
        const auto base = std::filesystem::file_time_type::clock::now();
        for (const OddFile& f : files) {
            std::string content(f.size, '\0');
            for (char& c : content)
                c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
            const std::string relative = "SRC/" + f.host;
            writeHostFile('C', relative, content);
            std::filesystem::last_write_time(host('C', relative), base - std::chrono::hours(37 * ++n));
            originals_[relative] = content;
        }
        // Paths of 119 and 123 characters, too long for a record.
        writeHostFile('C', "SRC/" + deep + "/EDGE0119", "one too many");
        writeHostFile('C', "SRC/" + deep + "/LONGPATH.TXT", "far too deep");
        writeHostFile('C', "SRC/" + deep + "/D0000012/INSIDE.TXT", "in a folder of 119 characters");
        for (const OddFile& f : files)
            ASSERT_EQ(dos::setFileAttr(dosPath("SRC/" + f.host), f.attrib), 0u) << f.host;
        std::filesystem::create_symlink("plain.txt", host('C', "SRC/link.txt"));
        std::filesystem::create_symlink("nowhere", host('C', "SRC/dangling"));
        ASSERT_EQ(mkfifo(host('C', "SRC/pipe").c_str(), 0644), 0);
    }

    // The DOS path of a host file below C:\, through the names the DOS layer shows.
    std::string dosPath(const std::string& relative)
    {
        std::string path = "C:";
        std::filesystem::path at = host('C');
        for (const auto& part : std::filesystem::path(relative)) {
            dos::FindData found;
            std::string name;
            for (unsigned rc = dos::findFirst(path + "\\*.*", 0x17, &found); rc == 0; rc = dos::findNext(&found)) {
                dos::ResolvedPath r;
                if (dos::resolvePath(path + "\\" + found.name, r) == 0 && r.exists && r.entry.hostName == part.string())
                    name = found.name;
            }
            path += "\\" + name;
        }
        return path;
    }

    // Grows GROWS.DAT and cuts SHRINKS.DAT once their copies have begun.
    Watch changeDuringBackup()
    {
        return [this](OperationStatus& st) {
            if (st.event != 3 || st.subtype != 13 || st.bytesDone == 0)
                return;
            const std::string name = st.text.getName();
            if (name == "C:\\SRC\\GROWS.DAT" && !grown_) {
                std::ofstream(host('C', "SRC/GROWS.DAT"), std::ios::binary | std::ios::app) << std::string(3000, 'g');
                grown_ = true;
            } else if (name == "C:\\SRC\\SHRINKS.DAT" && !shrunk_) {
                std::filesystem::resize_file(host('C', "SRC/SHRINKS.DAT"), 10);
                shrunk_ = true;
            }
        };
    }

    Drive verifyAgainst(CatalogFile& catalog, uint16_t mode, const std::string& destination, VerifyOperation** kept)
    {
        DriveList list(&catalog);
        for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
            d->setTagState(1);
        BackupOperation backup(static_cast<uint16_t>(0));
        kept_.push_back(std::make_unique<VerifyOperation>(backup));
        VerifyOperation& verify = static_cast<VerifyOperation&>(*kept_.back());
        *kept = &verify;
        verify.setSelectionMode(0);
        verify.setDestinationMode(mode);
        verify.setDestinationPath(destination);
        DiskDevice device(&catalog);
        return drive(verify, &list, &device, &catalog);
    }

    std::map<std::string, std::string> originals_;
    bool grown_ = false;
    bool shrunk_ = false;
};

TEST_F(OddTreeTest, BackUpRestoreElsewhereAndInPlaceAndVerify)
{
    makeOddTree();
    const std::set<std::string> hostBefore = hostNames(host('C', "SRC"));
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    Drive backedUp;
    uint32_t completed = 0;
    std::vector<CountPair> counters;
    backUp(catalog, &backedUp, &completed, changeDuringBackup(), "", "F:\\BACKUP.LOG", &counters);
    ASSERT_EQ(backedUp.fatal, 0);
    ASSERT_TRUE(grown_ && shrunk_);

    // Each failure with its own code; links and FIFOs are no busy files, and a path too
    // long for the status text is shown by its tail.
    const std::string tooDeep = "C:\\SRC\\" + std::string(kDeep) + "\\";
    std::string deepDos = tooDeep;
    std::replace(deepDos.begin(), deepDos.end(), '/', '\\');
    auto tail = [](const std::string& path) { return "..." + path.substr(path.size() - 115); };
    const std::map<std::string, EngineErrorCode> expectedFailures = {
        {"C:\\SRC\\LINK.TXT", eNotRegularFile},
        {"C:\\SRC\\DANGLING", eNotRegularFile},
        {"C:\\SRC\\PIPE", eNotRegularFile},
        {tail(deepDos + "EDGE0119"), eNameTooLong},
        {tail(deepDos + "LONGPATH.TXT"), eNameTooLong},
    };
    EXPECT_EQ(backedUp.failedFiles, expectedFailures);
    const std::map<std::string, int> once = {{tail(deepDos + "D0000012"), 1}};
    EXPECT_EQ(backedUp.failedDirectoryCalls, once);
    EXPECT_EQ(counters[Operation::eBusy].get(nullptr), 0u);
    // The changed files fail too, once their data is on the medium.
    EXPECT_EQ(counters[Operation::eFailed].get(nullptr), expectedFailures.size() + 2);
    EXPECT_EQ(completed, originals_.size() - 2);

    // Every file once in the catalog, none twice, none for the paths too long.
    std::map<std::string, CatalogEntry> recorded;
    for (const CatalogEntry& e : catalogFiles(host('F', catalog.getFileNamePart())))
        EXPECT_TRUE(recorded.emplace(e.name, e).second) << e.name << " recorded twice";
    EXPECT_EQ(recorded.count("EDGE0119") + recorded.count("LONGPATH.TXT"), 0u);
    EXPECT_EQ(recorded.count("EDGE118"), 1u);
    EXPECT_EQ(recorded.at("GROWS.DAT").status, kFileStatusSizeDiffers);
    const CatalogEntry shrunk = recorded.at("SHRINKS.DAT");
    EXPECT_EQ(shrunk.status, kFileStatusCopyFailed);
    ASSERT_GT(shrunk.bytesWritten, 0u);
    ASSERT_LT(shrunk.bytesWritten, 100000u);
    // The log names the failed file and has no line of its own for its end.
    const std::string log = readDosFile("F:\\BACKUP.LOG");
    const size_t line = log.find("] LONGPATH.TXT ");
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.substr(line, log.find('\n', line) - line).find("[402]") == std::string::npos, false) << log;
    // The year counted from 1900, the status right behind the time.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\] EDGE118 +118 1[0-9]{6}[0-9]{2}:[0-9]{2}:[0-9]{2} \[0\])"))) << log;
    EXPECT_EQ(log.find("\n ["), std::string::npos) << log;

    // What the medium holds of the changed files: the announced length of the grown one,
    // the bytes copied of the cut one.
    std::map<std::string, std::string> expected = originals_;
    expected["SRC/SHRINKS.DAT"] = originals_["SRC/SHRINKS.DAT"].substr(0, shrunk.bytesWritten);
    // Elsewhere, and verified there. The changed files are restored as the medium holds
    // them and reported by their status.
    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    CatalogFile stored(catalog.getName().c_str());
    auto expectChangedReported = [&](Operation& op, const Drive& seen, const char* what) {
        EXPECT_EQ(seen.fatal, 0) << what;
        EXPECT_TRUE(seen.failedFiles.empty()) << what;
        EXPECT_EQ(op.getCounter(Operation::eFailed).get(nullptr), 2u) << what;
        EXPECT_EQ(op.getCounter(Operation::eCompleted).get(nullptr), originals_.size() - 2) << what;
    };
    {
        RestoreOperation* restore = nullptr;
        const Drive seen = restoreTo(stored, "D:\\OUT", 1, 3, &completed, nullptr, 2, &restore);
        expectChangedReported(*restore, seen, "restore elsewhere");
    }
    EXPECT_TRUE(readDosFile("D:\\OUT\\SRC\\GROWS.DAT") == expected["SRC/GROWS.DAT"]);
    EXPECT_TRUE(readDosFile("D:\\OUT\\SRC\\SHRINKS.DAT") == expected["SRC/SHRINKS.DAT"]);
    {
        VerifyOperation* verify = nullptr;
        const Drive seen = verifyAgainst(stored, 2, "D:\\OUT", &verify);
        expectChangedReported(*verify, seen, "verify elsewhere");
    }

    // In place over changed originals: each file replaced under its own host name, the
    // case twins both kept, a missing one back under a new file's name.
    writeHostFile('C', "SRC/My Notes.txt", "changed since");
    writeHostFile('C', "SRC/plain.txt", "twin changed");
    writeHostFile('C', "SRC/Deep Folder With Spaces/another level/Leaf File Name.txt", "");
    std::filesystem::remove(host('C', "SRC/empty.dat"));
    {
        RestoreOperation* restore = nullptr;
        const Drive seen = restoreTo(stored, "", 1, 3, &completed, nullptr, 0, &restore);
        expectChangedReported(*restore, seen, "restore in place");
    }
    std::set<std::string> hostAfter = hostBefore;
    hostAfter.erase("empty.dat");
    hostAfter.insert("EMPTY.DAT");
    EXPECT_EQ(hostNames(host('C', "SRC")), hostAfter);
    expected.erase("SRC/empty.dat");
    for (const auto& [relative, content] : expected) {
        std::ifstream in(host('C', relative), std::ios::binary);
        EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == content)
            << relative;
    }
    EXPECT_EQ(std::filesystem::file_size(host('C', "SRC/EMPTY.DAT")), 0u);
    // Both copies with the recorded stamps and attributes: the one made elsewhere and the
    // originals put back.
    const std::string deepest = "\\" + deepDos.substr(7);
    expectSameTree("C:\\SRC", "D:\\OUT\\SRC",
                   {"\\LINK.TXT", "\\DANGLING", "\\PIPE", deepest + "EDGE0119", deepest + "LONGPATH.TXT",
                    deepest + "D0000012", deepest + "D0000012\\INSIDE.TXT"});
    {
        VerifyOperation* verify = nullptr;
        const Drive seen = verifyAgainst(stored, 0, "", &verify);
        expectChangedReported(*verify, seen, "verify in place");
    }
    // A destination that fills inside a file larger than the copy's buffer (GROWS.DAT): the restore
    // stops with 261 and leaves nothing partial, neither the copy nor the file.
    dos::drives().byLetter('D')->freeBytes = 30000;
    {
        const Drive full = restoreTo(stored, "D:\\FULL", 1, 3, &completed);
        EXPECT_EQ(full.fatal, eDosDiskFull);
    }
    EXPECT_EQ(readDosFile("D:\\FULL\\SRC\\GROWS.DAT"), "<missing>");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host('D', "FULL")))
        EXPECT_NE(entry.path().extension(), ".$RS") << entry.path();
}

}  // namespace
