// A tree backed up to the simulated tape drive across two cartridges, driven the way the
// progress dialog drives the engine, then restored, verified and catalogued again from the
// cartridges alone; once on cartridges with parity frames and once without.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/operations.h"
#include "backup/engine/tape_device.h"
#include "platform/dos/dos_files.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/host_adapter.h"
#include "platform/scsibus/tape_target.h"
#include "selection_fixture.h"
#include "support/sim_pc.h"

namespace {

using engine_test::BackupDrivesFixture;
using engine_test::expectSameTree;
using engine_test::readDosFile;

constexpr char kTapePc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = first.tap
)";

// The first cartridge takes about two thirds of the tree.
constexpr uint64_t kFirstCartridge = 320 * 1024;
constexpr uint64_t kSecondCartridge = 1024 * 1024;
constexpr char kMarker[] = "UNIQUE-MARKER-IN-THE-DATA";

// The catalog's records as far as a medium can tell them: type, name, depth, size, position,
// bytes written, volume, set volume and status; dates and attributes of directories are not on a tape.
uint32_t firstVolume(CatalogFile& catalog)
{
    CatalogSetHeader header;
    HeaderBlock block;
    EXPECT_EQ(catalog.readHeader(&header, &block), 0);
    return block.getSetRecord().getVolumeNumber();
}

std::vector<std::string> catalogRecords(const std::string& path)
{
    const std::string all = readDosFile(path);
    auto dword = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(all[at])) | static_cast<uint8_t>(all[at + 1]) << 8 |
               static_cast<uint8_t>(all[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(all[at + 3])) << 24;
    };
    std::vector<std::string> out;
    for (size_t at = 800; at + 80 < all.size(); at += 40) {
        const uint8_t type = static_cast<uint8_t>(all[at]);
        std::string line = std::to_string(type) + " ";
        if (type == 5) {
            line += all.substr(at + 17, 2) + " position " + std::to_string(dword(at + 72)) + " volume " +
                    std::to_string(dword(at + 62));
            at += 40;
        } else {
            line += std::string(all.c_str() + at + 1) + " depth " + std::to_string(all[at + 15]) + " size " +
                    std::to_string(dword(at + 20)) + " position " + std::to_string(dword(at + 24)) + " bytes " +
                    std::to_string(dword(at + 28)) + " volume " + std::to_string(dword(at + 32)) + " set volume " +
                    std::to_string(dword(at + 36) & 0xFFFF) + " status " +
                    std::to_string(dword(at + 38) & 0xFFFF);
        }
        out.push_back(line);
    }
    return out;
}

// What the dialog saw while it drove one operation.
struct Seen {
    int calls = 0;
    std::vector<uint32_t> volumesAsked;   // event 8
    int blankCartridges = 0;              // event 6
    std::map<std::string, EngineErrorCode> failedFiles;
    EngineErrorCode fatal = 0;
};

class TapeRunFixture : public BackupDrivesFixture {
protected:
    TapeRunFixture() : BackupDrivesFixture(uint64_t{1} << 30) {}

