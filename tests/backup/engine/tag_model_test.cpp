/*
 * Checks how selection marks on files and directories decide what a backup takes. A DriveList
 * hands out drives, whose trees are loaded step by step from a simulated disk or from a catalog. A
 * tag of 0 leaves the choice to the criteria, 1 selects and 2 deselects by hand. A change on a
 * file travels up as selection counts and mixed marks, and one on a directory travels down into
 * its loaded children. A directory's test() then answers 0 for none, 1 for all and 2 for part.
 */
#include <gtest/gtest.h>

#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/selection_criteria.h"
#include "selection_fixture.h"

namespace {

using engine_test::SelectionFixture;

class TagModelTest : public SelectionFixture {
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        mount('C', dos::DriveKind::fixed);
    }

    // C:\ with DATA holding three files and SUB, which holds two files.
    DirectoryNode* loadData(DriveList& list)
    {
        writeHostFile('C', "DATA/ONE.TXT", "1");
        writeHostFile('C', "DATA/TWO.TXT", "22");
        writeHostFile('C', "DATA/THREE.TXT", "333");
        writeHostFile('C', "DATA/SUB/S1.TXT", "4444");
        writeHostFile('C', "DATA/SUB/S2.TXT", "55555");
        // Drive numbers count from A: as 0, so 2 is C:.
        DriveEntry* c = list.findDrive(2);
        EXPECT_EQ(c->loadRoot(true, 0), 0);
        // DATA is the one folder made in the root, so it is the first child. SUB below it stays
        // unloaded; tests that need nodes for its files load it themselves.
        DirectoryNode* data = c->getRoot()->getFirstChild();
        EXPECT_EQ(data->loadChildren(true), 0);
        return data;
    }

    // Walks with the directory's own firstFile and nextFile. As nextFile takes no position, the
    // directory's walk is shared state: do not call this from inside another walk of the same
    // directory.
    static FileNode* fileNamed(DirectoryNode* directory, const char* name)
    {
        for (FileNode* f = directory->firstFile(); f != nullptr; f = directory->nextFile())
            if (f->getName() == name)
                return f;
        return nullptr;
    }
};

TEST_F(TagModelTest, ToggleFromCriteriaTable)
{
    DriveList list;
    DirectoryNode* data = loadData(list);
    FileNode* one = fileNamed(data, "ONE.TXT");
    ASSERT_NE(one, nullptr);
    struct Case {
        uint16_t before;
        bool excluded;   // the criteria leave the file out
        uint16_t after;
    };
    // From 0 the toggle reverses what the criteria give: a file they take goes to 2, one they
    // leave out goes to 1. From 1 or 2 the criteria have no say and the two values swap.
    const Case cases[] = {{0, false, 2}, {0, true, 1}, {1, false, 2}, {2, false, 1}, {1, true, 2}, {2, true, 1}};
    for (const Case& c : cases) {
        list.getCriteria().setExcludeMode(1);
        // The rows share one list, so a pattern added for the row before must go first.
        list.getCriteria().removePattern("*.TXT");
        if (c.excluded)
            list.getCriteria().addPattern("*.TXT");
        one->setTagState(c.before);
        EXPECT_EQ(one->toggleTag(false), c.after) << c.before << " " << c.excluded;
        EXPECT_EQ(one->getTagState(), c.after);
    }
    // A criteria-selected file toggled twice: untagged, then tagged.
    list.getCriteria().removePattern("*.TXT");
    one->setTagState(0);
    EXPECT_EQ(one->toggleTag(true), 2);
    EXPECT_EQ(one->toggleTag(true), 1);
    EXPECT_EQ(one->test(), 1);
}

