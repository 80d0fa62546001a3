/*
 * Maintains the selection tree: directories are read on demand, from the current list's catalog if
 * it has one and otherwise by DOS search, and their selected entries are counted. Loading fills
 * the totals of a directory, and selecting or deselecting rewrites them down the subtree and then
 * carries the change towards the root. Whether a directory is fully, partly or not selected
 * follows from comparing its selected files and subdirectories with its entry total. The DOS
 * search, the record of the running file walk and the scratch node are shared by all directories,
 * so a walk without a file list must finish before another search or walk starts.
 */
#include "backup/engine/directory_node.h"

#include <strings.h>

#include "backup/engine/catalog_file.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/selection_criteria.h"
#include "platform/dos/dos_find.h"

namespace {

// A DOS search returns ordinary files whatever the mask, so results of the directory searches are
// tested again for the directory bit.
constexpr unsigned kSubdirectorySearch = 0x17;
constexpr unsigned kDirectoryOnlySearch = 0x10;
constexpr unsigned kFileListSearch = 0x07;
constexpr unsigned kFileWalkSearch = 0x06;
constexpr uint8_t kDirectoryAttribute = 0x10;

DriveEntry* currentDrive()
{
    DriveList* list = DriveList::current();
    return list == nullptr ? nullptr : list->getCurrentDrive();
}

CatalogFile* currentCatalog()
{
    DriveList* list = DriveList::current();
    return list == nullptr ? nullptr : list->getCatalogFile();
}

bool searchableKind()
{
    const DriveEntry* drive = currentDrive();
    return drive != nullptr && drive->getKind() >= kDriveRemovable && drive->getKind() <= kDriveCdrom;
}

// The one DOS search of the program, started for a live drive of kind 2 to 6 only.
dos::FindData gSearch;
bool gSearchOpen = false;

bool startSearch(const std::string& directory, unsigned attributes)
{
    // There is one search block, so an open search is closed before the block is reused. The flag
    // is cleared before the drive check, so a refused start leaves no search to continue.
    if (gSearchOpen)
        dos::findClose(&gSearch);
    gSearchOpen = false;
    if (!searchableKind())
        return false;
    gSearchOpen = dos::findFirst(directory + "\\*.*", attributes, &gSearch) == 0;
    return gSearchOpen;
}

bool continueSearch()
{
    if (!gSearchOpen)
        return false;
    // Once findNext fails the flag stays false, and further calls return false without touching
    // DOS.
    gSearchOpen = dos::findNext(&gSearch) == 0;
    return gSearchOpen;
}

// Looks at the first character only, which covers both "." and ".." and any other name that begins
// with a dot.
bool isDotName(const char* name) { return name[0] == '.'; }

// The walk of a directory's files without a file list.
struct FileWalk {
    // The directory that owns the walk; nextFile returns null for any other.
    DirectoryNode* directory = nullptr;
    bool fromCatalog = false;
    // Position just past the last record read, where the next read of the walk begins.
    uint32_t catalogOffset = 0;
};
FileWalk gWalk;

// Hands out the list's single scratch node, attached to the given directory. The next load
// overwrites it, so a caller must take what it needs before moving on.
FileNode* scratchFor(DirectoryNode* directory)
{
    DriveList* list = DriveList::current();
    FileNode* scratch = list == nullptr ? nullptr : list->getScratchNode();
    if (scratch != nullptr)
        scratch->setParent(directory);
    return scratch;
}

}  // namespace

FileList::~FileList()
{
    clearAndDestroy();
}

void FileList::apply(int action)
{
    // Deletion is handled before an iterator exists, because destroying the items would leave it
    // pointing at freed nodes.
    if (action == eDeleteAll) {
        clearAndDestroy();
        return;
    }
    RWSlistCollectablesIterator it(*this);
    while (RWCollectable* item = it()) {
        auto* file = static_cast<FileNode*>(item);
        switch (action) {
        case eToggleAll:
            // The false here and below keeps each file from passing its change upwards; the
            // directory's counts are settled by the caller.
            file->toggleTag(false);
            break;
        case eSelectAll:
            file->select(false);
            break;
        case eDeselectAll:
            file->deselect(false);
            break;
        case eClearAll:
            file->clearTag(false);
            break;
        case eCountSelected:
            // Adds to whatever selected_ already holds, which is why computeSelected clears it
            // first. Each selected file also reports its volume to the current list.
            if (isSelectedResult(file->test())) {
                selected_.add(1, file->getSize());
                if (DriveList* list = DriveList::current())
                    list->noteFirstVolume(file->getVolumeNumber());
            }
            break;
        default:
            break;
        }
    }
}

