/*
 * Runs the disk backup device against emulated DOS drives: C holds the source files, E:\SETS the
 * set files, F the catalogs and D the restored trees. A typical test writes patterned files,
 * drives a backup through a device, an operation and a catalog that share one status block, then
 * restores from the catalog and compares bytes. Others step single files by hand, rebuild a
 * catalog from set files, or cut and patch the stored bytes. Free space on E decides where most
 * volumes end, so the helpers reset it between volumes. Order matters: the operation gets its
 * catalog and the device its operation before a set is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "backup/engine/byte_fields.h"
#include "backup/engine/catalog_directory.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/operations.h"
#include "backup/engine/set_records.h"
#include "device_driver.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "selection_fixture.h"
#include "support/virtual_clock.h"

namespace {

using engine_test::BackupRun;
using engine_test::RestoreRun;
using engine_test::BackupDrivesFixture;
using engine_test::readDosFile;
using engine_test::TestOperation;

// Serves both as the capacity handed to the fixture and as the free space put back on E for each
// further volume, so a finished set file must stay smaller than this.
constexpr uint64_t kDiskSpace = 400000;

// Holds the fields of a DOS directory entry that expectSameTree compares. Date and time stay in
// the packed words DOS returns, so equality means equal at DOS resolution.
struct DosEntry {
    uint8_t attrib;
    uint16_t date;
    uint16_t time;
    uint32_t size;
};

// Every entry below a DOS folder, by its path relative to the folder.
void listTree(const std::string& folder, const std::string& relative, std::map<std::string, DosEntry>* out)
{
    // The search mask 0x17 adds read-only, hidden, system and folder entries to the plain files;
    // without it the attribute checks would miss the files that makeSourceTree hides.
    dos::FindData found;
    for (unsigned rc = dos::findFirst(folder + relative + "\\*.*", 0x17, &found); rc == 0;
         rc = dos::findNext(&found)) {
        const std::string name = found.name;
        // Skipping the two self-references keeps the recursion finite, since following "." would
        // list the same folder forever.
        if (name == "." || name == "..")
            continue;
        (*out)[relative + "\\" + name] = {found.attrib, found.date, found.time, found.size};
    }
    // Subfolders are gathered before any recursion because the recursion inserts into the same
    // map. The test on the next backslash keeps direct children: with relative "\A", the path
    // "\A\B" passes, while "\A\B\C" has a backslash at index 4 and is left to the deeper call.
    std::vector<std::string> subfolders;
    for (const auto& [path, entry] : *out)
        if ((entry.attrib & 0x10) != 0 && path.rfind(relative + "\\", 0) == 0 &&
            path.find('\\', relative.size() + 1) == std::string::npos)
            subfolders.push_back(path);
    for (const std::string& sub : subfolders)
        listTree(folder, sub, out);
}

// Reads through the host file system instead of the DOS layer, so the stored bytes are seen
// without the code under test. A file that cannot be opened gives an empty string.
std::string hostBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes content that can be recomputed at any offset: a byte depends on its index and the seed,
// not on the size, so a shorter pattern is a prefix of a longer one with the same seed.
std::string pattern(size_t size, char seed)
{
    std::string text(size, '\0');
    // The i / 251 term keeps pieces apart. 4096 * 7 is a multiple of 256, so without it all
    // 4096-byte pieces would be identical and a swapped piece would go unnoticed; with it, byte
    // 4096 is seed + 16 where byte 0 is seed.
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(seed + i * 7 + i / 251);
    return text;
}

// Adds to the drives fixture the steps these tests share: building and comparing trees, running a
// backup, opening a set by hand, and reading catalog records straight from their bytes. Helpers
// that use ASSERT return early on failure, but the calling test carries on.
class DiskDeviceTest : public BackupDrivesFixture {
protected:
    DiskDeviceTest() : BackupDrivesFixture(kDiskSpace) {}

    // A few hundred files in nested folders: long names, read-only and hidden files,
    // sizes from empty to several pieces, dates years apart.
    int makeSourceTree()
    {
        // A fixed seed makes the tree the same on each run, so a failure can be repeated.
        uint32_t seed = 12345;
        // The comma expression advances the seed first and then returns 24 of its bits; the shift
        // drops the low bits, which have short cycles in a generator of this kind.
        auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        int files = 0;
        const auto base = std::filesystem::file_time_type::clock::now();
        for (int top = 0; top < 6; ++top)
            for (int mid = 0; mid < 4; ++mid)
                for (int leaf = 0; leaf < 3; ++leaf) {
                    // Leaf 0 puts its files directly in the middle folder and leaves 1 and 2 go
                    // one level deeper, so folders with both files and subfolders occur. The loops
                    // give 6 * 4 * 3 * 4 = 288 files.
                    std::string folder = "SRC/TOP" + std::to_string(top) + "/Middle folder " + std::to_string(mid);
                    if (leaf > 0)
                        folder += "/LEAF" + std::to_string(leaf);
                    for (int f = 0; f < 4; ++f, ++files) {
                        const bool longName = files % 3 == 0;
                        const std::string name = longName ? "A rather long file name " + std::to_string(files) + ".text"
                                                          : "F" + std::to_string(files) + ".DAT";
                        // The checks run in order: files 0, 11 and 22 are empty, file 13 is
                        // exactly three pieces of 4096 bytes, and file 143, a multiple of both, is
                        // empty. The rest are below 9000 bytes and mostly end inside a piece.
                        const uint32_t size = files % 11 == 0 ? 0 : files % 13 == 0 ? 4096 * 3 : next() % 9000;
                        std::string content(size, '\0');
                        for (char& c : content)
                            c = static_cast<char>(next());
                        writeHostFile('C', folder + "/" + name, content);
                        // The date is set after the content because writing the file would stamp
                        // it anew. File n is dated n days before base.
                        std::filesystem::last_write_time(host('C', folder + "/" + name),
                                                         base - std::chrono::hours(24 * (files % 700)));
                    }
                }
        // Attributes through DOS, as a user would set them.
        std::map<std::string, DosEntry> entries;
        listTree("C:", "", &entries);
        // Counts files only, in the map's path order, so the same files get the same attributes
        // each time.
        int n = 0;
        for (const auto& [path, entry] : entries) {
            if (entry.attrib & 0x10)
                continue;
            // The first match wins: n = 35 becomes read-only with the archive bit (0x21), although
            // 5 divides it too, and n = 85 becomes hidden (0x02), not bare (0x00).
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

    // Equal entry counts together with finding each source path in the copy prove that the copy
    // has nothing extra. The expected file count guards against two trees that agree because both
    // lost files.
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
            // Folders are compared by attributes and size alone; their dates are not part of the
            // check, and they have no content to read.
            if (entry.attrib & 0x10)
                continue;
            EXPECT_EQ(entry.date, it->second.date) << path;
            EXPECT_EQ(entry.time, it->second.time) << path;
            EXPECT_EQ(readDosFile(source + path), readDosFile(copy + path)) << path;
            ++files;
        }
        EXPECT_EQ(files, expectedFiles);
    }

    // Resets only the count of free bytes. The set files already on E stay there, which is why
    // setFile can find all volumes of a set afterwards.
    void freshDisk()
    {
        dos::drives().byLetter('E')->freeBytes = kDiskSpace;
    }

    BackupRun backUp(DiskDevice& device, CatalogFile& catalog, TestOperation& op)
    {
        // Drive numbers count from A as 0, so 2 is C. Tagging the drive selects all of it for the
        // backup.
        DriveList list;
        list.findDrive(2)->setTagState(1);
        return engine_test::backUpDrives(list, device, op, catalog, [this] { freshDisk(); });
    }

    // Opens a set on E:\SETS and writes its start, for tests that drive single files.
    void startSet(DiskDevice& device, CatalogFile& catalog, TestOperation& op)
    {
        // The operation needs its catalog and the device its operation before openSet, and the set
        // header goes into the catalog ahead of any record that setStart or later steps may add.
        op.setCatalogFile(&catalog);
        device.setOperation(&op);
        CatalogSetHeader header;
        ASSERT_EQ(catalog.writeHeader(header), 0);
        ASSERT_EQ(device.openSet(2, 0), 0);
        ASSERT_EQ(device.setStart(), 0);
    }
    // Looks up a file of C's root by its exact name and gives null when it is absent. The node
    // comes from the list's own tree, so the list has to outlive its use.
    FileNode* rootFile(DriveList& list, const char* name)
    {
        DriveEntry* c = list.findDrive(2);
        EXPECT_EQ(c->loadRoot(true, 0), 0);
        for (FileNode* f = c->getRoot()->firstFile(); f != nullptr; f = c->getRoot()->nextFile())
            if (f->getName() == name)
                return f;
        return nullptr;
    }
    // The catalog's file records, by name, read from its bytes.
    std::map<std::string, CatalogEntryRecord> catalogFiles(CatalogFile& catalog) const
    {
        // Keyed by bare name, so files of the same name in different folders would replace one
        // another; the tests that use this number their files to keep names unique.
        std::map<std::string, CatalogEntryRecord> out;
        const std::string bytes = readDosFile(catalog.getName());
        // The bound asks for a whole unit, so a cut tail ends the walk instead of being read past
        // its end.
        for (size_t at = CatalogFile::kRecordsOffset; at + kCatalogUnit <= bytes.size();) {
            const auto* unit = reinterpret_cast<const uint8_t*>(bytes.data() + at);
            if (unit[0] == kCatalogFileType)
                out[CatalogEntryRecord(unit).getName()] = CatalogEntryRecord(unit);
            // Drive and trailer records take two units and the others one. Stepping a single unit
            // over them would read the second half as a record of its own.
            at += unit[0] == kCatalogDriveType || unit[0] == kCatalogTrailerType ? 2 * kCatalogUnit : kCatalogUnit;
        }
        return out;
    }

    // Forty files in three folders of C:\R (each with `below` in its path) backed up to set
    // files of 128 KiB: two volume changes at least.
    void backUpFortyFiles(const std::string& below, CatalogFile& catalog)
    {
        // Sizes run from 3000 to 11999: i = 10 gives 9110 % 9000 = 110, so 3110 bytes. Together
        // they come to 290580 bytes, more than two volumes of 131072 can hold, which forces the
        // two changes asserted below.
        for (int i = 0; i < 40; ++i)
            writeHostFile('C', "R/SUB" + std::to_string(i % 3) + "/" + below + "F" + std::to_string(i) + ".DAT",
                          pattern(3000 + static_cast<size_t>(i) * 911 % 9000, static_cast<char>(i)));
        // Limits the first volume; the callback passed to backUpDrives sets the same limit again
        // for later ones.
        dos::drives().byLetter('E')->freeBytes = 131072;
        DriveList list;
        list.findDrive(2)->setTagState(1);
        TestOperation backup(kOperationBackup);
        DiskDevice sets("E:\\SETS");
        const BackupRun full = engine_test::backUpDrives(
            list, sets, backup, catalog, [] { dos::drives().byLetter('E')->freeBytes = 131072; });
        ASSERT_EQ(full.result, 0);
        ASSERT_GE(full.volumeChanges, 2);
    }

    // Find Backup over a set file (its host path), the way its dialog runs the rebuild:
    // every request for a further volume answered. The run's fatal code and the catalogs made.
    struct FoundSet {
        // Stays 0 unless a run step reports event 9, in which case it takes the error code of that
        // step.
        EngineErrorCode fatal = 0;
        // Number of run steps taken. Reaching 5000 means the loop was stopped by its cap and not
        // by the operation ending.
        int calls = 0;
        // One map of file records for each catalog found in the folder, at the same index as its
        // file name in names.
        std::vector<std::map<std::string, CatalogEntryRecord>> catalogs;
        std::vector<std::string> names;
    };
    FoundSet findBackup(const std::string& setHost, const std::string& folder)
    {
        FoundSet found;
        // The folder has to be new, so that the catalogs listed at the end can only come from this
        // run.
        EXPECT_EQ(dos::mkdir(folder), 0);
        CatalogDirectory into(folder.c_str());
        // The device is pointed at the set file itself, not at a catalog; only the name is taken
        // from the host path, since the DOS folder is known.
        DiskDevice device(("E:\\SETS\\" + std::filesystem::path(setHost).filename().string()).c_str());
        device.exchangeMediaInfo(std::make_unique<MediaInfo>());
        RebuildOperation op(&into, 0);
        op.status.stepBudget = 32768;
        // A run value of 4 ends the loop. The cap turns a rebuild that never ends into a failed
        // check instead of a hanging test.
        while (found.calls < 5000 && op.status.run != 4) {
            ++found.calls;
            op.run(nullptr, &device, nullptr);
            if (op.status.event == 9)
                found.fatal = op.status.errorCode;
            // Event 8 is the request for a further volume. Setting run to 5 answers it, and the
            // next call to run carries on from there.
            if (op.status.event == 8)
                op.status.run = 5;
        }
        // A second directory object is opened on the folder, so the result is read from the
        // catalogs on disk and not from what the operation's own object remembers.
        CatalogDirectory made(folder.c_str());
        for (CatalogFile* c = made.first(true); c != nullptr; c = made.next()) {
            found.catalogs.push_back(catalogFiles(*c));
            found.names.push_back(c->getName());
        }
        return found;
    }

    // Finds a volume by its three-digit extension: 1 gives ".001" and 12 gives ".012", which holds
    // for volumes 1 to 99. It returns an empty string when there is no such file, and the tests
    // use that to check that a volume does not exist. E:\SETS must exist, or the iterator throws.
    std::string setFile(int volume) const
    {
        for (const auto& entry : std::filesystem::directory_iterator(host('E', "SETS")))
            if (entry.path().extension() == "." + std::string(volume < 10 ? "00" : "0") + std::to_string(volume))
                return entry.path().string();
        return std::string();
    }
};

// The full round trip: back up a mixed tree over several volumes, check which volume carries the
// closing header, restore and compare, then verify against a copy with two damaged files.
TEST_F(DiskDeviceTest, TreeBackedUpOverSeveralVolumesRestoresByteForByte)
{
    const int files = makeSourceTree();
    ASSERT_GE(files, 250);
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    ASSERT_EQ(rc, 0);
    DiskDevice device("E:\\SETS");
    TestOperation backup(kOperationBackup);
    // With a budget the copy returns after a limited number of bytes, so files longer than one
    // step are also resumed in the middle.
    backup.status.stepBudget = 32768;
    const BackupRun run = backUp(device, catalog, backup);
    ASSERT_EQ(run.result, 0) << run.files.size() << " files, " << run.volumeChanges << " changes";
    EXPECT_GE(run.volumeChanges, 2);
    ASSERT_EQ(static_cast<int>(run.files.size()), files);
    for (const auto& f : run.files)
        EXPECT_EQ(f.status, 0) << f.path;
    EXPECT_NE(setFile(3), "");
    // With n changes there are n + 1 volumes. Each must have ended before using up the space of
    // the disk.
    for (int v = 1; v <= run.volumeChanges + 1; ++v)
        EXPECT_LT(std::filesystem::file_size(setFile(v)), kDiskSpace);

    // The last volume is a finished set; the full ones before it are not.
    CatalogFile stored(catalog.getName().c_str());
    DiskDevice reader(&stored);
    TestOperation probe(kOperationRestore);
    probe.setCatalogFile(&stored);
    reader.setOperation(&probe);
    // The volume number has to be in the status before reopenVolume, which goes by it to pick the
    // set file. The same device then goes back to volume 1.
    probe.status.volume = static_cast<uint32_t>(run.volumeChanges + 1);
    ASSERT_EQ(reader.reopenVolume(), 0) << reader.getPath();
    ASSERT_EQ(reader.openSet(0, 0), 0);
    // The argument 1 asks for the closing header, which the last volume has; the same call on
    // volume 1 must answer eNoClosingHeader.
    EXPECT_EQ(reader.readVolumeHeader(1), 0);
    probe.status.volume = 1;
    ASSERT_EQ(reader.reopenVolume(), 0);
    ASSERT_EQ(reader.openSet(0, 0), 0);
    EXPECT_EQ(reader.readVolumeHeader(1), eNoClosingHeader);
    reader.closeSet(0, 0);

    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    TestOperation restore(kOperationRestore);
    // The drive letter is replaced by this path and the folders are kept, so C:\SRC comes back as
    // D:\OUT\SRC.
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

    // Verify: one restored file grown by a byte, one with a byte changed; only those two fail.
    std::map<std::string, DosEntry> restored;
    listTree("D:\\OUT\\SRC", "", &restored);
    // Folders and read-only files are left out by the mask 0x11, because these files are about to
    // be opened for writing. More than 100 bytes ensures that offset 50 lies inside the file.
    std::vector<std::string> damaged;
    for (const auto& [path, entry] : restored)
        if ((entry.attrib & 0x11) == 0 && entry.size > 100 && damaged.size() < 2)
            damaged.push_back(path);
    ASSERT_EQ(damaged.size(), 2u);
    const int grow = dos::sopen("D:\\OUT\\SRC" + damaged[0], dos::oWrOnly | dos::oAppend | dos::oBinary, dos::shDenyNO);
    ASSERT_EQ(dos::write(grow, "!", 1), 1);
    dos::close(grow);
    const int change = dos::sopen("D:\\OUT\\SRC" + damaged[1], dos::oRdWr | dos::oBinary, dos::shDenyNO);
    char byte = 0;
    ASSERT_EQ(dos::lseek(change, 50, 0), 50);
    ASSERT_EQ(dos::read(change, &byte, 1), 1);
    // An XOR with a nonzero value always changes the byte, whatever it was. The seek is repeated
    // because the read moved the position on by one.
    byte = static_cast<char>(byte ^ 0x5A);
    ASSERT_EQ(dos::lseek(change, 50, 0), 50);
    ASSERT_EQ(dos::write(change, &byte, 1), 1);
    dos::close(change);
    TestOperation verify(kOperationVerify);
    verify.destinationPath = "D:\\OUT\\";
    DiskDevice verifier(&stored);
    const RestoreRun checked = engine_test::readBackSet(stored, verifier, verify);
    ASSERT_EQ(checked.result, 0);
    // A mismatch must not end the verify: all files are still visited, and the two damaged ones
    // are told apart by their paths on the source drive.
    EXPECT_EQ(static_cast<int>(checked.files.size()), files);
    for (const auto& f : checked.files) {
        const bool bad = f.path == "C:\\SRC" + damaged[0] || f.path == "C:\\SRC" + damaged[1];
        EXPECT_EQ(f.result, bad ? eCompareFailure : 0) << f.path;
    }
}

// Checks what the device says about drives of different kinds, and that a missing set and a
// missing medium give different errors.
TEST_F(DiskDeviceTest, ReadinessWriteProtectionAndMissingSets)
{
    mount('A', dos::DriveKind::removable);
    dos::MountOptions readOnly;
    readOnly.readOnly = true;
    mount('B', dos::DriveKind::removable, "", readOnly);
    mount('G', dos::DriveKind::cdrom);
    mount('H', dos::DriveKind::network);
    struct Case {
        const char* path;
        int writeProtected;
    };
    // The CD-ROM drive is expected to count as write protected although it was mounted without the
    // read-only option; the network drive is not.
    const Case cases[] = {{"A:\\", 0}, {"B:\\", 1}, {"C:\\", 0}, {"G:\\", 1}, {"H:\\", 0}};
    for (const Case& c : cases) {
        DiskDevice device(c.path);
        EXPECT_EQ(device.isWriteProtected(), c.writeProtected) << c.path;
        EXPECT_EQ(device.checkReady(), 0) << c.path;
    }
    std::map<std::string, DosEntry> left;
    listTree("A:", "", &left);
    EXPECT_TRUE(left.empty());   // the probe file is gone again

    // The drive is there but the set file is not, which reads as a blank medium. The empty drive
    // below gives eNoMediaPresent for the same call.
    DiskDevice nothing("C:\\NOSET.001");
    MediaInfo media;
    EXPECT_EQ(nothing.readMediaHeader(&media), eBlankMedium);
    // Passing false takes the medium out. Drive A passed checkReady above, so the errors that
    // follow come from the missing medium alone.
    dos::drives().changeMedium('A', false, "");
    DiskDevice empty("A:\\");
    EXPECT_EQ(empty.checkReady(), eDosDriveNotReady);
    EXPECT_EQ(empty.readMediaHeader(&media), eNoMediaPresent);
    EXPECT_EQ(empty.isAvailable(), 0);
    TestOperation op(kOperationBackup);
    empty.setOperation(&op);
    EXPECT_EQ(empty.openSet(2, 0), eNoMediaPresent);
    // The label is built from the path, so it can be had without a medium in the drive.
    std::string label;
    empty.getLabel(&label);
    EXPECT_EQ(label, "DOS: A:\\");
}

// The catalog of a set made again from its set files alone, volume by volume; the
// set restores from it.
TEST_F(DiskDeviceTest, CatalogRebuiltFromTheSetFilesRestoresTheSet)
{
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    backUpFortyFiles("", catalog);

    CatalogFile rebuilt("F:\\", &rc);
    ASSERT_EQ(rc, 0);
    CatalogSetHeader header;
    ASSERT_EQ(rebuilt.writeHeader(header), 0);
    TestOperation rebuild(kOperationRebuild);
    rebuild.setCatalogFile(&rebuilt);
    // The device is built on the original catalog, while the operation carries the new one. The
    // records made by rebuildCatalog are then looked for in the new one.
    DiskDevice reader(&catalog);
    reader.setOperation(&rebuild);
    // The start of the set has to be read before the identity and the set record can be taken from
    // the device. The block made from them goes into the new catalog ahead of all file records.
    ASSERT_EQ(reader.openSet(0, 0), 0);
    ASSERT_EQ(reader.readVolumeHeader(0), 0);
    HeaderBlock block;
    DeviceIdentity identity;
    ASSERT_EQ(reader.getIdentity(&identity), 0);
    block.setIdentity(identity);
    SetInfoRecord record;
    reader.fillSetRecord(&record);
    block.setSetRecord(record);
    ASSERT_EQ(rebuilt.writeHeaderBlock(block), 0);
    int records = 0;
    // Each call does one step. eNextVolumeToRead is no failure: the result of openNextVolume takes
    // its place and must itself be 0. Volume changes are therefore counted in records too.
    for (rc = reader.rebuildCatalog(); rc != eSetEnded; rc = reader.rebuildCatalog()) {
        if (rc == eNextVolumeToRead)
            rc = reader.openNextVolume();
        ASSERT_EQ(rc, 0) << "after " << records << " records";
        ++records;
    }
    reader.closeSet(0, 0);
    // The catalog is closed before its bytes are read back through its file name.
    rebuilt.close();
    uint32_t bytes = 0;
    EXPECT_EQ(rebuild.getCounter(Operation::eCompleted).get(&bytes), 40u);
    EXPECT_EQ(catalogFiles(rebuilt).size(), 40u);
    for (const auto& [name, entry] : catalogFiles(catalog)) {
        // The record is copied because the map it comes from is a temporary. A name missing from
        // the rebuilt catalog would give a default record here and fail the comparisons.
        const CatalogEntryRecord again = catalogFiles(rebuilt)[name];
        EXPECT_EQ(again.getSize(), entry.getSize()) << name;
        EXPECT_EQ(again.getMediumPosition(), entry.getMediumPosition()) << name;
        EXPECT_EQ(again.getVolumeNumber(), entry.getVolumeNumber()) << name;
        EXPECT_EQ(again.getStatus(), 0) << name;
    }

    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    TestOperation restore(kOperationRestore);
    restore.destinationPath = "D:\\OUT\\";
    DiskDevice restorer(&rebuilt);
    const RestoreRun back = engine_test::readBackSet(rebuilt, restorer, restore);
    ASSERT_EQ(back.result, 0);
    EXPECT_EQ(back.files.size(), 40u);
    for (const auto& f : back.files)
        EXPECT_EQ(f.result, 0) << f.path;
    expectSameTree("C:\\R", "D:\\OUT\\R", 40);
}

// Find Backup on the second set file alone: the rest of the file continued from the first is
// passed, and every file behind it is catalogued in its folder at the backup's levels and
// restores.
TEST_F(DiskDeviceTest, CatalogRebuiltFromALaterSetFilePlacesEveryFileInItsFolder)
{
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    backUpFortyFiles("DEEP/", catalog);

    // Only the second volume is named. findBackup answers the requests for further volumes, so
    // files on volume 3 and later are expected as well.
    const FoundSet found = findBackup(setFile(2), "F:\\LATER");
    EXPECT_EQ(found.fatal, 0);
    ASSERT_EQ(found.catalogs.size(), 1u);
    std::map<std::string, CatalogEntryRecord> behind;
    // Collects the intact files recorded on volume 2 or later. Those recorded on the first volume
    // cannot be expected, as that set file was never read.
    for (const auto& [name, entry] : catalogFiles(catalog))
        if (entry.getVolumeNumber() >= 2 && entry.getStatus() == 0)
            behind[name] = entry;
    // Keeps the loops below from passing on an empty or nearly empty selection.
    ASSERT_GT(behind.size(), 5u);
    for (const auto& [name, entry] : behind) {
        ASSERT_EQ(found.catalogs.front().count(name), 1u) << name;
        const CatalogEntryRecord& again = found.catalogs.front().at(name);
        EXPECT_EQ(again.getMediumPosition(), entry.getMediumPosition()) << name;
        EXPECT_EQ(again.getVolumeNumber(), entry.getVolumeNumber()) << name;
    }
    // The folders sit at the backup's levels, the root at 0.
    auto levels = [](const std::string& name) {
        std::map<std::string, int> out;
        const std::string bytes = readDosFile(name);
        // The same walk as in catalogFiles, but over directory records. The three DEEP folders
        // share one key, which does no harm because they lie at the same level.
        for (size_t at = CatalogFile::kRecordsOffset; at + kCatalogUnit <= bytes.size();) {
            const auto* unit = reinterpret_cast<const uint8_t*>(bytes.data() + at);
            if (unit[0] == kCatalogDirectoryType)
                out[CatalogEntryRecord(unit).getName()] = CatalogEntryRecord(unit).getDepth();
            at += unit[0] == kCatalogDriveType || unit[0] == kCatalogTrailerType ? 2 * kCatalogUnit : kCatalogUnit;
        }
        return out;
    };
    const std::map<std::string, int> rebuiltLevels = levels(found.names.front());
    const std::map<std::string, int> backupLevels = levels(catalog.getName());
    // A folder name that the backup does not have makes at() throw, so an invented folder fails
    // the test as surely as a wrong level.
    for (const auto& [name, depth] : rebuiltLevels)
        EXPECT_EQ(depth, backupLevels.at(name)) << name;
    // Counted from the root at 0: R is 1, SUB0 to SUB2 are 2 and DEEP is 3.
    EXPECT_EQ(rebuiltLevels.at("DEEP"), 3);

    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    CatalogFile rebuilt(found.names.front().c_str());
    TestOperation restore(kOperationRestore);
    restore.destinationPath = "D:\\OUT\\";
    DiskDevice restorer(&rebuilt);
    const RestoreRun back = engine_test::readBackSet(rebuilt, restorer, restore);
    ASSERT_EQ(back.result, 0);
    size_t restored = 0;
    // The restored path is the source path without its first two characters, so
    // C:\R\SUB0\DEEP\F3.DAT is looked for under D:\OUT\R. Counting the matches shows that none of
    // the expected files was left out of the run.
    for (const auto& f : back.files) {
        const std::string name = f.path.substr(f.path.rfind('\\') + 1);
        if (behind.count(name) == 0)
            continue;
        ++restored;
        EXPECT_EQ(f.result, 0) << f.path;
        EXPECT_EQ(readDosFile("D:\\OUT" + f.path.substr(2)), readDosFile(f.path)) << f.path;
    }
    EXPECT_EQ(restored, behind.size());
}

// Steps one file over a volume boundary by hand and reads the second set file's bytes to check how
// a continued file is stored.
TEST_F(DiskDeviceTest, SetFileNamesAndTheRollOverAt5120BytesFree)
{
    writeHostFile('C', "BIG.DAT", pattern(70000, 'b'));
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    TestOperation op(kOperationBackup);

    // 5119 bytes free: no new set.
    dos::drives().byLetter('E')->freeBytes = 5119;
    DiskDevice full("E:\\SETS");
    full.setOperation(&op);
    EXPECT_EQ(full.openSet(2, 0), eDosDiskFull);

    // DOS reports free space in whole clusters of 32 KiB here: two of them hold the
    // set's start and 15 pieces, and the fifteenth leaves 3008 bytes free.
    dos::drives().byLetter('E')->freeBytes = 65536;
    DiskDevice device("E:\\SETS");
    startSet(device, catalog, op);
    // After the eight characters of the folder come eight for the name, of which the first six are
    // checked, and then the extension at index 16.
    const std::string first = device.getPath();
    EXPECT_EQ(first.substr(0, 8), "E:\\SETS\\");
    EXPECT_EQ(first.substr(8, 6), "960315");
    EXPECT_EQ(first.substr(16), ".001");
    DriveList list;
    FileNode* big = rootFile(list, "BIG.DAT");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(device.fileStart(big), 0);
    // After 14 pieces 7104 bytes would be free, after 15 only 3008, and the limit of 5120 lies
    // between. Of the 65536 bytes, 61440 are file data and 1088 were written ahead of them.
    EXPECT_EQ(device.copyFileToMedium(), eMediumFull);
    EXPECT_EQ(device.getBytesMoved(), 15u * 4096);   // every byte counted was written
    EXPECT_EQ(dos::drives().byLetter('E')->freeBytes, 3008u);
    // A change of volume takes two calls: 1 closes the full volume and 0 opens the next. The free
    // space has to be renewed in between, or the new set file would meet the same full disk.
    EXPECT_EQ(device.nextVolume(1), 0);
    freshDisk();
    EXPECT_EQ(device.nextVolume(0), 0);
    EXPECT_EQ(device.getPath(), first.substr(0, first.size() - 3) + "002");
    // The copy is resumed without another fileStart; the device keeps its place in the file across
    // the change and moves the 8560 bytes that are left.
    EXPECT_EQ(device.copyFileToMedium(), eFileDataComplete);
    EXPECT_EQ(device.fileEnd(), 0);
    EXPECT_EQ(device.getFileStatus(), 0);
    EXPECT_EQ(device.nextVolume(1), 0);   // the second volume is closed, its data written
    // The second volume starts with the continued file, by its full path, and the bytes
    // still to come.
    const std::string second = hostBytes(setFile(2));
    // 70000 - 15 * 4096 = 8560 bytes remain, and they begin directly at the records offset, with
    // no file record of their own before them.
    ASSERT_GE(second.size(), DiskDevice::kRecordsOffset + 70000 - 15 * 4096);
    const auto* bytes = reinterpret_cast<const uint8_t*>(second.data());
    EXPECT_EQ(getWordAt(bytes, DiskDevice::kVolumeStartOffset), kDiskVolumeStart);
    EXPECT_EQ(textAt(bytes, DiskDevice::kVolumeStartOffset + 4, 13), "C:\\BIG.DAT");
    EXPECT_EQ(getDwordAt(bytes, DiskDevice::kVolumeStartOffset + DiskSetRecord::kRemainingOffset), 70000u - 15 * 4096);
    EXPECT_EQ(second.substr(DiskDevice::kRecordsOffset, 70000 - 15 * 4096), pattern(70000, 'b').substr(15 * 4096, 70000 - 15 * 4096));
    EXPECT_EQ(getWordAt(bytes, DiskDevice::kSetHeaderOffset), CatalogSetHeader::kType);
    EXPECT_EQ(getWordAt(bytes, DiskDevice::kSetHeaderOffset + 312), 2);

    // The third volume takes the volume number as its extension.
    EXPECT_EQ(device.nextVolume(0), 0);
    EXPECT_EQ(device.getPath(), first.substr(0, first.size() - 3) + "003");
    device.closeSet(2, 0);
}

// Shows that the budget is checked between whole pieces and that reaching it exactly is not enough
// to stop.
TEST_F(DiskDeviceTest, StepBudgetMovesWholePiecesUntilItIsExceeded)
{
    writeHostFile('C', "STEPS.DAT", pattern(100000, 's'));
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    TestOperation op(kOperationBackup);
    DiskDevice device("E:\\SETS");
    startSet(device, catalog, op);
    DriveList list;
    ASSERT_EQ(device.fileStart(rootFile(list, "STEPS.DAT")), 0);
    op.status.stepBudget = 32768;
    std::vector<uint32_t> moved;
    EngineErrorCode step = 0;
    uint32_t before = 0;
    do {
        step = device.copyFileToMedium();
        // bytesDone is a running total, so the previous value is subtracted to get what one step
        // moved.
        moved.push_back(op.status.bytesDone - before);
        before = op.status.bytesDone;
    } while (step == 0);
    EXPECT_EQ(step, eFileDataComplete);
    // Eight pieces make exactly 32768, which does not exceed the budget, so a ninth is moved:
    // 36864 bytes. Two such steps leave 100000 - 73728 = 26272 for the last.
    EXPECT_EQ(moved, (std::vector<uint32_t>{36864, 36864, 26272}));
    device.fileEnd();
    device.closeSet(2, 0);
}

// A file that shrinks while it is copied keeps its announced length on the medium,
// gets an end record with what was copied and is a failed copy, never a full disk.
// What was read ahead before the file shrank is what was copied.
TEST_F(DiskDeviceTest, ShrinkingGrowingAndBusyFilesAreReportedNotTakenAsGood)
{
    constexpr uint32_t kReadAhead = DataFile::kBufferSize;
    // The length goes 10000 bytes past one read buffer, so when the file shrinks the first buffer
    // is already in memory and the rest can no longer be read.
    constexpr uint32_t kLength = kReadAhead + 10000;
    const std::string original = pattern(kLength, 'k');
    writeHostFile('C', "SHRINK.DAT", original);
    writeHostFile('C', "GROW.DAT", pattern(5000, 'g'));
    writeHostFile('C', "BUSY.DAT", pattern(3000, 'u'));
    writeHostFile('C', "AFTER.DAT", pattern(2000, 'a'));
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    TestOperation op(kOperationBackup);
    DiskDevice device("E:\\SETS");
    startSet(device, catalog, op);
    DriveList list;
    DriveEntry* c = list.findDrive(2);
    // Drive and directory are started before the first file, so that the files have a place to
    // belong to when the set is restored.
    ASSERT_EQ(device.driveStart(c), 0);
    ASSERT_EQ(c->loadRoot(true, 0), 0);
    ASSERT_EQ(device.directoryStart(c->getRoot()), 0);

    // The small budget makes the first call return early, with the buffer filled but the copy
    // unfinished. That is the moment at which the file has to shrink.
    op.status.stepBudget = 4096;
    ASSERT_EQ(device.fileStart(rootFile(list, "SHRINK.DAT")), 0);
    EXPECT_EQ(device.copyFileToMedium(), 0);
    std::filesystem::resize_file(host('C', "SHRINK.DAT"), 5000);
    // The loop is capped, so a copy that keeps returning 0 after the file has shrunk fails the
    // test instead of hanging it.
    EngineErrorCode step = eEngineOk;
    for (int calls = 0; step == eEngineOk && calls < 100; ++calls)
        step = device.copyFileToMedium();
    EXPECT_EQ(step, eFileDataComplete);
    EXPECT_EQ(device.getFileStatus(), kFileStatusCopyFailed);
    EXPECT_EQ(op.status.errorCode, eIncorrectByteCount);
    // The two counters part here: the byte count has what was really read, while the bytes moved
    // include the filling up to the announced length.
    EXPECT_EQ(device.getByteCount(), kReadAhead);
    EXPECT_EQ(device.getBytesMoved(), kLength);
    device.fileEnd();
    // The code is cleared by hand after each bad file, so the next check cannot pass on the error
    // left by the file before.
    op.status.errorCode = 0;

    // With a budget of 0 the whole file is copied in a single call.
    op.status.stepBudget = 0;
    ASSERT_EQ(device.fileStart(rootFile(list, "GROW.DAT")), 0);
    EXPECT_EQ(device.copyFileToMedium(), eFileDataComplete);
    // The file grows after its data are complete but before fileEnd, so it is fileEnd that has to
    // notice the difference in size.
    std::ofstream(host('C', "GROW.DAT"), std::ios::app) << "more";
    device.fileEnd();
    EXPECT_EQ(device.getFileStatus(), kFileStatusSizeDiffers);
    EXPECT_EQ(op.status.errorCode, eIncorrectByteCount);
    op.status.errorCode = 0;

    // The handle denies others both reading and writing, which makes the device's own open fail.
    // fileStart still returns 0 and reports the trouble through the file status, so the backup can
    // go on.
    const int holder = dos::sopen("C:\\BUSY.DAT", dos::oRdWr | dos::oBinary, dos::shDenyRW);
    ASSERT_GE(holder, 0);
    const uint32_t before = device.getPosition();
    ASSERT_EQ(device.fileStart(rootFile(list, "BUSY.DAT")), 0);
    EXPECT_EQ(device.getFileStatus(), kFileStatusNotOpened);
    EXPECT_EQ(op.status.errorCode, eFileBusy);
    EXPECT_EQ(device.getPosition(), before);   // nothing on the medium
    // fileEnd is called for the unopened file too; the catalog is expected to have a record for
    // it, with size 0.
    device.fileEnd();
    dos::close(holder);
    op.status.errorCode = 0;

    ASSERT_EQ(device.fileStart(rootFile(list, "AFTER.DAT")), 0);
    EXPECT_EQ(device.copyFileToMedium(), eFileDataComplete);
    device.fileEnd();
    // The set is ended and finished before it is closed, and the catalog gets its trailer last.
    // The restore below depends on both being complete.
    ASSERT_EQ(device.setEnd(), 0);
    ASSERT_EQ(device.finish(), 0);
    ASSERT_EQ(device.closeSet(2, 0), 0);
    ASSERT_EQ(catalog.writeTrailer(1, op.getCounters()), 0);
    catalog.close();

    std::map<std::string, CatalogEntryRecord> records = catalogFiles(catalog);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records["SHRINK.DAT"].getStatus(), kFileStatusCopyFailed);
    EXPECT_EQ(records["SHRINK.DAT"].getBytesWritten(), kReadAhead);
    EXPECT_EQ(records["SHRINK.DAT"].getSize(), kLength);
    EXPECT_EQ(records["GROW.DAT"].getStatus(), kFileStatusSizeDiffers);
    EXPECT_EQ(records["BUSY.DAT"].getStatus(), kFileStatusNotOpened);
    EXPECT_EQ(records["BUSY.DAT"].getSize(), 0u);
    EXPECT_EQ(records["AFTER.DAT"].getStatus(), 0);

    // On the medium: the shrunk file's record, its announced bytes and the end record.
    const std::string set = hostBytes(setFile(1));
    const auto* bytes = reinterpret_cast<const uint8_t*>(set.data());
    const uint32_t at = records["SHRINK.DAT"].getMediumPosition();
    EXPECT_EQ(getWordAt(bytes, at), kDiskFile);
    EXPECT_EQ(set.substr(at + DiskSetRecord::kSize, kReadAhead), original.substr(0, kReadAhead));
    // The end record lies behind the announced length, not behind the bytes that were really
    // copied. A reader can thus skip the file by the size in its record.
    const uint32_t end = at + DiskSetRecord::kSize + kLength;
    EXPECT_EQ(getWordAt(bytes, end), kDiskFileEnd);
    EXPECT_EQ(getDwordAt(bytes, end + DiskSetRecord::kFileSizeOffset), kReadAhead);
    EXPECT_EQ(getWordAt(bytes, end + DiskSetRecord::kSize), kDiskFile);   // GROW.DAT follows

    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    TestOperation restore(kOperationRestore);
    restore.destinationPath = "D:\\OUT\\";
    DiskDevice restorer(&catalog);
    const RestoreRun back = engine_test::readBackSet(catalog, restorer, restore);
    ASSERT_EQ(back.result, 0);
    // The restored file is cut back to the real bytes: the filling on the medium does not reach
    // the destination.
    EXPECT_EQ(readDosFile("D:\\OUT\\SHRINK.DAT"), original.substr(0, kReadAhead));
    EXPECT_EQ(readDosFile("D:\\OUT\\AFTER.DAT"), pattern(2000, 'a'));
    EXPECT_EQ(readDosFile("D:\\OUT\\BUSY.DAT"), "<missing>");
}

// A volume that fills inside a piece carries the rest of that piece to the next one.
TEST_F(DiskDeviceTest, PieceSplitAcrossVolumesRestoresWhole)
{
    writeHostFile('C', "SPLIT.DAT", pattern(30000, 'p'));
    writeHostFile('C', "NEXT.DAT", pattern(9000, 'n'));
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    TestOperation op(kOperationBackup);
    DiskDevice device("E:\\SETS");
    // The room for 6000 bytes of data is no multiple of 4096: the second piece breaks after 1904
    // bytes and its other 2192 go to the next volume. Both files are longer than 6000 bytes, so
    // this happens whichever comes first.
    device.setVolumeCap(DiskDevice::kRecordsOffset + 2 * DiskSetRecord::kSize + 6000);
    DriveList list;
    list.findDrive(2)->setTagState(1);
    // The callback does nothing because the cap ends the volumes here; 39000 bytes of data come
    // nowhere near filling E.
    const BackupRun run = engine_test::backUpDrives(list, device, op, catalog, [] {});
    ASSERT_EQ(run.result, 0);
    EXPECT_GE(run.volumeChanges, 5);
    for (const auto& f : run.files)
        EXPECT_EQ(f.status, 0) << f.path;
    EXPECT_EQ(std::filesystem::file_size(setFile(1)), DiskDevice::kRecordsOffset + 2 * DiskSetRecord::kSize + 6000);

    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    TestOperation restore(kOperationRestore);
    restore.destinationPath = "D:\\OUT\\";
    DiskDevice restorer(&catalog);
    const RestoreRun back = engine_test::readBackSet(catalog, restorer, restore);
    ASSERT_EQ(back.result, 0);
    for (const auto& f : back.files)
        EXPECT_EQ(f.result, 0) << f.path;
    EXPECT_EQ(readDosFile("D:\\OUT\\SPLIT.DAT"), pattern(30000, 'p'));
    EXPECT_EQ(readDosFile("D:\\OUT\\NEXT.DAT"), pattern(9000, 'n'));
}

// The longest path that fits is accepted, and one level more is refused without a byte reaching
// the medium.
TEST_F(DiskDeviceTest, DirectoryPathLongerThanItsFieldIsRefused)
{
    // Thirteen names of eight letters: each level adds nine characters with its backslash, so
    // "C:\" grows to 111 at the twelfth level and 120 at the thirteenth.
    std::string relative;
    for (int level = 0; level < 13; ++level)
        relative += (level ? "/" : "") + std::string("ABCDEFGH");
    makeHostDir('C', relative);
    EngineErrorCode rc = 0;
    CatalogFile catalog("F:\\", &rc);
    TestOperation op(kOperationBackup);
    DiskDevice device("E:\\SETS");
    startSet(device, catalog, op);
    DriveList list;
    DriveEntry* c = list.findDrive(2);
    ASSERT_EQ(c->loadRoot(false, 0), 0);
    DirectoryNode* directory = c->getRoot();
    for (int level = 0; level < 13; ++level) {
        ASSERT_EQ(directory->loadChildren(false), 0);
        directory = directory->getFirstChild();
        ASSERT_NE(directory, nullptr);
        // The twelfth directory, counted from 0, is still accepted, which pins the limit from
        // below.
        if (level == 11) {
            EXPECT_EQ(device.directoryStart(directory), 0);   // "C:\...\" of 111 characters
        }
    }
    const uint32_t before = device.getPosition();
    EXPECT_EQ(device.directoryStart(directory), eNameTooLong);
    EXPECT_EQ(device.getPosition(), before);
    device.closeSet(2, 0);
}

// Backs up 90 small files into one set file and keeps the original bytes of set and catalog. Each
// test writes a damaged version over one of the two, then opens it afresh by name, so nothing held
// in memory can hide the damage.
class DamagedSetTest : public DiskDeviceTest {
protected:
    static constexpr int kFiles = 90;   // a catalog of more than 4 KiB

    void SetUp() override
    {
        // The base has to run first, since it sets up the drives that the files are written to.
        DiskDeviceTest::SetUp();
        // Files 0 to 44 go to ONE and 45 to 89 to TWO, with 20 to 169 bytes each; file 5 has 20 +
        // 185 % 150 = 55. The tests work out a file's folder from its number in the same way.
        for (int i = 0; i < kFiles; ++i)
            writeHostFile('C', std::string(i < kFiles / 2 ? "ONE/" : "TWO/") + "F" + std::to_string(i) + ".DAT",
                          pattern(20 + static_cast<size_t>(i) * 37 % 150, static_cast<char>('a' + i % 26)));
        EngineErrorCode rc = 0;
        catalog_ = std::make_unique<CatalogFile>("F:\\", &rc);
        TestOperation op(kOperationBackup);
        DiskDevice device("E:\\SETS");
        ASSERT_EQ(backUp(device, *catalog_, op).result, 0);
        catalogHost_ = host('F', catalog_->getFileNamePart());
        setHost_ = setFile(1);
        setBytes_ = hostBytes(setHost_);
        catalogBytes_ = hostBytes(catalogHost_);
        // One volume only, so damaging that single file is enough to affect the whole set.
        ASSERT_EQ(setFile(2), "");
        // Ensures that the test cutting the catalog gets a cut at 4096 as well as the one at 0.
        ASSERT_GT(catalogBytes_.size(), 4096u);
    }
    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The folder must not exist yet, so callers use a new one for each case. The catalog is opened
    // again by name to pick up whatever bytes are on disk now.
    RestoreRun restoreInto(const std::string& folder)
    {
        EXPECT_EQ(dos::mkdir(folder), 0);
        CatalogFile catalog(catalog_->getName().c_str());
        TestOperation restore(kOperationRestore);
        restore.destinationPath = folder + "\\";
        DiskDevice device(&catalog);
        return engine_test::readBackSet(catalog, device, restore);
    }

    // Made by the backup in SetUp; the tests use it mainly for its name and for the records of the
    // undamaged set.
    std::unique_ptr<CatalogFile> catalog_;
    std::string catalogHost_;
    std::string setHost_;
    std::string setBytes_;
    std::string catalogBytes_;
};

TEST_F(DamagedSetTest, SetFileCutAtEvery4KiBIsRefusedAndTheRestRestored)
{
    const std::map<std::string, CatalogEntryRecord> records = catalogFiles(*catalog_);
    ASSERT_EQ(records.size(), static_cast<size_t>(kFiles));
    // The first cut, at 0, leaves an empty set file. The last one leaves out at most 4096 bytes.
    for (size_t cut = 0; cut < setBytes_.size(); cut += 4096) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        writeBytes(setHost_, setBytes_.substr(0, cut));
        {
            // The inner block ends the probe's device and catalog before the restore opens the
            // same files.
            CatalogFile catalog(catalog_->getName().c_str());
            TestOperation probe(kOperationRestore);
            DiskDevice device(&catalog);
            device.setOperation(&probe);
            probe.setCatalogFile(&catalog);
            // Opening succeeds even for an empty set file; it is reading the closing header that
            // shows the set to be unfinished.
            ASSERT_EQ(device.openSet(0, 0), 0);
            EXPECT_NE(device.readVolumeHeader(1), 0);   // never taken for a finished set
            device.closeSet(0, 0);
        }
        const std::string folder = "D:\\T" + std::to_string(cut / 4096);
        const RestoreRun run = restoreInto(folder);
        // Without the complete start of the set nothing can be restored, so the run as a whole
        // fails. From there on the outcome is judged file by file.
        if (cut < DiskDevice::kRecordsOffset) {
            EXPECT_NE(run.result, 0);
        } else {
            std::map<std::string, EngineErrorCode> results;
            for (const auto& f : run.files)
                results[f.path] = f.result;
            for (const auto& [name, record] : records) {
                // A file survives when its record and all its data end at or before the cut; a
                // file ending exactly on the cut still counts as whole.
                const bool whole = record.getMediumPosition() + DiskSetRecord::kSize + record.getSize() <= cut;
                // stoi stops at the dot, so "F50.DAT" gives 50, and 50 is not below 45, which
                // means TWO.
                const std::string dir = std::stoi(name.substr(1)) < kFiles / 2 ? "ONE" : "TWO";
                const std::string restored = readDosFile(folder + "\\" + dir + "\\" + name);
                const auto result = results.find("C:\\" + dir + "\\" + name);
                if (whole) {
                    EXPECT_TRUE(restored == readDosFile("C:\\" + dir + "\\" + name)) << name;
                    ASSERT_NE(result, results.end()) << name;
                    EXPECT_EQ(result->second, 0) << name;
                } else {
                    EXPECT_EQ(restored, "<missing>") << name;   // no partial file left behind
                    // A lost file may be missing from the results altogether, but if it is listed
                    // it must carry an error.
                    if (result != results.end()) {
                        EXPECT_NE(result->second, 0) << name;
                    }
                }
            }
        }
        // Neither the probe nor the restore may write to the damaged set or to its catalog.
        EXPECT_EQ(hostBytes(setHost_), setBytes_.substr(0, cut));
        EXPECT_EQ(hostBytes(catalogHost_), catalogBytes_);
    }
    // With the original bytes back the same restore succeeds, so the failures above were due to
    // the cuts.
    writeBytes(setHost_, setBytes_);
    const RestoreRun whole = restoreInto("D:\\ALL");
    EXPECT_EQ(whole.result, 0);
    EXPECT_EQ(whole.files.size(), static_cast<size_t>(kFiles));
}

// A file record's size that would carry the read position past the set file, or wrap it
// back onto the record itself: the rebuild ends, with the files before it catalogued.
TEST_F(DamagedSetTest, FindBackupEndsOnAFileRecordWhoseDataRunPastTheSetFile)
{
    const std::map<std::string, CatalogEntryRecord> records = catalogFiles(*catalog_);
    const CatalogEntryRecord& damaged = records.at("F50.DAT");
    // Position of the size field in the set file itself. The assertion on its present value shows
    // that the offset is right before anything is patched.
    const size_t sizeField = damaged.getMediumPosition() + DiskSetRecord::kFileSizeOffset;
    ASSERT_EQ(getDwordAt(reinterpret_cast<const uint8_t*>(setBytes_.data()), sizeField), damaged.getSize());
    // The first size is 144 below 2 to the 32nd, so adding it in 32 bits steps back by 144. The
    // second is negative when taken as signed. The third, the length of the set file, is a
    // plausible number that still ends past the file from any position in it.
    for (const uint32_t size : {0xFFFFFFFFu - 143, 0x80000000u, static_cast<uint32_t>(setBytes_.size())}) {
        SCOPED_TRACE(size);
        std::string patched = setBytes_;
        putDwordAt(reinterpret_cast<uint8_t*>(patched.data()), sizeField, size);
        writeBytes(setHost_, patched);
        const FoundSet found = findBackup(setHost_, "F:\\R" + std::to_string(size % 1000));
        // Fewer than 5000 calls means that the rebuild ended by itself and did not read the same
        // record over and over.
        EXPECT_LT(found.calls, 5000);
        EXPECT_EQ(found.fatal, eDataEndedEarly);
        ASSERT_EQ(found.catalogs.size(), 1u);
        std::map<std::string, uint32_t> before;
        for (const auto& [name, entry] : records)
            if (entry.getMediumPosition() < damaged.getMediumPosition())
                before[name] = entry.getMediumPosition();
        std::map<std::string, uint32_t> catalogued;
        for (const auto& [name, entry] : found.catalogs.front())
            catalogued[name] = entry.getMediumPosition();
        // Comparing whole maps also shows that the damaged file itself and those behind it were
        // not catalogued.
        EXPECT_EQ(catalogued, before);
    }
}

// A cut catalog has to be refused as a whole: no drive entries, no files restored, and both stored
// files left as they were.
TEST_F(DamagedSetTest, CatalogCutAtEvery4KiBIsRefused)
{
    for (size_t cut = 0; cut < catalogBytes_.size(); cut += 4096) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        writeBytes(catalogHost_, catalogBytes_.substr(0, cut));
        CatalogFile catalog(catalog_->getName().c_str());
        DriveList list(&catalog);
        EXPECT_NE(list.getCatalogResult(), 0);
        EXPECT_EQ(list.entries(), 0u);
        const RestoreRun run = restoreInto("D:\\T" + std::to_string(cut / 4096));
        EXPECT_NE(run.result, 0);
        EXPECT_TRUE(run.files.empty());
        EXPECT_EQ(hostBytes(catalogHost_), catalogBytes_.substr(0, cut));
        EXPECT_EQ(hostBytes(setHost_), setBytes_);
    }
}

// Names planted in a catalog that would reach outside the destination are refused,
// and nothing is written outside it.
TEST_F(DamagedSetTest, UnsafeNamesFromTheCatalogAreRefused)
{
    std::string patched = catalogBytes_;
    int directories = 0;
    for (size_t at = CatalogFile::kRecordsOffset; at + kCatalogUnit <= patched.size();) {
        auto* unit = reinterpret_cast<uint8_t*>(patched.data() + at);
        // The record is changed on its own and copied back into the buffer, as setName does not
        // reach the bytes in patched.
        CatalogEntryRecord record(unit);
        if (unit[0] == kCatalogDirectoryType && record.getName() == "TWO") {
            ++directories;
            record.setName("..");
            std::memcpy(unit, record.bytes(), kCatalogUnit);
        } else if (unit[0] == kCatalogFileType && record.getName() == "F7.DAT") {
            record.setName("..\\F7.DAT");
            std::memcpy(unit, record.bytes(), kCatalogUnit);
        }
        at += unit[0] == kCatalogDriveType || unit[0] == kCatalogTrailerType ? 2 * kCatalogUnit : kCatalogUnit;
    }
    // Makes sure that the folder was really found and renamed; otherwise the count of refusals
    // below would mean nothing.
    ASSERT_EQ(directories, 1);
    writeBytes(catalogHost_, patched);
    const RestoreRun run = restoreInto("D:\\OUT");
    ASSERT_EQ(run.result, 0);
    int refused = 0;
    for (const auto& f : run.files)
        refused += f.result == eUnsafeName ? 1 : 0;
    EXPECT_EQ(refused, 2);   // the directory ".." with all it holds, and "..\F7.DAT"
    // A neighbour of the refused file still comes back, so one bad name does not end the restore.
    EXPECT_EQ(readDosFile("D:\\OUT\\ONE\\F8.DAT"), readDosFile("C:\\ONE\\F8.DAT"));
    EXPECT_EQ(readDosFile("D:\\OUT\\ONE\\F7.DAT"), "<missing>");
    // This is where "..\F7.DAT" would lead from D:\OUT\ONE.
    EXPECT_EQ(readDosFile("D:\\OUT\\F7.DAT"), "<missing>");
    std::map<std::string, DosEntry> top;
    // Lists all of D, and each path has to begin with "\OUT", which catches files written to any
    // other place on the drive.
    listTree("D:", "", &top);
    for (const auto& [path, entry] : top)
        EXPECT_EQ(path.rfind("\\OUT", 0), 0u) << path;
}

TEST(SafeNames, NamesFromAMediumThatWouldLeaveTheDestination)
{
    struct Case {
        const char* name;
        bool safe;
    };
    // Separators, a drive colon, the empty name and the two special dot names are refused. Three
    // dots are accepted, as only "." and ".." are taken as special.
    const Case cases[] = {{"FILE.TXT", true}, {"A", true},      {"..", false},    {".", false},
                          {"", false},        {"..\\X", false}, {"A\\B", false}, {"C:X", false},
                          {"\\ROOT", false}, {"A/B", false},    {"...", true}};
    for (const Case& c : cases)
        EXPECT_EQ(isSafeNameComponent(c.name), c.safe) << c.name;
}

// Stripping the backslash from "C:\" would leave "C:", which DOS takes as the current directory of
// that drive and not as its root. Adding one must not double a backslash that is already there.
TEST(TrailingBackslash, RootKeepsItsOwn)
{
    EXPECT_EQ(removeTrailingBackslash("C:\\"), "C:\\");
    EXPECT_EQ(removeTrailingBackslash("C:\\DATA\\"), "C:\\DATA");
    EXPECT_EQ(removeTrailingBackslash("C:\\DATA"), "C:\\DATA");
    EXPECT_EQ(addTrailingBackslash("C:\\DATA"), "C:\\DATA\\");
    EXPECT_EQ(addTrailingBackslash("C:\\"), "C:\\");
}

}  // namespace