TEST_F(TagModelTest, DirectoryTestTable)
{
    DriveList list;
    // Made before loadRoot, which reads the folder from the disk.
    makeHostDir('C', "EMPTY");
    DriveEntry* c = list.findDrive(2);
    ASSERT_EQ(c->loadRoot(true, 0), 0);
    DirectoryNode* empty = c->getRoot()->getFirstChild();
    ASSERT_EQ(empty->getName(), "EMPTY");
    struct Case {
        bool loaded;
        uint16_t tag;
        bool mixed;
        int result;
    };
    // The mixed mark wins over the tag, as in the last row, where tag 2 still gives 2. Without it,
    // tag 2 gives 0 and tags 0 and 1 give 1, even though the directory is empty.
    const Case cases[] = {
        {false, 0, false, 1}, {false, 1, false, 1}, {false, 2, false, 0}, {false, 0, true, 2},
        {true, 0, false, 1},  {true, 1, false, 1},  {true, 2, false, 0},  {true, 2, true, 2},
    };
    for (const Case& k : cases) {
        // The loop loads the node once and does not unload it, so the rows for an unloaded
        // directory have to come first.
        if (k.loaded && !empty->isLoaded()) {
            ASSERT_EQ(empty->loadChildren(true), 0);
        }
        empty->setTagState(k.tag);
        // The second argument is a mask of the flags to change, so passing 0 with it clears a mark
        // left by the previous row.
        empty->setFlags(k.mixed ? kNodeMixed : 0, kNodeMixed);
        EXPECT_EQ(empty->test(), k.result) << k.loaded << " " << k.tag << " " << k.mixed;
    }
}

TEST_F(TagModelTest, SelectingEveryFileOneByOneSelectsTheDirectory)
{
    DriveList list;
    DirectoryNode* data = loadData(list);
    DirectoryNode* sub = data->getFirstChild();
    ASSERT_EQ(sub->getName(), "SUB");
    ASSERT_EQ(sub->loadChildren(true), 0);
    sub->deselect(true);
    // Starts at 9 so that the 0 expected below must have been written by the call.
    uint32_t subdirectories = 9;
    EXPECT_EQ(data->getSelectionCounts(&subdirectories), 3u);
    EXPECT_EQ(subdirectories, 0u);
    // DATA's own three files are still selected and SUB is not, which makes DATA partly selected.
    EXPECT_EQ(data->test(), 2);
    EXPECT_EQ(sub->test(), 0);

    FileNode* s1 = fileNamed(sub, "S1.TXT");
    FileNode* s2 = fileNamed(sub, "S2.TXT");
    s1->select(true);
    EXPECT_EQ(sub->getSelectionCounts(nullptr), 1u);
    EXPECT_EQ(sub->test(), 2);
    // With its last file selected, SUB counts as wholly selected without a select on the directory
    // itself. That raises DATA's subdirectory count to 1 and removes DATA's mixed mark in turn.
    s2->select(true);
    EXPECT_EQ(sub->getSelectionCounts(nullptr), 2u);
    EXPECT_EQ(sub->test(), 1);
    data->getSelectionCounts(&subdirectories);
    EXPECT_EQ(subdirectories, 1u);
    EXPECT_EQ(data->getFlags(kNodeMixed), 0);
    EXPECT_EQ(data->test(), 1);
}