CountPair FileList::computeSelected()
{
    selected_.clear();
    apply(eCountSelected);
    return selected_;
}

FileNode* FileList::first()
{
    // The list has one iterator for first() and next(), so two interleaved walks of the same list
    // would disturb each other; apply() uses its own.
    iterator_.reset();
    return static_cast<FileNode*>(iterator_());
}

FileNode* FileList::next()
{
    return static_cast<FileNode*>(iterator_());
}

DirectoryNode::DirectoryNode(uint16_t tagBits) : FileNode(tagBits) {}

DirectoryNode::DirectoryNode(const FileRecordData& data, uint16_t tagBits) : FileNode(data, tagBits) {}

DirectoryNode::~DirectoryNode()
{
    // Ends a walk owned by this node, so a later node at the same address cannot be taken for its
    // owner.
    if (gWalk.directory == this)
        gWalk.directory = nullptr;
    DirectoryNode* child = firstChild_;
    while (child != nullptr) {
        // The sibling link is read before the child that holds it is deleted.
        DirectoryNode* next = child->nextSibling_;
        delete child;
        child = next;
    }
}

void DirectoryNode::removeChild(DirectoryNode* child)
{
    DirectoryNode** link = &firstChild_;
    while (*link != nullptr && *link != child)
        link = &(*link)->nextSibling_;
    // Working on the link rather than the node treats the first child like any other. The null
    // test matters because a null child would match the end of the chain.
    if (*link == child && child != nullptr) {
        *link = child->nextSibling_;
        // Without this, walkSubtree on the detached node would run on into its former siblings.
        child->nextSibling_ = nullptr;
    }
}

std::string DirectoryNode::getRelativePath() const
{
    if (getParent() == nullptr)
        return std::string();
    return getParent()->getRelativePath() + "\\" + getName();
}

std::string DirectoryNode::getFullPath(char driveLetter) const
{
    if (driveLetter == 0)
        return getRelativePath();
    return std::string(1, driveLetter) + ":" + getRelativePath();
}

std::string DirectoryNode::searchPath() const
{
    const DriveEntry* drive = currentDrive();
    return drive == nullptr ? getFullPath(getDriveLetter()) : drive->getDirectoryPath(this);
}

char DirectoryNode::getDriveLetter() const
{
    // The root's name decides first, so "D:\" gives 'D' even when the current drive is another
    // one.
    const DirectoryNode* root = this;
    while (root->getParent() != nullptr)
        root = root->getParent();
    const std::string name = root->getName();
    if (name.size() >= 2 && name[1] == ':')
        return name[0];
    const DriveEntry* drive = currentDrive();
    return drive == nullptr ? 0 : drive->getDriveLetter();
}

int DirectoryNode::test()
{
    if (getFlags(kNodeMixed) != 0)
        return 2;
    if (isLoaded()) {
        // In selectionCounts_ the second number counts subdirectories, not bytes. With 3 selected
        // files and 1 selected subdirectory among 5 entries, 4 is compared with 5 and the result
        // is 2, partly selected; 5 of 5 gives 1 and none gives 0.
        uint32_t subdirectories = 0;
        const uint32_t selected = selectionCounts_.get(&subdirectories) + subdirectories;
        const uint32_t entries = entryTotals_.get(nullptr);
        // An empty directory has nothing to compare, so its own tag decides, as it does for one
        // not yet loaded.
        if (selected == 0 && entries == 0)
            return getTagState() == 2 ? 0 : 1;
        if (selected == 0)
            return 0;
        return selected == entries ? 1 : 2;
    }
    return getTagState() == 2 ? 0 : 1;
}

