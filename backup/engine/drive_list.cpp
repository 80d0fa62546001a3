/*
 * Builds the list of drives from live DOS calls or from a catalog's drive records, and loads and
 * scans the directory trees below them. Constructing a list makes it the current one, and a drive
 * consults that current list to decide whether its tree comes from the catalog or from the disk.
 * The selection scan runs in steps: the caller starts with state 0 and repeats scanStep until
 * phase 4. Its position is kept in the list itself, so a list can carry one scan at a time.
 */
#include "backup/engine/drive_list.h"

#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/record_store.h"
#include "backup/engine/selection_criteria.h"
#include "platform/dos/arena.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/le_bytes.h"
#include "platform/win/kernel.h"

DriveList* DriveList::current_ = nullptr;

namespace {

constexpr unsigned kLabelSearch = 0x08;
// Read-only, hidden, system and directory, 0x01 + 0x02 + 0x04 + 0x10, so that a root whose first
// entry is one of these still yields a stamp.
constexpr unsigned kFirstEntrySearch = 0x17;

dos::Registers dosCall(uint16_t ax, uint16_t dx = 0)
{
    dos::Registers r;
    r.ax = ax;
    r.dx = dx;
    dos::interrupts().issue(0x21, r);
    return r;
}

std::string rootText(uint16_t drive)
{
    return std::string(1, static_cast<char>('A' + drive)) + ":";
}

// Looks for the root's volume label, or failing that (when `firstEntry`) for its first
// entry of any kind; the found entry's name, date and time.
bool findRootStamp(uint16_t drive, bool firstEntry, std::string* label, uint16_t* date, uint16_t* time)
{
    dos::FindData found;
    const std::string pattern = rootText(drive) + "\\*.*";
    if (dos::findFirst(pattern, kLabelSearch, &found) == 0 && (found.attrib & kLabelSearch) != 0) {
        dos::findClose(&found);
        if (label != nullptr) {
            std::string name = found.name;
            // A label is returned in the form of an 8.3 name, with a dot after the eighth
            // character: BACKUPDI.SK1 stands for BACKUPDISK1.
            if (const size_t dot = name.find('.'); dot != std::string::npos)
                name.erase(dot, 1);
            *label = name;
        }
        *date = found.date;
        *time = found.time;
        return true;
    }
    // Without a label the first root entry stands in for it, but gives only the stamp and no name.
    // When this finds nothing either, date and time keep what the caller put in them.
    if (firstEntry && dos::findFirst(pattern, kFirstEntrySearch, &found) == 0) {
        dos::findClose(&found);
        *date = found.date;
        *time = found.time;
        return true;
    }
    return false;
}

bool isRamDisk(uint16_t drive)
{
    // This DOS function counts drives from 1 for A, while the rest of the code counts from 0. It
    // answers with a real-mode pointer in DS:BX, which has to be translated before it can be read.
    dos::Registers r = dosCall(0x3200, static_cast<uint16_t>(drive + 1));
    if (r.al() != 0)
        return false;
    const uint8_t* block = dos::arena().atRealMode(dos::makeRealMode(r.ds, r.bx), dos::kDpbSize);
    // A hard disk normally carries two copies of its FAT, so a single copy on a small volume,
    // highest cluster below 4096, is taken for a RAM disk.
    return block != nullptr && block[dos::kDpbFatCount] == 1 && dos::leWord(block + dos::kDpbHighestCluster) < 0x1000;
}

bool isCdromDrive(uint16_t drive)
{
    dos::Registers r;
    r.ax = 0x150B;
    r.bx = 0;
    r.cx = drive;
    dos::interrupts().issue(0x2F, r);
    // Both registers count: 0xADAD in BX shows that the CD-ROM extensions answered at all, and AX
    // that the drive is one of theirs. BX was cleared before the call, so the mark can only come
    // from the answer.
    return r.ax != 0 && r.bx == 0xADAD;
}

SelectionCriteria& defaultCriteria()
{
    static SelectionCriteria criteria;
    return criteria;
}

}  // namespace

bool initSelectionModel()
{
    // Frees the stores of an earlier call first, so calling this again starts with two new ones
    // and leaks nothing.
    termSelectionModel();
    // A drive without its medium fails its calls instead of asking the user.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    gNodeStore = new RecordStore(NodeRecordData::kSize);
    gFileStore = new RecordStore(FileRecordData::kSize);
    return gNodeStore != nullptr && gFileStore != nullptr;
}

void termSelectionModel()
{
    delete gNodeStore;
    delete gFileStore;
    // Cleared so that a second call deletes null pointers, which does nothing.
    gNodeStore = nullptr;
    gFileStore = nullptr;
}

