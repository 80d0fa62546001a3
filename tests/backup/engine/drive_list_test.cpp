/*
 * Tests how the drive list classifies DOS drives, loads their directory trees, notices changed
 * disks, totals tagged files and can take its drives from a catalog instead. Drives are numbered
 * from 0, so A: is 0 and C: is 2. Tests that need drives mount emulated ones first, build a
 * DriveList, find a DriveEntry by number and call loadRoot before walking its DirectoryNode tree.
 * A scan is driven from outside: scanStep gets the same ScanState until its phase is 4.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "platform/dos/interrupts.h"
#include "platform/win/kernel.h"
#include "selection_fixture.h"

namespace {

using engine_test::SelectionFixture;

class DriveListTest : public SelectionFixture {};

// The CD-ROM extensions claiming drive G: (INT 2Fh AX=150Bh answers ADADh in BX).
dos::InterruptHook claimCdrom(uint16_t drive)
{
    // The handler holds its own copy of the drive number because it runs after this function has
    // returned. For another AX it returns false with the registers untouched.
    return dos::InterruptHook(0x2F, [drive](dos::Registers& r) {
        if (r.ax != 0x150B)
            return false;
        // BX carries the signature whichever drive is asked about, so AX decides: with drive 6
        // claimed, CX=6 gives 1 and CX=4 gives 0.
        r.ax = r.cx == drive ? 1 : 0;
        r.bx = 0xADAD;
        return true;
    });
}

TEST_F(DriveListTest, DriveKindsFromDosBiosAndTheCdromExtensions)
{
    mount('A', dos::DriveKind::removable);
    mount('B', dos::DriveKind::removable);
    mount('C', dos::DriveKind::fixed);
    mount('D', dos::DriveKind::ramDisk);
    mount('E', dos::DriveKind::fixed);
    mount('F', dos::DriveKind::fixed);
    mount('G', dos::DriveKind::cdrom);
    mount('H', dos::DriveKind::network);
    // E: and F: are both mounted as fixed and differ in one number: 4095 makes E: a RAM disk in
    // the table below, 4096 leaves F: fixed, which pins the limit from both sides.
    dos::setDriveParameters(4, {1, 4095});
    dos::setDriveParameters(5, {1, 4096});
    const dos::InterruptHook extensions = claimCdrom(6);

    struct Case {
        uint16_t drive;
        uint16_t kind;
    };
    const Case cases[] = {
        {0, kDriveRemovable}, {1, kDriveRemovable}, {2, kDriveFixed},   {3, kDriveRamDisk}, {4, kDriveRamDisk},
        {5, kDriveFixed},     {6, kDriveCdrom},     {7, kDriveNetwork}, {8, kDriveNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getDriveKind(c.drive), c.kind) << "drive " << char('A' + c.drive);
    EXPECT_TRUE(isRemovableKind(kDriveCdrom));
    EXPECT_FALSE(isRemovableKind(kDriveNetwork));

    // One floppy drive in the equipment word: B: is DOS's phantom and no drive of its own.
    dos::setEquipmentFloppies(1);
    // The loop above found this drive removable, so the kind follows the equipment word at the
    // time of the call.
    EXPECT_EQ(getDriveKind(1), kDriveNone);
    DriveList list;
    EXPECT_EQ(list.findDrive(1), nullptr);
    EXPECT_NE(list.findDrive(0), nullptr);
    EXPECT_EQ(list.entries(), 7u);
    EXPECT_EQ(list.getCurrentDrive(), list.findDrive(2));
}

// The fixture's start made the model, which asked for critical errors to fail silently.
TEST_F(DriveListTest, TheModelFailsCriticalErrorsSilently)
{
    // SetErrorMode returns the mode it replaces, so passing 0 is how the test reads it.
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
}

TEST_F(DriveListTest, CdromDriveNotClaimedIsANetworkDrive)
{
    // Without the hook from claimCdrom nothing answers for G:, and the mounted kind alone does not
    // make it a CD-ROM drive.
    mount('G', dos::DriveKind::cdrom);
    EXPECT_EQ(getDriveKind(6), kDriveNetwork);
}

TEST_F(DriveListTest, LabelsPathsAndDisplayNames)
{
    mount('C', dos::DriveKind::fixed, "MYBACKUPDSK");
    mount('D', dos::DriveKind::fixed);
    makeHostDir('C', "DOS/TEMP");
    DriveList list;
    DriveEntry* c = list.findDrive(2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getLabel(), "MYBACKUPDSK");
    EXPECT_EQ(c->getDisplayName(), "C:MYBACKUPDSK");
    EXPECT_EQ(list.findDrive(3)->getLabel(), "no label");
    ASSERT_EQ(c->loadRoot(true, 0), 0);
    DirectoryNode* root = c->getRoot();
    EXPECT_EQ(root->getName(), "C:\\");
    // The root's name ends in a backslash but its path does not, so deeper names join on cleanly:
    // C: plus \DOS plus \TEMP.
    EXPECT_EQ(c->getDirectoryPath(root), "C:");
    DirectoryNode* dos = root->getFirstChild();
    ASSERT_NE(dos, nullptr);
    ASSERT_EQ(dos->loadChildren(false), 0);
    EXPECT_EQ(c->getDirectoryPath(dos->getFirstChild()), "C:\\DOS\\TEMP");
    EXPECT_EQ(dos->getFirstChild()->getFullPath('C'), "C:\\DOS\\TEMP");
}

TEST_F(DriveListTest, FloppyWithoutLabelNoticesAChangedDisk)
{
    mount('A', dos::DriveKind::removable);
    writeHostFile('A', "FIRST.TXT", "one");
    // Two days back, so that the other disk's file, written during the test, is sure to have
    // another DOS time.
    std::filesystem::last_write_time(host('A', "FIRST.TXT"), std::filesystem::file_time_type::clock::now() -
                                                                  std::chrono::hours(48));
    DriveList list;
    DriveEntry* a = list.findDrive(0);
    ASSERT_EQ(a->loadRoot(true, 0), 0);
    EXPECT_EQ(a->getLabel(), "no label");
    EXPECT_EQ(a->checkMedia(), 0);

    // Another disk whose first entry has another time.
    const std::filesystem::path other = root_ / "other";
    std::filesystem::create_directories(other);
    // Same name and same three bytes of length as on the first disk, and neither has a label, so
    // the time must give the change away.
    std::ofstream(other / "FIRST.TXT") << "two";
    dos::MountOptions options;
    options.attributes = dos::AttributeStore::sideFile;
    ASSERT_TRUE(dos::drives().mount('A', other.string(), dos::DriveKind::removable, "", options));
    EXPECT_EQ(a->checkMedia(), eMediumChanged);
    EXPECT_EQ(a->getRoot()->loadChildren(true), eMediumChanged);   // before touching the tree

    dos::drives().changeMedium('A', false, "");
    EXPECT_EQ(a->checkMedia(), eNoMediaPresent);
    a->freeTree();
    EXPECT_EQ(a->loadRoot(true, 0), eNoMediaPresent);
}

TEST_F(DriveListTest, ScanOverUntaggedDrivesTakesFiveSteps)
{
    mount('C', dos::DriveKind::fixed);
    mount('D', dos::DriveKind::fixed);
    mount('E', dos::DriveKind::fixed);
    writeHostFile('C', "A.TXT", "abc");
    DriveList list;
    ScanState state;
    int steps = 0;
    std::vector<uint16_t> phases;
    while (state.phase != 4) {
        list.scanStep(state);
        phases.push_back(state.phase);
        ++steps;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(phases, (std::vector<uint16_t>{1, 1, 1, 1, 4}));
    // Starts at 1 so that the 0 below proves the call wrote it. A.TXT does not count because no
    // drive is tagged.
    uint32_t bytes = 1;
    EXPECT_EQ(list.getSelectedTotals(&bytes), 0u);
    EXPECT_EQ(bytes, 0u);
}

TEST_F(DriveListTest, ScanLoadsUnopenedDirectoriesOnTheWayAndKeepsExpandedOnes)
{
    mount('C', dos::DriveKind::fixed);
    writeHostFile('C', "ROOT.TXT", std::string(10, 'r'));
    writeHostFile('C', "KEEP/K1.TXT", std::string(20, 'k'));
    writeHostFile('C', "KEEP/INNER/I1.TXT", std::string(30, 'i'));
    writeHostFile('C', "SCAN/S1.TXT", std::string(40, 's'));
    writeHostFile('C', "SCAN/DEEP/D1.TXT", std::string(50, 'd'));
    writeHostFile('C', "SCAN/DEEP/D2.TXT", std::string(60, 'd'));
    DriveList list;
    DriveEntry* c = list.findDrive(2);
    // Tagging the drive is enough: no file or directory is tagged by itself, yet all six files are
    // in the totals.
    c->setTagState(1);
    ASSERT_EQ(c->loadRoot(true, 0), 0);
    DirectoryNode* keep = c->getRoot()->getFirstChild();
    ASSERT_EQ(keep->getName(), "KEEP");
    ASSERT_EQ(keep->loadChildren(true), 0);
    // KEEP is loaded and expanded while SCAN is left unread; the checks after the scan rest on
    // this difference.
    keep->setExpanded();

    ScanState state;
    int directories = 0;
    while (state.phase != 4) {
        list.scanStep(state);
        directories += state.phase == 3 ? 1 : 0;
    }
    EXPECT_EQ(directories, 5);   // C:\, KEEP, INNER, SCAN and DEEP, each once
    uint32_t bytes = 0;
    EXPECT_EQ(list.getSelectedTotals(&bytes), 6u);
    EXPECT_EQ(bytes, 210u);
    // The tree is as the user left it: KEEP and what it loaded stay, SCAN lost the
    // directories loaded for the scan.
    EXPECT_NE(keep->getFirstChild(), nullptr);
    DirectoryNode* scan = keep->getNextSibling();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->getFirstChild(), nullptr);
    EXPECT_FALSE(scan->isLoaded());
}

TEST_F(DriveListTest, CatalogListLeavesOutDrivesOfKindsZeroSevenAndEight)
{
    mount('C', dos::DriveKind::fixed);
    EngineErrorCode rc = 0;
    CatalogFile catalog("C:\\", &rc);
    ASSERT_EQ(rc, 0);
    CatalogSetHeader header;
    ASSERT_EQ(catalog.writeHeader(header), 0);
    // The index becomes the drive number: kinds 3 and 2 sit at 0 and 4, so A: and E: remain.
    const uint16_t kinds[] = {3, 0, 7, 8, 2};
    for (uint16_t i = 0; i < 5; ++i) {
        CatalogDriveRecord drive;
        drive.setDriveKind(kinds[i]);
        drive.setDriveNumber(i);
        drive.setLabel("VOL");
        ASSERT_EQ(catalog.writeDriveRecord(drive), 0);
        CatalogEntryRecord root(kCatalogDirectoryType);
        root.setName((std::string(1, char('A' + i)) + ":\\").c_str());
        ASSERT_EQ(catalog.writeDirectoryRecord(root), 0);
    }
    const CountPair counters[4];
    ASSERT_EQ(catalog.writeTrailer(1, counters), 0);
    catalog.close();

    DriveList list(&catalog);
    EXPECT_EQ(list.getCatalogResult(), 0);
    ASSERT_EQ(list.entries(), 2u);
    EXPECT_EQ(list.first()->getDriveNumber(), 0);
    EXPECT_EQ(list.next()->getDriveNumber(), 4);
    // A list made from a catalog has no current drive, though it is itself the current list.
    EXPECT_EQ(list.getCurrentDrive(), nullptr);
    EXPECT_EQ(DriveList::current(), &list);
    DriveEntry* e = list.findDrive(4);
    ASSERT_EQ(e->loadRoot(true, 0), 0);
    EXPECT_EQ(e->getRoot()->getName(), "E:\\");
    EXPECT_EQ(e->checkMedia(), 0);
}

}  // namespace