uint16_t DirectoryNode::childTagBits(bool fromCatalog) const
{
    // Only the deselected state, 2, is handed down; under any other state a child starts with tag
    // 0. A child read from disk also inherits the mixed flag, while from a catalog a mixed parent
    // hands down 0.
    const uint16_t bits = getFlags(kTagStateMask | kNodeMixed);
    if (fromCatalog)
        return bits == 2 ? 2 : 0;
    return getTagState() == 2 ? static_cast<uint16_t>(bits & (kTagStateMask | kNodeMixed)) : getFlags(kNodeMixed);
}

void DirectoryNode::addChild(DirectoryNode* child, bool sorted)
{
    // Catalog reads compare record depths with this value, so a child needs it before its own
    // children are loaded.
    child->depth_ = static_cast<uint16_t>(depth_ + 1);
    child->setParent(this);
    DirectoryNode** link = &firstChild_;
    if (sorted) {
        const std::string name = child->getName();
        // Stopping only at a strictly greater name puts a child after its equals, ignoring case,
        // so equal names keep their order of arrival.
        while (*link != nullptr && strcasecmp((*link)->getName().c_str(), name.c_str()) <= 0)
            link = &(*link)->nextSibling_;
    } else {
        while (*link != nullptr)
            link = &(*link)->nextSibling_;
    }
    child->nextSibling_ = *link;
    *link = child;
}

int DirectoryNode::createFileList()
{
    if (!fileList_)
        fileList_ = std::make_unique<FileList>();
    return fileList_ ? 0 : -1;
}

// Needs an existing file list, which owns the file once true is returned. With count set the file
// may enter selectedTotals_, but entryTotals_ is left to the caller.
bool DirectoryNode::appendFile(FileNode* file, bool count)
{
    if (file == nullptr || !file->exists())
        return false;
    file->setParent(this);
    fileList_->append(file);
    if (count && isSelectedResult(file->test()))
        selectedTotals_.add(1, file->getSize());
    return true;
}

int DirectoryNode::loadChildren(bool fileList)
{
    if (currentCatalog() != nullptr)
        return loadChildrenFromCatalog(fileList);
    return loadChildrenFromDisk(fileList);
}

int DirectoryNode::loadChildrenFromDisk(bool fileList)
{
    // The media is checked even for a loaded directory, and an error is returned before anything
    // in the tree changes.
    if (DriveEntry* drive = currentDrive())
        if (const EngineErrorCode rc = drive->checkMedia())
            return rc;
    // Children and totals are kept; only a missing file list is added, whatever fileList says.
    if (isLoaded())
        return loadFiles();
    if (fileList && createFileList() != 0)
        return -1;
    selectedTotals_.clear();
    entryTotals_.clear();
    selectionCounts_.clear();
    const uint16_t bits = childTagBits(false);
    const std::string path = searchPath();
    uint32_t selectedSubdirectories = 0;
    for (bool found = startSearch(path, kSubdirectorySearch); found; found = continueSearch()) {
        if (gSearch.attrib & kDirectoryAttribute) {
            if (isDotName(gSearch.name))
                continue;
            auto* child = new DirectoryNode(bits);
            child->loadFound(gSearch);
            addChild(child, true);
            // A partly selected child counts as one selected subdirectory, the same as a full one.
            if (child->test() != 0)
                ++selectedSubdirectories;
        } else if (fileList) {
            appendFile(new FileNode(gSearch, fileTagBits()), true);
        } else if (FileNode* scratch = scratchFor(this)) {
            // Without a list each file passes through the scratch node just long enough to be
            // tested. The tag is set every time because the node is reused from file to file.
            scratch->loadFound(gSearch);
            scratch->setTagState(fileTagBits());
            if (isSelectedResult(scratch->test()))
                selectedTotals_.add(1, gSearch.size);
        }
        // Subdirectories are counted here too, so 3 files and 2 directories give 5 entries,
        // matching the files plus subdirectories that test() adds up.
        entryTotals_.add(1, gSearch.size);
    }
    // Set even when the search found nothing, so an empty directory is not searched again for its
    // children.
    setFlags(kNodeLoaded, kNodeLoaded);
    selectionCounts_.add(selectedTotals_.get(nullptr), selectedSubdirectories);
    return 0;
}