bool dosDriveExists(uint16_t drive)
{
    // With a single floppy drive DOS still accepts B as a second name for A. Bits 6 and 7 of the
    // equipment word hold the number of floppy drives less one, so zero there means that B is not
    // a drive of its own.
    if (drive == 1) {
        dos::Registers r;
        dos::interrupts().issue(0x11, r);
        if ((r.ax & 0x00C0) == 0)
            return false;
    }
    // DOS ignores the selection of a drive that does not exist, so reading the current drive back
    // gives the answer: with C current and no Z, selecting 25 reads back 2. The saved drive must
    // be selected again at the end, because the probe changes the default drive.
    const uint8_t saved = dosCall(0x1900).al();
    dosCall(0x0E00, drive);
    const uint8_t readBack = dosCall(0x1900).al();
    dosCall(0x0E00, saved);
    return readBack == drive;
}

uint16_t getDriveKind(uint16_t drive)
{
    if (!dosDriveExists(drive))
        return kDriveNone;
    switch (dos::windowsDriveType(drive)) {
    case 2:
        return kDriveRemovable;
    case 3:
        return isRamDisk(drive) ? kDriveRamDisk : kDriveFixed;
    // Windows reports a CD-ROM drive as a remote one, so only the CD-ROM extensions can tell it
    // from a network drive.
    case 4:
        return isCdromDrive(drive) ? kDriveCdrom : kDriveNetwork;
    default:
        return kDriveOther;
    }
}

// For these kinds the label and stamp are read when the root is loaded and checked again in
// checkMedia; for fixed, network and RAM drives the DosDrive constructor reads them once.
bool isRemovableKind(uint16_t kind)
{
    return kind == kDriveOther || kind == kDriveRemovable || kind == kDriveCdrom;
}

bool isDosDriveReady(uint16_t drive)
{
    const uint16_t kind = getDriveKind(drive);
    const std::string root = rootText(drive) + "\\";
    if (kind == kDriveRemovable)
        return dos::access(root, 0) == 0;
    if (kind == kDriveCdrom) {
        dos::FindData found;
        if (dos::findFirst(root + "*.*", kLabelSearch, &found) != 0)
            return false;
        dos::findClose(&found);
    }
    return true;
}

SelectionCriteria& currentCriteria()
{
    DriveList* list = DriveList::current();
    return list == nullptr ? defaultCriteria() : list->getCriteria();
}

DriveEntry::DriveEntry(uint16_t kind, uint16_t drive) : kind_(kind), drive_(drive) {}

DriveEntry::~DriveEntry()
{
    freeTree();
}

std::string DriveEntry::getDisplayName() const
{
    return getSecondName() + "\\" + label_;
}

std::string DriveEntry::getDirectoryPath(const DirectoryNode* directory) const
{
    return directory == nullptr ? std::string() : directory->getRelativePath();
}

// Keeps the label together with the date and time of the entry it came from. That stamp is what
// checkMedia later compares with the medium in the drive.
void DriveEntry::readLabel()
{
    label_ = "no label";
    std::string found;
    if (findRootStamp(drive_, false, &found, &entryDate_, &entryTime_)) {
        label_ = found;
        return;
    }
    // An unlabelled medium still needs a stamp, but only for the kinds that checkMedia compares.
    if (isRemovableKind(kind_))
        findRootStamp(drive_, true, nullptr, &entryDate_, &entryTime_);
}

// Replaces the drive's tree with a new root and its children, and makes this drive the current
// one. Returns 0 or the error code of the step that failed.
int DriveEntry::loadRoot(bool fileList, uint16_t tagBits)
{
    DriveList* list = DriveList::current();
    if (list != nullptr)
        list->setCurrentDrive(this);
    if (CatalogFile* catalog = list == nullptr ? nullptr : list->getCatalogFile()) {
        CatalogEntryRecord record;
        // Read before the old tree is freed, so a failed read leaves that tree as it was.
        if (const EngineErrorCode rc = catalog->readDirectory(static_cast<int32_t>(catalogPosition_), &record))
            return rc;
        freeTree();
        root_ = new DirectoryNode(tagBits);
        root_->loadFromCatalog(record, catalog->getLastPosition());
        root_->setDepth(record.getDepth());
        return root_->loadChildren(fileList);
    }
    // Takes the stamp anew at the moment the tree is read, so that checkMedia compares against the
    // medium this tree came from.
    if (isRemovableKind(kind_))
        readLabel();
    freeTree();
    root_ = new DirectoryNode(tagBits);
    FileRecordData data;
    if (kind_ <= kDriveCdrom)
        data.setName((rootText(drive_) + "\\").c_str());
    data.setAttribute(0x10);
    root_->write(data);
    return root_->loadChildren(fileList);
}

void DriveEntry::freeTree()
{
    delete root_;
    // The list's destructor frees the trees before the entries are destroyed, and the entry's
    // destructor calls this again; the null makes that second call harmless.
    root_ = nullptr;
}