TEST_F(TagModelTest, DeselectingASubtreeClearsMixedMarksAndLowersTheParentOnce)
{
    DriveList list;
    DirectoryNode* data = loadData(list);
    DirectoryNode* sub = data->getFirstChild();
    ASSERT_EQ(sub->loadChildren(true), 0);
    DirectoryNode* root = data->getParent();
    uint32_t rootSubdirectories = 0;
    root->getSelectionCounts(&rootSubdirectories);
    EXPECT_EQ(rootSubdirectories, 1u);

    // One deselected file marks its directory and the directory above as mixed.
    fileNamed(sub, "S1.TXT")->deselect(true);
    EXPECT_NE(sub->getFlags(kNodeMixed), 0);
    EXPECT_NE(data->getFlags(kNodeMixed), 0);
    EXPECT_EQ(data->test(), 2);

    data->deselect(true);
    EXPECT_EQ(sub->getFlags(kNodeMixed), 0);
    EXPECT_EQ(data->getFlags(kNodeMixed), 0);
    EXPECT_EQ(sub->getTagState(), 2);
    EXPECT_EQ(data->test(), 0);
    // DATA goes from partly selected to deselected, so the root loses it exactly once: 1 becomes
    // 0. Lowering again for SUB would take an unsigned count below zero.
    root->getSelectionCounts(&rootSubdirectories);
    EXPECT_EQ(rootSubdirectories, 0u);
    uint32_t bytes = 1;
    EXPECT_EQ(data->computeSelectedTotals(&bytes), 0u);
    EXPECT_EQ(bytes, 0u);

    data->select(true);
    EXPECT_EQ(data->test(), 1);
    // The totals cover the directory's own files, 1 + 2 + 3 = 6 bytes. The 9 bytes in SUB are not
    // added, though SUB is loaded and selected too.
    EXPECT_EQ(data->computeSelectedTotals(&bytes), 3u);
    EXPECT_EQ(bytes, 6u);
    root->getSelectionCounts(&rootSubdirectories);
    EXPECT_EQ(rootSubdirectories, 1u);
}

TEST_F(TagModelTest, DiskChildrenComeInNameOrderFilesInSearchOrder)
{
    for (const char* name : {"ZED", "alpha", "Mid"})
        makeHostDir('C', std::string("T/") + name);
    DriveList list;
    DriveEntry* c = list.findDrive(2);
    ASSERT_EQ(c->loadRoot(false, 0), 0);
    DirectoryNode* t = c->getRoot()->getFirstChild();
    ASSERT_EQ(t->loadChildren(false), 0);
    std::vector<std::string> names;
    for (DirectoryNode* d = t->getFirstChild(); d != nullptr; d = d->getNextSibling())
        names.push_back(d->getName());
    // Created as ZED, alpha, Mid, the folders come back sorted and in upper case.
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "MID", "ZED"}));
    EXPECT_EQ(t->countSubdirectories(), 3u);
    EXPECT_TRUE(t->hasSubdirectories());
    EXPECT_EQ(t->getFirstChild()->getDepth(), 2);
}

TEST_F(TagModelTest, FileWalkWithoutAListRefillsTheScratchNode)
{
    DriveList list;
    DirectoryNode* data = loadData(list);
    DirectoryNode* sub = data->getFirstChild();
    std::vector<std::string> seen;
    // SUB has not been loaded, so there are no nodes to walk. The same scratch node is refilled at
    // each step, and whatever is needed from it must be copied before nextFile, as the names are
    // here.
    FileNode* first = sub->firstFile();
    for (FileNode* f = first; f != nullptr; f = sub->nextFile()) {
        EXPECT_EQ(f, list.getScratchNode());
        EXPECT_EQ(f->getFullPath(), "C:\\DATA\\SUB\\" + f->getName());
        seen.push_back(f->getName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"S1.TXT", "S2.TXT"}));
    EXPECT_EQ(sub->countFiles(), 2u);
    uint32_t bytes = 0;
    EXPECT_EQ(sub->computeSelectedTotals(&bytes), 2u);
    EXPECT_EQ(bytes, 9u);
}

TEST_F(TagModelTest, CriteriaChangeReEvaluatesTagMarks)
{
    DriveList list;
    DirectoryNode* data = loadData(list);
    DirectoryNode* sub = data->getFirstChild();
    ASSERT_EQ(sub->loadChildren(true), 0);
    list.getCriteria().addPattern("S1.TXT");   // include list: only S1.TXT
    // Marks do not follow the pattern by themselves: the criteria are flagged as changed, then
    // updateTagState works the counts and the mixed mark out again.
    list.getCriteria().setChanged(1);
    sub->updateTagState();
    EXPECT_EQ(sub->getSelectionCounts(nullptr), 1u);
    EXPECT_NE(sub->getFlags(kNodeMixed), 0);
    EXPECT_EQ(sub->test(), 2);
    EXPECT_NE(sub->getFlags(kNodeCriteriaApplied), 0);
    // S2.TXT was not tagged by hand; 3 tells that the criteria leave it out.
    EXPECT_EQ(fileNamed(sub, "S2.TXT")->test(), 3);
}