int DirectoryNode::loadChildrenFromCatalog(bool fileList)
{
    CatalogFile* catalog = currentCatalog();
    if (isLoaded())
        return loadFiles();
    if (fileList && createFileList() != 0)
        return -1;
    selectedTotals_.clear();
    entryTotals_.clear();
    selectionCounts_.clear();
    CatalogEntryRecord record;
    // The first read starts at the directory's own position; -1 afterwards continues from the
    // preceding read.
    for (int32_t offset = static_cast<int32_t>(getCatalogPosition());
         catalog->readFile(offset, &record) == eEngineOk; offset = -1) {
        // Taken right after the read, since another catalog read would move it.
        const uint32_t after = catalog->getLastPosition();
        if (fileList) {
            auto* file = new FileNode(fileTagBits());
            file->loadFromCatalog(record, after);
            appendFile(file, true);
        } else if (FileNode* scratch = scratchFor(this)) {
            scratch->loadFromCatalog(record, after);
            scratch->setTagState(fileTagBits());
            if (isSelectedResult(scratch->test()))
                selectedTotals_.add(1, record.getSize());
        }
        entryTotals_.add(1, record.getSize());
    }
    const uint16_t bits = childTagBits(true);
    uint32_t selectedSubdirectories = 0;
    // A second pass from the same position collects the directories. At depth 1, records of depth
    // 2 become children, deeper ones are skipped because they belong to those children, and a
    // record of depth 1 or less ends the subtree.
    for (int32_t offset = static_cast<int32_t>(getCatalogPosition());
         catalog->readDirectory(offset, &record) == eEngineOk && record.getDepth() > depth_; offset = -1) {
        if (record.getDepth() != depth_ + 1)
            continue;
        auto* child = new DirectoryNode(bits);
        child->loadFromCatalog(record, catalog->getLastPosition());
        // Left unsorted, so the children keep the catalog's order.
        addChild(child, false);
        if (child->test() != 0)
            ++selectedSubdirectories;
        entryTotals_.add(1, record.getSize());
    }
    setFlags(kNodeLoaded, kNodeLoaded);
    selectionCounts_.add(selectedTotals_.get(nullptr), selectedSubdirectories);
    return 0;
}

int DirectoryNode::loadFiles()
{
    // An existing list is kept as it is, together with any tags set on its files.
    if (fileList_)
        return 0;
    if (createFileList() != 0)
        return -1;
    if (CatalogFile* catalog = currentCatalog()) {
        CatalogEntryRecord record;
        for (int32_t offset = static_cast<int32_t>(getCatalogPosition());
             catalog->readFile(offset, &record) == eEngineOk; offset = -1) {
            auto* file = new FileNode(fileTagBits());
            file->loadFromCatalog(record, catalog->getLastPosition());
            // Not counted, because loading the directory has already put these files into the
            // totals.
            appendFile(file, false);
        }
        return 0;
    }
    const std::string path = searchPath();
    for (bool found = startSearch(path, kFileListSearch); found; found = continueSearch())
        appendFile(new FileNode(gSearch, fileTagBits()), false);
    return 0;
}

bool DirectoryNode::hasSubdirectories()
{
    if (isLoaded())
        return firstChild_ != nullptr;
    // One flag records that the answer is known and the other holds the answer, so a "no" is
    // remembered as well and the source is read once.
    if (getFlags(kNodeSubdirsCached) == 0) {
        bool has = false;
        if (CatalogFile* catalog = currentCatalog()) {
            CatalogEntryRecord record;
            // The first directory record after this one is a child exactly when it lies deeper, so
            // a single read settles it.
            has = catalog->readDirectory(static_cast<int32_t>(getCatalogPosition()), &record) == eEngineOk &&
                  record.getDepth() > depth_;
        } else {
            for (bool found = startSearch(searchPath(), kDirectoryOnlySearch); found && !has; found = continueSearch())
                has = (gSearch.attrib & kDirectoryAttribute) != 0 && !isDotName(gSearch.name);
        }
        setFlags(static_cast<uint16_t>(kNodeSubdirsCached | (has ? kNodeHasSubdirs : 0)),
                 kNodeSubdirsCached | kNodeHasSubdirs);
    }
    return getFlags(kNodeHasSubdirs) != 0;
}