EngineErrorCode DriveEntry::checkMedia()
{
    DriveList* list = DriveList::current();
    // A list made from a catalog does not need the medium in the drive.
    if (list != nullptr && list->getCatalogFile() != nullptr)
        return eEngineOk;
    if (!isDosDriveReady(drive_))
        return eNoMediaPresent;
    if (isRemovableKind(kind_)) {
        uint16_t date = 0;
        uint16_t time = 0;
        // Uses the same search order as readLabel, label first and then first entry; any other
        // order would report a change on an unchanged medium.
        findRootStamp(drive_, true, nullptr, &date, &time);
        if (date != entryDate_ || time != entryTime_)
            return eMediumChanged;
    }
    return eEngineOk;
}

DosDrive::DosDrive(uint16_t drive, uint16_t kind) : DriveEntry(kind, drive)
{
    // Removable kinds get no label here, so building the list does not search drives that may be
    // empty.
    if (!isRemovableKind(kind) && kind != kDriveNone && kind <= kDriveCdrom)
        readLabel();
}

DosDrive::DosDrive(const CatalogDriveRecord& record, uint32_t rootPosition)
    : DriveEntry(record.getDriveKind(), record.getDriveNumber())
{
    label_ = record.getLabel();
    mediumPosition_ = record.getMediumPosition();
    catalogPosition_ = rootPosition;
}

std::string DosDrive::getDisplayName() const
{
    return getRootPath() + label_;
}

std::string DosDrive::getDirectoryPath(const DirectoryNode* directory) const
{
    return getRootPath() + DriveEntry::getDirectoryPath(directory);
}

std::string DosDrive::getRootPath() const
{
    return rootText(drive_);
}

DriveList::DriveList()
{
    for (uint16_t drive = 0; drive < 26; ++drive) {
        const uint16_t kind = getDriveKind(drive);
        if (kind != kDriveNone)
            append(new DosDrive(drive, kind));
    }
    // Each probe in getDriveKind selects the former drive again, so this still finds the default
    // drive from before the loop. The result is null if that drive is not in the list.
    currentDrive_ = findDrive(dosCall(0x1900).al());
    criteria_ = std::make_unique<SelectionCriteria>();
    scratch_ = std::make_unique<FileNode>(0);
    iterator_ = std::make_unique<RWSlistCollectablesIterator>(*this);
    current_ = this;
}

DriveList::DriveList(CatalogFile* catalog) : catalog_(catalog)
{
    // Header and trailer must both be readable before a drive is added; otherwise the list stays
    // empty and catalogResult_ holds the reason. The catalog is only borrowed: the destructor does
    // not delete it, so it must outlive its use by the list.
    catalogResult_ = catalog == nullptr ? eInvalidArgument : catalog->readHeader(nullptr, nullptr);
    if (catalogResult_ == eEngineOk)
        catalogResult_ = catalog->readTrailer(nullptr);
    CatalogDriveRecord record;
    if (catalogResult_ == eEngineOk)
        for (EngineErrorCode rc = catalog->readFirstDrive(&record); rc == eEngineOk;
             rc = catalog->readNextDrive(&record)) {
            const uint16_t kind = record.getDriveKind();
            if (kind != kDriveNone && kind != 7 && kind != 8)
                append(new DosDrive(record, catalog->getLastPosition()));
        }
    criteria_ = std::make_unique<SelectionCriteria>();
    scratch_ = std::make_unique<FileNode>(0);
    iterator_ = std::make_unique<RWSlistCollectablesIterator>(*this);
    current_ = this;
}

DriveList::~DriveList()
{
    // The trees go first, while this list is still the current one. The iterators go next, before
    // the items they walk over are destroyed.
    RWSlistCollectablesIterator it(*this);
    while (RWCollectable* item = it())
        static_cast<DriveEntry*>(item)->freeTree();
    scanIterator_.reset();
    iterator_.reset();
    clearAndDestroy();
    // A newer list may have become current in the meantime and must stay so.
    if (current_ == this)
        current_ = nullptr;
}

// This and next share one iterator, so two such walks cannot be nested. findDrive brings its own
// iterator and can be called in the middle of a walk.
DriveEntry* DriveList::first()
{
    iterator_->reset();
    return static_cast<DriveEntry*>((*iterator_)());
}

DriveEntry* DriveList::next()
{
    return static_cast<DriveEntry*>((*iterator_)());
}

DriveEntry* DriveList::findDrive(uint16_t drive)
{
    RWSlistCollectablesIterator it(*this);
    while (RWCollectable* item = it())
        if (static_cast<DriveEntry*>(item)->getDriveNumber() == drive)
            return static_cast<DriveEntry*>(item);
    return nullptr;
}