    void SetUp() override
    {
        BackupDrivesFixture::SetUp();
        std::vector<test_support::Image> images{{"first.tap", kFirstCartridge, 0x13},
                                                {"second.tap", kSecondCartridge, 0x13},
                                                {"sets.tap", 3 * kSecondCartridge, 0x13}};
        for (int n = 1; n <= kSpareCartridges; ++n)
            images.push_back({"v" + std::to_string(n) + ".tap", kSecondCartridge, 0x13});
        pc_ = std::make_unique<test_support::SimPc>(kTapePc, images);
        writeHostFile('F', "TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"0\n");
        TapeDevice::setDriveTablePath("F:\\TAPEDRV.DAT");
        // The program's defaults: `bSyTOS_132` 1 passes a directory record's second block.
        TapeDevice::setSettings(0, 0, 1);
        ASSERT_EQ(TapeDevice::allocTransferBuffer(), 0);
        makeHostDir('F', "CAT");
        makeHostDir('F', "REBUILT");
        makeHostDir('F', "LATER");
        makeHostDir('F', "BYFILE");
    }
    void TearDown() override
    {
        TapeDevice::freeTransferBuffer();
        TapeDevice::setDriveTablePath("TAPEDRV.DAT");
        pc_.reset();
        BackupDrivesFixture::TearDown();
    }

    // Puts the cartridge of `volume` (1 or 2, 3 the large one; the spares in order once
    // `useSpares` is set) into the drive.
    void insert(uint32_t volume)
    {
        std::string error;
        auto* target = static_cast<scsibus::TapeTarget*>(scsibus::bus().adapter(0)->unit(2, 0));
        ASSERT_TRUE(target->changeCartridge(cartridge(volume), error)) << error;
    }
    std::string cartridge(uint32_t volume) const
    {
        if (useSpares_)
            return pc_->file("v" + std::to_string(volume) + ".tap");
        return pc_->file(volume == 1 ? "first.tap" : volume == 2 ? "second.tap" : "sets.tap");
    }

    int makeTree()
    {
        uint32_t seed = 41;
        auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        const auto base = std::filesystem::file_time_type::clock::now();
        int files = 0;
        auto add = [&](const std::string& name, std::string content) {
            writeHostFile('C', name, content);
            std::filesystem::last_write_time(host('C', name), base - std::chrono::hours(24 * files + files));
            dos::setFileAttr("C:\\" + name, files % 5 == 1 ? 0x21 : files % 7 == 3 ? 0x22 : 0x20);
            ++files;
        };
        for (int d = 0; d < 5; ++d) {
            const std::string folder = d == 0 ? "SRC" : "SRC/DIR" + std::to_string(d % 3) + (d > 2 ? "/SUB" + std::to_string(d) : "");
            for (int f = 0; f < 6; ++f) {
                const uint32_t size = f == 0 ? 0 : f == 1 ? 1024 * 3 : f == 2 ? 60000 + next() % 40000 : next() % 9000;
                std::string content(size, '\0');
                for (char& c : content)
                    c = static_cast<char>(next());
                add(folder + "/F" + std::to_string(files) + ".DAT", content);
            }
        }
        add("SRC/MARKED.TXT", std::string(3000, 'a') + kMarker + std::string(900, 'b'));
        return files;
    }

    // A blank first cartridge formatted for the set, with or without parity frames.
    void format(TapeDevice& device, uint16_t ecc)
    {
        device.exchangeMediaInfo(std::make_unique<MediaInfo>());
        MediaInfo& media = *device.getMediaInfo();
        media.setTapeName("WEEKLY");
        media.setSetName("TREE");
        media.setEccFlag(ecc);
        media.setVolumeNumber(1);
        media.setSetVolume(1);
        media.setTapeDateTime(0x206F, 0x5000);
        ASSERT_EQ(device.prepareNewSet(), 0);
    }

    // The progress dialog's loop: budget 32768; a blank cartridge for event 6, the cartridge
    // of the asked volume for event 8, its header read as the dialog's check does, each
    // answered with run word 5.
    // A `callLimit` below the run's length plays a program stopped in the middle.
    Seen drive(Operation& op, DriveList* list, BackupDevice* device, CatalogFile* catalog, int callLimit = 100000)
    {
        Seen seen;
        op.status.run = 0;
        op.status.event = 0;
        op.status.subtype = 10;
        op.status.stepBudget = 32768;
        while (seen.calls < callLimit) {
            ++seen.calls;
            op.run(list, device, catalog);
            if (op.status.event == -1 && (op.status.subtype == 12 || op.status.subtype == 13))
                seen.failedFiles[op.status.text.getName()] = op.status.errorCode;
            if (op.status.event == 9) {
                seen.fatal = op.status.errorCode;
                break;
            }
            if (op.status.run == 4)
                break;
            if (op.status.event == 6) {
                ++seen.blankCartridges;
                insert(device->getMediaInfo()->getVolumeNumber());
                op.status.run = 5;
            } else if (op.status.event == 8) {
                seen.volumesAsked.push_back(op.status.volume);
                insert(op.status.volume);
                // The dialog's check reads the inserted cartridge's header before answering.
                EXPECT_EQ(device->readMediaInfo(), 0);
                op.status.run = 5;
            } else if (op.status.event == 5) {
                op.status.run = 3;
            }
        }
        return seen;
    }

    // Backs the tree up to the two cartridges; the catalog's path.
    std::string backUp(uint16_t ecc, uint32_t* completed, bool append = false)
    {
        EngineErrorCode rc = 0;
        CatalogFile catalog("F:\\CAT\\", &rc);
        EXPECT_EQ(rc, 0);
        CatalogSetHeader header;
        EXPECT_EQ(catalog.writeHeader(header), 0);
        TapeDevice device(0, 2, 0, "SIM");
        if (append) {
            device.exchangeMediaInfo(std::make_unique<MediaInfo>());
            EXPECT_EQ(device.readMediaHeader(nullptr), 0);
        } else {
            if (blockSize_ != 0) {
                EXPECT_EQ(device.checkReady(), 0);
                EXPECT_EQ(device.getDrive()->tapeSetBlockSize(blockSize_), eScsiSuccess);
            }
            format(device, ecc);
        }
        DriveList list;
        list.findDrive(2)->setTagState(1);
        BackupOperation backup(static_cast<uint16_t>(0));
        const Seen seen = drive(backup, &list, &device, &catalog);
        EXPECT_EQ(seen.fatal, 0);
        EXPECT_TRUE(seen.failedFiles.empty());
        EXPECT_EQ(backup.status.event, 4);
        spanned_ = seen.blankCartridges;
        *completed = backup.getCounter(Operation::eCompleted).get(nullptr);
        return catalog.getName();
    }

    Seen restoreTo(CatalogFile& catalog, const std::string& destination, uint32_t* completed, uint32_t firstVolume = 1)
    {
        DriveList list(&catalog);
        for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
            d->setTagState(1);
        OperationSettings settings;
        settings.setKind(kOperationRestore);
        settings.setOverwriteMode(1);
        RestoreOperation restore(settings);
        restore.setDestinationMode(2);
        restore.setDestinationPath(destination);
        TapeDevice device(&catalog);
        insert(firstVolume);
        Seen seen = drive(restore, &list, &device, &catalog);
        *completed = restore.getCounter(Operation::eCompleted).get(nullptr);
        return seen;
    }

    Seen verify(CatalogFile& catalog, uint32_t* completed)
    {
        DriveList list(&catalog);
        for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
            d->setTagState(1);
        BackupOperation backup(static_cast<uint16_t>(0));
        VerifyOperation check(backup);
        check.setSelectionMode(0);
        TapeDevice device(&catalog);
        insert(1);
        Seen seen = drive(check, &list, &device, &catalog);
        *completed = check.getCounter(Operation::eCompleted).get(nullptr);
        return seen;
    }

    // Rebuilds the catalogs of the cartridges from `first` on into F:\REBUILT, the way the
    // rebuild dialog does: the drive's descriptor read from the cartridge first.
    Seen rebuild(uint32_t first, const char* into = "F:\\REBUILT", uint16_t selectionMode = 0)
    {
        insert(first);
        TapeDevice device(0, 2, 0, "SIM");
        device.exchangeMediaInfo(std::make_unique<MediaInfo>());
        EXPECT_EQ(device.readMediaHeader(nullptr), 0);
        CatalogDirectory folder(into);
        RebuildOperation op(&folder, selectionMode);
        return drive(op, nullptr, &device, nullptr);
    }

    // The large cartridge's two sets catalogued again into `folder`, newest first, with the
    // records of the backups' own catalogs.
    void expectRebuiltSets(const std::string& first, const std::string& second, uint16_t mode, const char* folder)
    {
        const Seen rebuilt = rebuild(3, folder, mode);
        EXPECT_EQ(rebuilt.fatal, 20);
        CatalogDirectory found(folder);
        CatalogFile* newest = found.first(true);
        ASSERT_NE(newest, nullptr);
        CatalogFile* oldest = found.next();
        ASSERT_NE(oldest, nullptr);
        EXPECT_EQ(found.next(), nullptr);
        EXPECT_EQ(catalogRecords(newest->getName()), catalogRecords(second));
        EXPECT_EQ(catalogRecords(oldest->getName()), catalogRecords(first));
        // The end of the recorded data leaves no catalog begun for a further set.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host('F', folder + 3)),
                                std::filesystem::directory_iterator()),
                  2);
    }

    // Changes bytes of the cartridge images at the marker: `count` bytes 512 apart, so that
    // two of them share a parity column.
    void damageMarker(int count)
    {
        for (uint32_t volume : {1u, 2u}) {
            std::fstream image(cartridge(volume), std::ios::in | std::ios::out | std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
            const size_t at = content.find(kMarker);
            if (at == std::string::npos)
                continue;
            for (int n = 0; n < count; ++n) {
                image.seekp(static_cast<std::streamoff>(at - 512 * n));
                image.put(static_cast<char>(content[at - 512 * n] ^ 0x5A));
            }
            return;
        }
        ADD_FAILURE() << "the marker is on no cartridge";
    }

    // Back to the cartridges as the backup left them (their ".good" copies).
    void restoreCartridges()
    {
        for (uint32_t volume : {1u, 2u})
            std::filesystem::copy_file(cartridge(volume) + ".good", cartridge(volume),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    static constexpr int kSpareCartridges = 6;
    std::unique_ptr<test_support::SimPc> pc_;
    int spanned_ = 0;   // blank cartridges the last backup asked for
    bool useSpares_ = false;
    uint32_t blockSize_ = 0;   // the drive's own unless set
};

class TapeRunTest : public TapeRunFixture, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(TapeRunTest, BackUpAcrossTwoCartridgesRestoreVerifyAndRebuild)
{
    const uint16_t ecc = GetParam();
    const int files = makeTree();
    uint32_t completed = 0;
    const std::string catalogName = backUp(ecc, &completed);
    EXPECT_EQ(completed, static_cast<uint32_t>(files));
    EXPECT_EQ(spanned_, 1);

    // Restored elsewhere from the catalog: the second cartridge is asked for once.
    CatalogFile stored(catalogName.c_str());
    ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
    const Seen restored = restoreTo(stored, "D:\\OUT", &completed);
    ASSERT_EQ(restored.fatal, 0);
    EXPECT_TRUE(restored.failedFiles.empty());
    EXPECT_EQ(restored.volumesAsked, (std::vector<uint32_t>{2}));
    EXPECT_EQ(completed, static_cast<uint32_t>(files));
    expectSameTree("C:\\SRC", "D:\\OUT\\SRC");

    // The good set verifies against the source.
    {
        const Seen checked = verify(stored, &completed);
        EXPECT_EQ(checked.fatal, 0);
        EXPECT_TRUE(checked.failedFiles.empty());
        EXPECT_EQ(completed, static_cast<uint32_t>(files));
    }

    // A changed byte of one file's data: reported for that file alone. Parity frames repair a
    // byte, so they get a second in the same column, which they cannot.
    for (uint32_t volume : {1u, 2u})
        std::filesystem::copy_file(cartridge(volume), cartridge(volume) + ".good");
    if (ecc != 0) {
        damageMarker(1);
        const Seen checked = verify(stored, &completed);
        EXPECT_EQ(checked.fatal, 0);
        EXPECT_TRUE(checked.failedFiles.empty());
        EXPECT_EQ(completed, static_cast<uint32_t>(files));
        restoreCartridges();
    }
    // Two equal errors in one column cancel in the plain sum: the weighted one refuses the
    // frame, and every file with bytes in it fails by the parity, not by the comparison.
    damageMarker(ecc != 0 ? 2 : 1);
    {
        const Seen checked = verify(stored, &completed);
        EXPECT_EQ(checked.fatal, 0);
        EXPECT_EQ(checked.failedFiles.count("C:\\SRC\\MARKED.TXT"), 1u);
        if (ecc == 0) {
            EXPECT_EQ(checked.failedFiles.size(), 1u);
        } else {
            for (const auto& [name, code] : checked.failedFiles)
                EXPECT_EQ(code, 5) << name;
        }
        EXPECT_EQ(completed, static_cast<uint32_t>(files - checked.failedFiles.size()));
    }

    // The catalog rebuilt from the cartridges alone: the same records, and a restore from it
    // gives the tree again. The move past the last set meets the end of the recorded data.
    restoreCartridges();
    for (uint16_t mode : {uint16_t{1}, uint16_t{0}}) {
        SCOPED_TRACE(mode);
        const char* folder = mode == 0 ? "F:\\REBUILT" : "F:\\BYFILE";
        const Seen rebuilt = rebuild(1, folder, mode);
        EXPECT_EQ(rebuilt.fatal, 20);
        EXPECT_EQ(rebuilt.volumesAsked, (std::vector<uint32_t>{2}));
        CatalogDirectory found(folder);
        CatalogFile* fresh = found.first(true);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(found.next(), nullptr);
        EXPECT_EQ(catalogRecords(fresh->getName()), catalogRecords(catalogName));
        // A restore from it asks for the set's first cartridge first.
        EXPECT_EQ(firstVolume(*fresh), firstVolume(stored));
    }
    CatalogDirectory found("F:\\REBUILT");
    CatalogFile* fresh = found.first(true);
    ASSERT_NE(fresh, nullptr);
    std::filesystem::remove_all(host('D', "OUT"));
    ASSERT_EQ(dos::mkdir("D:\\AGAIN"), 0);
    const Seen again = restoreTo(*fresh, "D:\\AGAIN", &completed);
    EXPECT_EQ(again.fatal, 0);
    EXPECT_TRUE(again.failedFiles.empty());
    EXPECT_EQ(completed, static_cast<uint32_t>(files));
    expectSameTree("C:\\SRC", "D:\\AGAIN\\SRC");

    // From the second cartridge alone: the split file's rest is placed under its own folders
    // and passed over by a restore, and everything behind it is catalogued and restored.
    const Seen later = rebuild(2, "F:\\LATER");
    EXPECT_EQ(later.fatal, 20);
    EXPECT_TRUE(later.volumesAsked.empty());
    CatalogDirectory laterFolder("F:\\LATER");
    CatalogFile* part = laterFolder.first(true);
    ASSERT_NE(part, nullptr);
    const std::vector<std::string> whole = catalogRecords(catalogName);
    const std::vector<std::string> rest = catalogRecords(part->getName());
    const auto firstOnTwo =
        std::find_if(whole.begin(), whole.end(), [](const std::string& r) { return r.find("volume 2") != std::string::npos; });
    ASSERT_NE(firstOnTwo, whole.end());
    ASSERT_GE(rest.size(), 2u);
    const auto continued = std::find_if(rest.begin(), rest.end(), [](const std::string& r) { return r.find("status 772") != std::string::npos; });
    ASSERT_NE(continued, rest.end());
    EXPECT_EQ(rest.front(), "5 C: position 0 volume 2");
    EXPECT_EQ(std::vector<std::string>(continued + 1, rest.end()), std::vector<std::string>(firstOnTwo, whole.end()));
    // The folders named before the split file are those of its path, at their depths.
    const std::string split = (firstOnTwo - 1)->substr(2, (firstOnTwo - 1)->find(' ', 2) - 2);
    EXPECT_EQ(continued->substr(0, 2 + split.size()), "7 " + split);
    for (auto r = rest.begin() + 1; r != continued; ++r)
        EXPECT_EQ(r->substr(0, 2), "6 ") << *r;
    ASSERT_EQ(dos::mkdir("D:\\PART"), 0);
    const Seen partly = restoreTo(*part, "D:\\PART", &completed, 2);
    EXPECT_EQ(partly.fatal, 0);
    EXPECT_TRUE(partly.failedFiles.empty());
    std::map<std::string, engine_test::TreeEntry> source;
    std::map<std::string, engine_test::TreeEntry> copy;
    engine_test::collectTree("C:\\SRC", "", &source);
    engine_test::collectTree("D:\\PART\\SRC", "", &copy);
    uint32_t files2 = 0;
    for (const auto& [path, entry] : copy) {
        if (entry.attrib & 0x10)
            continue;
        ++files2;
        EXPECT_TRUE(entry.bytes == source.at(path).bytes) << path;
        EXPECT_NE(path.substr(path.rfind('\\') + 1), split) << path;
    }
    EXPECT_EQ(files2, completed);
    EXPECT_EQ(completed, static_cast<uint32_t>(whole.end() - firstOnTwo - std::count_if(firstOnTwo, whole.end(), [](const std::string& r) { return r[0] != '7'; })));
}

TEST_P(TapeRunTest, TwoSetsOnOneCartridgeRebuiltSetBySetAndFileByFile)
{
    const uint16_t ecc = GetParam();
    makeTree();
    uint32_t completed = 0;
    // The large cartridge holds both sets whole.
    insert(3);
    const std::string first = backUp(ecc, &completed, false);
    test_support::setVirtualClock(1996, 3, 15, 11, 5);
    const std::string second = backUp(ecc, &completed, true);
    EXPECT_EQ(spanned_, 0);
    for (uint16_t mode : {uint16_t{0}, uint16_t{1}}) {
        SCOPED_TRACE(mode);
        expectRebuiltSets(first, second, mode, mode == 0 ? "F:\\REBUILT" : "F:\\BYFILE");
    }
}

// A backup stopped in the middle leaves frames behind the last set with no mark to close them.
// The next backup, in the same 2 seconds, takes their place: both complete sets restore and
// are rebuilt, and nothing of the stopped one is found.
TEST_P(TapeRunTest, AnAppendReplacesASetThatAStoppedBackupLeftOpen)
{
    const uint16_t ecc = GetParam();
    makeTree();
    insert(3);
    uint32_t completed = 0;
    const std::string first = backUp(ecc, &completed, false);
    const auto closed = std::filesystem::file_size(cartridge(3));
    test_support::setVirtualClock(1996, 3, 15, 11, 5);
    {
        EngineErrorCode rc = 0;
        CatalogFile catalog("F:\\CAT\\", &rc);
        CatalogSetHeader header;
        ASSERT_EQ(catalog.writeHeader(header), 0);
        TapeDevice device(0, 2, 0, "SIM");
        device.exchangeMediaInfo(std::make_unique<MediaInfo>());
        ASSERT_EQ(device.readMediaHeader(nullptr), 0);
        DriveList list;
        list.findDrive(2)->setTagState(1);
        BackupOperation stopped(static_cast<uint16_t>(0));
        drive(stopped, &list, &device, &catalog, 25);
        ASSERT_NE(stopped.status.run, 4);
        // The frames the drive still buffers reach the cartridge as the tape rewinds.
        ASSERT_EQ(device.rewind(0), 0);
    }
    ASSERT_GT(std::filesystem::file_size(cartridge(3)), closed + 32768);
    test_support::setVirtualClock(1996, 3, 15, 11, 5);
    const std::string second = backUp(ecc, &completed, true);
    {
        CatalogFile stored(second.c_str());
        ASSERT_EQ(dos::mkdir("D:\\OUT"), 0);
        const Seen restored = restoreTo(stored, "D:\\OUT", &completed, 3);
        EXPECT_EQ(restored.fatal, 0);
        EXPECT_TRUE(restored.failedFiles.empty());
        expectSameTree("C:\\SRC", "D:\\OUT\\SRC");
    }
    expectRebuiltSets(first, second, 0, "F:\\REBUILT");
}

// Two sets of one name and comment made within one 2-second stamp differ only in where they
// begin: the later one's catalog, kept or rebuilt, restores the later set's bytes.
TEST_P(TapeRunTest, TwoSetsOfOneNameAndStampRestoreEachItsOwn)
{
    const uint16_t ecc = GetParam();
    makeTree();
    insert(3);
    uint32_t completed = 0;
    test_support::setVirtualClock(1996, 3, 15, 11, 5);
    backUp(ecc, &completed, false);
    const std::string marked = readDosFile("C:\\SRC\\MARKED.TXT");
    writeHostFile('C', "SRC/MARKED.TXT", std::string(3000, 'c') + kMarker + std::string(900, 'd'));
    ASSERT_EQ(readDosFile("C:\\SRC\\MARKED.TXT").size(), marked.size());
    test_support::setVirtualClock(1996, 3, 15, 11, 5);
    const std::string second = backUp(ecc, &completed, true);
    const Seen rebuilt = rebuild(3);
    EXPECT_EQ(rebuilt.fatal, 20);
    // The rebuilt catalogs tie on their stamp; the later set's is the one that begins behind
    // the second mark.
    CatalogDirectory found("F:\\REBUILT");
    std::string later;
    for (CatalogFile* file = found.first(true); file != nullptr; file = found.next()) {
        CatalogSetHeader header;
        HeaderBlock block;
        ASSERT_EQ(file->readHeader(&header, &block), 0);
        if (block.getSetRecord().getSetStart() == 2)
            later = file->getName();
    }
    ASSERT_FALSE(later.empty());
    int out = 0;
    for (const std::string& path : {second, later}) {
        SCOPED_TRACE(path);
        CatalogFile stored(path.c_str());
        const std::string into = "D:\\OUT" + std::to_string(++out);
        ASSERT_EQ(dos::mkdir(into), 0);
        const Seen restored = restoreTo(stored, into, &completed, 3);
        EXPECT_EQ(restored.fatal, 0);
        EXPECT_TRUE(restored.failedFiles.empty());
        expectSameTree("C:\\SRC", into + "\\SRC");
    }
}

// Two cartridges formatted within one 2-second stamp, each with a set of one name and its
// catalog: the second catalogued again into the catalog folder, twice, replaces its own set's
// catalog and leaves the first cartridge's whole.
TEST_P(TapeRunTest, ARebuildLeavesTheCatalogsOfAnotherCartridgeOfTheSameStamp)
{
    const uint16_t ecc = GetParam();
    makeTree();
    uint32_t completed = 0;
    insert(3);
    test_support::setVirtualClock(1996, 3, 15, 11, 5);
    const std::string other = backUp(ecc, &completed, false);
    const std::string otherBytes = readDosFile(other);
    writeHostFile('C', "SRC/MARKED.TXT", "changed");
    useSpares_ = true;
    insert(1);
    test_support::setVirtualClock(1996, 3, 15, 11, 5);
    const std::string own = backUp(ecc, &completed, false);
    const std::vector<std::string> ownRecords = catalogRecords(own);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const Seen rebuilt = rebuild(1, "F:\\CAT");
        EXPECT_EQ(rebuilt.fatal, 20);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(host('F', "CAT")))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left.size(), 2u) << testing::PrintToString(left);
        EXPECT_EQ(readDosFile(other), otherBytes);
        CatalogDirectory found("F:\\CAT");
        int sets = 0;
        for (CatalogFile* file = found.first(true); file != nullptr; file = found.next(), ++sets) {
            if (file->getName() != other) {
                EXPECT_EQ(catalogRecords(file->getName()), ownRecords);
            }
        }
        EXPECT_EQ(sets, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Parity, TapeRunTest, ::testing::Values(uint16_t{1}, uint16_t{0}),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                             return info.param != 0 ? "WithParity" : "WithoutParity";
                         });