uint32_t DirectoryNode::countSubdirectories()
{
    uint32_t count = 0;
    if (isLoaded()) {
        for (const DirectoryNode* child = firstChild_; child != nullptr; child = child->nextSibling_)
            ++count;
    } else if (CatalogFile* catalog = currentCatalog()) {
        CatalogEntryRecord record;
        // Stops at the first record that is not deeper than this directory and counts only those
        // one level down.
        for (int32_t offset = static_cast<int32_t>(getCatalogPosition());
             catalog->readDirectory(offset, &record) == eEngineOk && record.getDepth() > depth_; offset = -1)
            if (record.getDepth() == depth_ + 1)
                ++count;
    } else {
        for (bool found = startSearch(searchPath(), kDirectoryOnlySearch); found; found = continueSearch())
            if ((gSearch.attrib & kDirectoryAttribute) != 0 && !isDotName(gSearch.name))
                ++count;
    }
    return count;
}

uint32_t DirectoryNode::countFiles()
{
    uint32_t count = 0;
    if (fileList_) {
        count = static_cast<uint32_t>(fileList_->entries());
    } else if (CatalogFile* catalog = currentCatalog()) {
        CatalogEntryRecord record;
        for (int32_t offset = static_cast<int32_t>(getCatalogPosition());
             catalog->readFile(offset, &record) == eEngineOk; offset = -1)
            ++count;
    } else {
        // Without a list every call reads the directory again, and on disk this replaces any
        // search in progress.
        for (bool found = startSearch(searchPath(), kFileListSearch); found; found = continueSearch())
            ++count;
    }
    return count;
}

FileNode* DirectoryNode::firstFile()
{
    if (fileList_)
        return fileList_->first();
    return firstFileOf(searchPath());
}

// The path matters only for a disk search; a file list or a catalog is used without looking at it.
FileNode* DirectoryNode::firstFileOf(const std::string& path)
{
    if (fileList_)
        return fileList_->first();
    // The old walk is dropped first, so a start that fails leaves nextFile with nothing to
    // continue.
    gWalk = FileWalk{};
    FileNode* scratch = scratchFor(this);
    if (scratch == nullptr)
        return nullptr;
    if (CatalogFile* catalog = currentCatalog()) {
        CatalogEntryRecord record;
        if (catalog->readFile(static_cast<int32_t>(getCatalogPosition()), &record) != eEngineOk)
            return nullptr;
        gWalk = FileWalk{this, true, catalog->getLastPosition()};
        scratch->loadFromCatalog(record, gWalk.catalogOffset);
    } else {
        if (!startSearch(path, kFileWalkSearch))
            return nullptr;
        gWalk = FileWalk{this, false, 0};
        scratch->loadFound(gSearch);
    }
    scratch->setTagState(fileTagBits());
    return scratch;
}

FileNode* DirectoryNode::nextFile()
{
    if (fileList_)
        return fileList_->next();
    FileNode* scratch = scratchFor(this);
    // Returns null if another directory has started a walk since, rather than handing out its
    // files as this one's.
    if (gWalk.directory != this || scratch == nullptr)
        return nullptr;
    if (gWalk.fromCatalog) {
        CatalogFile* catalog = currentCatalog();
        CatalogEntryRecord record;
        if (catalog == nullptr || catalog->readFile(static_cast<int32_t>(gWalk.catalogOffset), &record) != eEngineOk) {
            // Forgetting the walk at its end makes further calls return null instead of reading
            // on.
            gWalk = FileWalk{};
            return nullptr;
        }
        gWalk.catalogOffset = catalog->getLastPosition();
        scratch->loadFromCatalog(record, gWalk.catalogOffset);
    } else {
        if (!continueSearch()) {
            gWalk = FileWalk{};
            return nullptr;
        }
        scratch->loadFound(gSearch);
    }
    scratch->setTagState(fileTagBits());
    return scratch;
}