DriveEntry* DriveList::setCurrentDrive(DriveEntry* entry)
{
    // Null changes nothing, so passing it simply asks for the current drive.
    if (entry != nullptr)
        currentDrive_ = entry;
    return currentDrive_;
}

void DriveList::noteFirstVolume(uint32_t volume)
{
    // Zero means that none is noted yet: the first non-zero volume of a scan stays, and scanStep
    // hands it out at the end.
    if (scanFirstVolume_ == 0)
        scanFirstVolume_ = volume;
}

void DriveList::advanceScanDrive()
{
    // Becomes null behind the last drive, which the next scanStep takes as the end of the scan.
    scanDrive_ = static_cast<DriveEntry*>((*scanIterator_)());
    scanDirectory_ = nullptr;
    scanStartRoot_ = nullptr;
}

// Does one piece of work per call: start, pass over an untagged drive, total one directory, or
// finish. The caller gets control back in between and can tell from the phase what was done.
void DriveList::scanStep(ScanState& state)
{
    if (state.state == 0) {
        scanSavedDrive_ = currentDrive_;
        selectedTotals_.clear();
        scanIterator_ = std::make_unique<RWSlistCollectablesIterator>(*this);
        scanFirstVolume_ = 0;
        advanceScanDrive();
        state.state = 3;
        state.phase = 1;
        return;
    }
    if (scanDrive_ == nullptr) {
        state.phase = 4;
        // The scan moved the current drive along with it, so the one from before the start is put
        // back.
        currentDrive_ = scanSavedDrive_;
        scanIterator_.reset();
        criteria_->setChanged(0);
        state.volume = scanFirstVolume_;
        return;
    }
    // An untagged drive is passed over without loading its tree.
    if (scanDirectory_ == nullptr && scanDrive_->getTagState() == 0) {
        advanceScanDrive();
        state.phase = 1;
        return;
    }
    if (scanDirectory_ == nullptr) {
        currentDrive_ = scanDrive_;
        if (scanDrive_->getRoot() == nullptr)
            scanDrive_->loadRoot(true, 0);
        scanDirectory_ = scanDrive_->getRoot();
        scanStartRoot_ = scanDirectory_;
        if (scanDirectory_ == nullptr) {
            advanceScanDrive();
            state.phase = 1;
            return;
        }
    }
    DirectoryNode* directory = scanDirectory_;
    uint32_t bytes = 0;
    const uint32_t files = directory->computeSelectedTotals(&bytes);
    selectedTotals_.add(files, bytes);
    state.directory = directory;
    state.phase = 3;
    // A directory not read so far is loaded just for this scan, and its children are marked so
    // that finishScanDirectory can drop them again. Children that were loaded before carry no mark
    // from here and stay.
    if (directory->test() != 0 && !directory->isLoaded() && !criteria_->isChanged()) {
        directory->loadChildren(false);
        for (DirectoryNode* child = directory->getFirstChild(); child != nullptr; child = child->getNextSibling())
            child->setFlags(kNodeScanOnly, kNodeScanOnly);
    }
    if (criteria_->isChanged())
        directory->updateTagState();
    // Comes last because it moves scanDirectory_ on, and the choice of the next directory depends
    // on the children loaded just above.
    finishScanDirectory();
}

// Pre-order: first child, else next sibling, else up, dropping on the way the
// directories loaded only for the scan.
void DriveList::finishScanDirectory()
{
    DirectoryNode* directory = scanDirectory_;
    if (directory->getFirstChild() != nullptr) {
        scanDirectory_ = directory->getFirstChild();
        return;
    }
    if (directory != scanStartRoot_ && directory->getNextSibling() != nullptr) {
        scanDirectory_ = directory->getNextSibling();
        return;
    }
    // Climbs from a last sibling. With root children A and B, and A1 and A2 below A, the order is
    // root, A, A1, A2; the climb then drops marked children of A and goes on to B. After B it
    // drops marked children of the root and leaves the drive.
    for (DirectoryNode* ancestor = directory == scanStartRoot_ ? nullptr : directory->getParent();
         ancestor != nullptr; ancestor = ancestor->getParent()) {
        DirectoryNode* child = ancestor->getFirstChild();
        while (child != nullptr) {
            // Fetched before the child is removed and deleted, since its link is gone afterwards.
            DirectoryNode* next = child->getNextSibling();
            if (child->getFlags(kNodeScanOnly) != 0) {
                ancestor->removeChild(child);
                delete child;
            }
            child = next;
        }
        // With no children left, the loaded flag is cleared so that a later visit reads the
        // directory again instead of taking it for empty.
        if (ancestor->getFirstChild() == nullptr)
            ancestor->setFlags(0, kNodeLoaded);
        if (ancestor == scanStartRoot_)
            break;
        if (ancestor->getNextSibling() != nullptr) {
            scanDirectory_ = ancestor->getNextSibling();
            return;
        }
    }
    advanceScanDrive();
}