// Catalog trees: children in catalog order; a directory whose first subdirectory has
// children of its own counts three subdirectories.
TEST_F(TagModelTest, CatalogTreeInCatalogOrder)
{
    EngineErrorCode rc = 0;
    CatalogFile catalog("C:\\", &rc);
    ASSERT_EQ(rc, 0);
    CatalogSetHeader header;
    ASSERT_EQ(catalog.writeHeader(header), 0);
    CatalogDriveRecord drive;
    drive.setDriveKind(kDriveFixed);
    drive.setDriveNumber(3);
    ASSERT_EQ(catalog.writeDriveRecord(drive), 0);
    // A record names no parent. The depth and the order of writing give the tree: INNER at depth 2
    // belongs to ZZZ just before it, and a file belongs to the directory record last written.
    auto directory = [&](const char* name, uint8_t depth) {
        CatalogEntryRecord r(kCatalogDirectoryType);
        r.setName(name);
        r.setDepth(depth);
        ASSERT_EQ(catalog.writeDirectoryRecord(r), 0);
    };
    auto file = [&](const char* name, uint32_t size, uint16_t status) {
        CatalogEntryRecord r(kCatalogFileType);
        r.setName(name);
        r.setSize(size);
        r.setBytesWritten(size);
        r.setStatus(status);
        ASSERT_EQ(catalog.writeFileRecord(r), 0);
    };
    directory("D:\\", 0);
    file("ROOT.TXT", 5, 0);
    directory("ZZZ", 1);
    directory("INNER", 2);
    file("IN.TXT", 7, 0);
    directory("AAA", 1);
    file("LOST.TXT", 9, 0x301);
    directory("MMM", 1);
    const CountPair counters[4];
    ASSERT_EQ(catalog.writeTrailer(1, counters), 0);
    catalog.close();

    // Given a catalog, the list builds its trees from the records and not from the disk. D: is not
    // even mounted here.
    DriveList list(&catalog);
    DriveEntry* d = list.findDrive(3);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->loadRoot(true, 0), 0);
    DirectoryNode* root = d->getRoot();
    std::vector<std::string> names;
    for (DirectoryNode* c = root->getFirstChild(); c != nullptr; c = c->getNextSibling())
        names.push_back(c->getName());
    // Unlike children read from a disk, these are not sorted.
    EXPECT_EQ(names, (std::vector<std::string>{"ZZZ", "AAA", "MMM"}));
    EXPECT_EQ(root->countSubdirectories(), 3u);
    EXPECT_EQ(root->countFiles(), 1u);
    uint32_t bytes = 0;
    // One file and three direct subdirectories; INNER and the files further down are not counted.
    EXPECT_EQ(root->getEntryTotals(&bytes), 4u);
    DirectoryNode* aaa = root->getFirstChild()->getNextSibling();
    ASSERT_EQ(aaa->loadChildren(true), 0);
    FileNode* lost = aaa->firstFile();
    ASSERT_NE(lost, nullptr);
    // Despite its name the method returns the status word itself, so compare it with 0 and not
    // with true.
    EXPECT_EQ(lost->isIncomplete(), 0x301);
    EXPECT_EQ(lost->getFullPath(), "D:\\AAA\\LOST.TXT");
    DirectoryNode* zzz = root->getFirstChild();
    // Answered for ZZZ without loading its children.
    EXPECT_TRUE(zzz->hasSubdirectories());
    EXPECT_FALSE(aaa->hasSubdirectories());
    EXPECT_EQ(zzz->countSubdirectories(), 1u);
}

}  // namespace