uint32_t DirectoryNode::computeSelectedTotals(uint32_t* bytes)
{
    if (fileList_) {
        selectedTotals_ = fileList_->computeSelected();
    } else {
        // With no list the files are walked through the scratch node, which ends any other such
        // walk. As in the list's own count, selected files report their volume.
        selectedTotals_.clear();
        DriveList* list = DriveList::current();
        for (FileNode* file = firstFile(); file != nullptr; file = nextFile())
            if (isSelectedResult(file->test())) {
                selectedTotals_.add(1, file->getSize());
                if (list != nullptr)
                    list->noteFirstVolume(file->getVolumeNumber());
            }
    }
    setFlags(0, kNodeTotalsStale);
    return selectedTotals_.get(bytes);
}

uint32_t DirectoryNode::getSelectedTotals(uint32_t* bytes)
{
    // While the criteria count as changed every call recounts, since the stored total may rest on
    // the old ones; otherwise only a stale flag forces it.
    if (currentCriteria().isChanged() || getFlags(kNodeTotalsStale) != 0)
        return computeSelectedTotals(bytes);
    return selectedTotals_.get(bytes);
}

void DirectoryNode::clearFileTags()
{
    if (fileList_)
        fileList_->apply(FileList::eClearAll);
}

// Climbs from this directory towards the root, adjusting the parent's count of selected
// subdirectories at each uniform step. Mode 1 means selected and 2 deselected; 0 works the mode
// out from the counts, which must therefore be up to date before the call.
void DirectoryNode::propagateTag(uint16_t mode)
{
    DirectoryNode* directory = this;
    while (directory != nullptr) {
        uint32_t subdirectories = 0;
        const uint32_t sum = directory->selectionCounts_.get(&subdirectories) + subdirectories;
        const uint32_t entries = directory->entryTotals_.get(nullptr);
        DirectoryNode* parent = directory->getParent();
        const bool mixed = directory->getFlags(kNodeMixed) != 0;
        if (mode == 0) {
            if (sum == 0) {
                directory->setTagState(2);
                mode = 2;
            } else if (sum == entries) {
                directory->setTagState(1);
                mode = 1;
            } else {
                // A partial selection makes every ancestor partial too, so all are marked at once
                // and no count is changed.
                for (DirectoryNode* d = directory; d != nullptr; d = d->getParent())
                    d->setFlags(kNodeMixed, kNodeMixed);
                return;
            }
            // Goes round again on the same directory with the mode now known. With 4 of 4 entries
            // selected, the first pass sets tag 1 and the second clears the mixed flag and raises
            // the parent's count.
            continue;
        }
        if ((mode == 1 && sum == entries) || (mode == 2 && sum == 0)) {
            directory->setFlags(0, kNodeMixed);
            if (parent != nullptr) {
                uint32_t parentSubdirectories = 0;
                const uint32_t parentFiles = parent->selectionCounts_.get(&parentSubdirectories);
                // The parent's entries less its files is its number of subdirectories, and the
                // count may not pass it: 10 entries with 7 files allow at most 3. The decrement
                // below stops at 0 likewise, so the unsigned count cannot wrap.
                if (mode == 1 && parentSubdirectories < parent->entryTotals_.get(nullptr) - parent->countFiles())
                    ++parentSubdirectories;
                else if (mode == 2 && parentSubdirectories != 0)
                    --parentSubdirectories;
                parent->selectionCounts_.set(parentFiles, parentSubdirectories);
            }
        } else {
            // A directory that was already mixed ends the climb, and its ancestors stay as they
            // are.
            if (mixed)
                return;
            directory->setFlags(kNodeMixed, kNodeMixed);
        }
        directory = parent;
    }
}

void DirectoryNode::visit(int mode)
{
    switch (mode) {
    case 2:
        // Only lists marked scan-only are dropped, and not while the directory is expanded.
        if (getFlags(kNodeScanOnly) != 0 && !isExpanded())
            releaseFileList(0);
        break;
    case 4:
        // The tag has to be set before the count below, because files walked without a list take
        // their state from the directory.
        setTagState(1);
        clearFileTags();
        selectionCounts_.set(computeSelectedTotals(nullptr), countSubdirectories());
        break;
    case 5:
        // Nothing is selected any more, so the totals are simply zeroed and the stale flag
        // cleared, with no files read.
        selectedTotals_.clear();
        selectionCounts_.clear();
        setFlags(0, kNodeTotalsStale | kNodeMixed);
        setTagState(2);
        clearFileTags();
        break;
    default:
        break;
    }
}