// Where the first volume ends, relative to the set's records. The subject file is the only
// file of C:\SRC; its folder SUB (files, then DEEP) follows its data.
enum class Split {
    none,                 // one cartridge
    insideData,           // inside a whole piece of the subject's data
    insideLastPiece,      // inside its last piece, whose block is padded
    atFrameEnd,           // its padded last block ends the volume's last frame
    insideRecordHead,     // inside SUB's two-block directory record
    recordClosesVolume,   // SUB's first file record ends the volume, all its data on the next
    beyondTwoCartridges,  // the subject larger than two cartridges
    byCapacity,           // the drive's own end of medium, no test hook
};

constexpr EngineErrorCode kMediaReadError = 47;

enum class Damage {
    none,
    oneByteAColumn,       // repaired by the parity
    twoEqualBytesAColumn, // refused by the weighted syndrome
    badBlock,             // a block the drive cannot read
};

struct SetCase {
    const char* name;
    uint32_t blockSize;
    uint16_t ecc;
    Split split;
    Damage damage;
};

void PrintTo(const SetCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetTableTest : public TapeRunFixture, public ::testing::WithParamInterface<SetCase> {
protected:
    void SetUp() override
    {
        TapeRunFixture::SetUp();
        useSpares_ = true;
        blockSize_ = GetParam().blockSize;
        // The drive keeps the block size it was given.
        writeHostFile('F', "TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"8\n");
    }
    void TearDown() override
    {
        TapeDevice::setSettings(0, 0, 1);
        TapeRunFixture::TearDown();
    }

    uint32_t frameData() const { return GetParam().ecc != 0 ? 15360u : 16384u; }

    // The subject of `size` bytes and SUB's files; the subject's content.
    std::string makeTree(uint32_t size)
    {
        uint32_t seed = 7;
        auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFF; };
        auto content = [&](uint32_t bytes) {
            std::string text(bytes, '\0');
            for (char& c : text)
                c = static_cast<char>(next());
            return text;
        };
        const std::string subject = content(size);
        writeHostFile('C', "SRC/SUBJECT.DAT", subject);
        for (int n = 0; n < 6; ++n)
            writeHostFile('C', "SRC/SUB/B" + std::to_string(n) + ".DAT", content(1 + (n * 2917) % 7000));
        for (int n = 0; n < 3; ++n)
            writeHostFile('C', "SRC/SUB/DEEP/C" + std::to_string(n) + ".DAT", content(300 + n * 1500));
        return subject;
    }

    // The subject's data start in the stream of records, from a set backed up unsplit.
    uint32_t subjectDataStart()
    {
        makeTree(1000);
        insert(1);
        uint32_t completed = 0;
        CatalogFile probe(backUp(GetParam().ecc, &completed).c_str());
        const std::string all = readDosFile(probe.getName());
        uint32_t position = 0;
        for (size_t at = 800; at + 80 < all.size(); at += all[at] == 5 ? 80 : 40)
            if (std::string(all.c_str() + at + 1) == "SUBJECT.DAT")
                std::memcpy(&position, all.data() + at + 24, 4);
        std::filesystem::remove_all(host('C', "SRC"));
        const uint32_t b = GetParam().blockSize;
        const uint32_t frameBlocks = 16384 / b;
        return position / frameBlocks * frameData() + position % frameBlocks * b + b;
    }

    // The cartridge and image offset of the subject's bytes at `offset`.
    std::pair<uint32_t, size_t> locate(const std::string& subject, size_t offset) const
    {
        const std::string probe = subject.substr(offset, 48);
        for (uint32_t volume = 1; volume <= kSpareCartridges; ++volume) {
            const std::string image = readHostFile(cartridge(volume));
            const size_t at = image.find(probe);
            if (at != std::string::npos)
                return {volume, at};
        }
        ADD_FAILURE() << "subject byte " << offset << " is on no cartridge";
        return {0, 0};
    }

    static std::string readHostFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void flip(const std::string& path, size_t at)
    {
        std::fstream image(path, std::ios::in | std::ios::out | std::ios::binary);
        image.seekg(static_cast<std::streamoff>(at));
        const char old = static_cast<char>(image.get());
        image.seekp(static_cast<std::streamoff>(at));
        image.put(static_cast<char>(old ^ 0x5A));
    }

    // Marks the image record that holds offset `at` as one that reads back as a medium error.
    static void makeUnreadable(const std::string& path, size_t at)
    {
        std::string image = readHostFile(path);
        auto word = [&](size_t offset) {
            uint32_t value = 0;
            std::memcpy(&value, image.data() + offset, 4);
            return value;
        };
        for (size_t offset = 0; offset + 4 <= image.size();) {
            const uint32_t head = word(offset);
            // Marks and markers are one word each: classes 7, E and F, and the filemark 0.
            if (head == 0 || head >> 28 == 0x7 || head >> 28 == 0xE || head >> 28 == 0xF) {
                offset += 4;
                continue;
            }
            const uint32_t length = head & 0x0FFFFFFF;
            const size_t end = offset + 4 + (length + 1) / 2 * 2;
            ASSERT_LE(end + 4, image.size());
            if (at >= offset + 4 && at < end) {
                const uint32_t bad = length | 0x80000000u;
                std::memcpy(image.data() + offset, &bad, 4);
                std::memcpy(image.data() + end, &bad, 4);
                std::ofstream(path, std::ios::binary | std::ios::trunc) << image;
                return;
            }
            offset = end + 4;
        }
        ADD_FAILURE() << "no record at " << at;
    }
};

// Every case is backed up, restored elsewhere and compared byte for byte; the catalog rebuilt
// from the cartridges alone holds the same records and restores the same. A damaged frame
// fails only the files with bytes in it, and no file comes back different with a good status.
TEST_P(SetTableTest, BackedUpRestoredAndRebuiltByteForByte)
{
    const SetCase& c = GetParam();
    const uint32_t b = c.blockSize;
    const uint32_t dataStart = subjectDataStart();
    // With loop count 1 the third frame fills the first cartridge: the volume ends at `split`.
    const uint32_t split = 3 * frameData();
    uint32_t size = 20000;
    switch (c.split) {
    case Split::none: break;
    case Split::insideData: size = split - dataStart + 3 * 4096 + 1234; break;
    case Split::insideLastPiece: size = split - dataStart + 100; break;
    case Split::atFrameEnd: size = split - dataStart - 7; break;
    case Split::insideRecordHead: size = split - dataStart - b; break;
    case Split::recordClosesVolume: size = split - dataStart - 3 * b; break;
    case Split::beyondTwoCartridges: size = 7 * frameData() + 5000; break;
    case Split::byCapacity: size = 2 * 1024 * 1024 + 300; break;
    }
    if (c.split == Split::insideLastPiece) {
        ASSERT_LT((split - dataStart) % 4096 + 100, 4096u);
    }
    const std::string subject = makeTree(size);
    const int files = 10;
    const bool hooked = c.split != Split::none && c.split != Split::byCapacity;
    TapeDevice::setSettings(hooked ? 1 : 0, 0, 1);
    insert(1);
    uint32_t completed = 0;
    const std::string catalogName = backUp(c.ecc, &completed);
    TapeDevice::setSettings(0, 0, 1);
    EXPECT_EQ(completed, static_cast<uint32_t>(files));
    const int minimum = c.split == Split::none ? 0 : c.split == Split::beyondTwoCartridges ? 3 : 1;
    EXPECT_GE(spanned_, minimum);
    if (c.split == Split::none) {
        EXPECT_EQ(spanned_, 0);
    }

    // The damage lies in the subject's second frame, which holds nothing but its data.
    std::set<std::string> mayFail;
    if (c.damage != Damage::none) {
        const size_t offset = frameData() + 5000 - dataStart;
        const auto [volume, at] = locate(subject, offset);
        ASSERT_EQ(volume, 1u);
        if (c.damage == Damage::badBlock) {
            makeUnreadable(cartridge(1), at);
        } else {
            flip(cartridge(1), at);
            if (c.damage == Damage::twoEqualBytesAColumn)
                flip(cartridge(1), locate(subject, offset - 512).second);
        }
        if (c.damage != Damage::oneByteAColumn)
            mayFail.insert("C:\\SRC\\SUBJECT.DAT");
    }
    auto expectRestored = [&](CatalogFile& catalog, const std::string& into) {
        ASSERT_EQ(dos::mkdir(into), 0);
        uint32_t restoredFiles = 0;
        const Seen seen = restoreTo(catalog, into, &restoredFiles);
        EXPECT_EQ(seen.fatal, 0);
        std::set<std::string> failed;
        for (const auto& [name, code] : seen.failedFiles) {
            failed.insert(name);
            EXPECT_EQ(mayFail.count(name), 1u) << name << " failed with " << code;
            EXPECT_EQ(code, c.damage == Damage::badBlock ? kMediaReadError : eEccCorrectionFailure) << name;
        }
        EXPECT_EQ(failed, mayFail);
        EXPECT_EQ(restoredFiles, static_cast<uint32_t>(files) - failed.size());
        std::set<std::string> leftOut;
        for (const std::string& name : failed) {
            EXPECT_EQ(readDosFile(into + name.substr(2)), "<missing>") << name;
            leftOut.insert(name.substr(6));
        }
        expectSameTree("C:\\SRC", into + "\\SRC", leftOut);
    };
    {
        SCOPED_TRACE("restored from the backup's catalog");
        CatalogFile stored(catalogName.c_str());
        expectRestored(stored, "D:\\OUT");
    }
    {
        SCOPED_TRACE("rebuilt from the cartridges");
        const Seen rebuilt = rebuild(1);
        EXPECT_EQ(rebuilt.fatal, 20);
        EXPECT_EQ(rebuilt.volumesAsked.size(), static_cast<size_t>(spanned_));
        CatalogDirectory found("F:\\REBUILT");
        CatalogFile* fresh = found.first(true);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(catalogRecords(fresh->getName()), catalogRecords(catalogName));
        expectRestored(*fresh, "D:\\AGAIN");
    }
}

std::vector<SetCase> setCases()
{
    struct Named {
        Split split;
        const char* name;
    };
    const Named splits[] = {{Split::none, "Unsplit"},
                            {Split::insideData, "InsideData"},
                            {Split::insideLastPiece, "InsideLastPiece"},
                            {Split::atFrameEnd, "AtFrameEnd"},
                            {Split::insideRecordHead, "InsideRecordHead"},
                            {Split::recordClosesVolume, "RecordClosesVolume"},
                            {Split::beyondTwoCartridges, "BeyondTwoCartridges"},
                            {Split::byCapacity, "ByCapacity"}};
    static std::vector<std::string> names;
    std::vector<SetCase> cases;
    for (const uint32_t blockSize : {512u, 1024u})
        for (const uint16_t ecc : {uint16_t{1}, uint16_t{0}})
            for (const Named& s : splits) {
                names.push_back(std::string(s.name) + (ecc != 0 ? "WithParity" : "WithoutParity") +
                                std::to_string(blockSize));
                cases.push_back({nullptr, blockSize, ecc, s.split, Damage::none});
            }
    const struct {
        const char* name;
        uint32_t blockSize;
        uint16_t ecc;
        Damage damage;
    } damaged[] = {{"OneByteAColumnRepaired512", 512, 1, Damage::oneByteAColumn},
                   {"OneByteAColumnRepaired1024", 1024, 1, Damage::oneByteAColumn},
                   {"TwoEqualBytesAColumnRefused512", 512, 1, Damage::twoEqualBytesAColumn},
                   {"TwoEqualBytesAColumnRefused1024", 1024, 1, Damage::twoEqualBytesAColumn},
                   {"BadBlockWithParity512", 512, 1, Damage::badBlock},
                   {"BadBlockWithoutParity1024", 1024, 0, Damage::badBlock}};
    for (const auto& d : damaged) {
        names.push_back(d.name);
        cases.push_back({nullptr, d.blockSize, d.ecc, Split::insideData, d.damage});
    }
    for (size_t n = 0; n < cases.size(); ++n)
        cases[n].name = names[n].c_str();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sets, SetTableTest, ::testing::ValuesIn(setCases()),
                         [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

}  // namespace