void DirectoryNode::walkSubtree(int mode)
{
    // Siblings are handled by the loop and only children by recursion, so the stack grows with the
    // depth of the tree, not its width.
    for (DirectoryNode* directory = this; directory != nullptr; directory = directory->nextSibling_) {
        directory->visit(mode);
        if (directory->firstChild_ != nullptr)
            directory->firstChild_->walkSubtree(mode);
    }
}

void DirectoryNode::releaseFileList(int mode)
{
    if (!fileList_)
        return;
    if (mode == 0) {
        fileList_.reset();
        // A list created later starts without the criteria applied, so updateTagState has to apply
        // them again. File pointers taken from the old list are dead from here on.
        setFlags(0, kNodeCriteriaApplied);
    } else {
        clearFileTags();
    }
}

void DirectoryNode::select(bool propagate)
{
    // Individual file tags are cleared before counting, so they cannot outweigh the directory's
    // new state.
    clearFileTags();
    if (firstChild_ != nullptr)
        firstChild_->walkSubtree(4);
    setTagState(1);
    // Everything below has just been selected, so all subdirectories are counted, even when the
    // directory is not loaded.
    selectionCounts_.set(computeSelectedTotals(nullptr), countSubdirectories());
    FileNode::select(propagate);
}

void DirectoryNode::deselect(bool propagate)
{
    selectedTotals_.clear();
    selectionCounts_.clear();
    setFlags(0, kNodeTotalsStale);
    clearFileTags();
    if (firstChild_ != nullptr)
        firstChild_->walkSubtree(5);
    setTagState(2);
    // The counts are already zero, so propagateTag sees a sum of 0, clears the mixed flag and
    // takes one from the parent's subdirectory count if that is not 0.
    if (propagate)
        propagateTag(2);
}

void DirectoryNode::updateTagState()
{
    SelectionCriteria& criteria = currentCriteria();
    const bool changed = criteria.isChanged();
    bool emptyOfSelections = false;
    // A directory with a file list and no subdirectories is settled by its files alone, so its
    // subdirectory count is written as 0.
    if (!hasSubdirectories() && fileList_) {
        const uint32_t files = changed ? computeSelectedTotals(nullptr) : selectedTotals_.get(nullptr);
        selectionCounts_.set(files, 0);
        if (changed)
            propagateTag(0);
        // The flag lets active criteria clear the individual file tags once, so tags the user sets
        // afterwards survive later updates.
        if (criteria.isActive() && getFlags(kNodeCriteriaApplied) == 0) {
            setFlags(kNodeCriteriaApplied, kNodeCriteriaApplied);
            clearFileTags();
            propagateTag(0);
        }
        return;
    }
    if (entryTotals_.get(nullptr) != 0) {
        const uint32_t files = changed ? computeSelectedTotals(nullptr) : selectedTotals_.get(nullptr);
        uint32_t subdirectories = 0;
        // Only the file count is renewed below; the subdirectory count is read here so that it can
        // be written back unchanged.
        selectionCounts_.get(&subdirectories);
        if (!changed) {
            if (criteria.isActive() && getFlags(kNodeCriteriaApplied) == 0) {
                setFlags(kNodeCriteriaApplied, kNodeCriteriaApplied);
                clearFileTags();
                propagateTag(0);
                // With no selected files and both of 2 entries being selected subdirectories,
                // propagateTag finds 2 of 2 and clears the mixed flag, so it is set again here.
                if (files == 0 && subdirectories != 0)
                    setFlags(kNodeMixed, kNodeMixed);
            }
            return;
        }
        selectionCounts_.set(files, subdirectories);
        propagateTag(0);
        // With files selected, the state propagateTag has just worked out stands.
        if (files != 0)
            return;
        emptyOfSelections = subdirectories == 0;
    } else {
        // No entries are counted here, as before loading, so the tag alone tells whether anything
        // is selected.
        emptyOfSelections = getTagState() == 2;
    }
    if (!emptyOfSelections)
        setFlags(kNodeMixed, kNodeMixed);
}
