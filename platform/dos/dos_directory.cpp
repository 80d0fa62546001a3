#include "platform/dos/dos_directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_notices.h"

namespace dos {

namespace {

// Host time stamps follow the kernel's coarse clock, one tick behind at most. A
// directory whose last change is this far behind the clock when it is read cannot
// change again and keep the same stamps.
constexpr long kStampSettleNs = 10'000'000;
constexpr size_t kCachedDirectories = 256;
// What changes a directory's names. The host queues it for every watcher as part of
// the change itself, so another process's change is known at our next call; the
// layer's own changes are expected and pass without a new reading.
constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

struct Name {
    std::string shortName;
    std::string hostName;
    unsigned char type = DT_UNKNOWN;
    // The kept attribute bits as last read; good while the file's inode and change time stay.
    bool keptKnown = false;
    std::optional<uint8_t> kept;
    ino_t keptInode = 0;
    struct timespec keptChanged {};
};

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed {};
    struct timespec modified {};
    // Read after the directory's last change had settled, so a name it lacks is absent.
    bool complete = false;
    int watch = -1;            // the host's change watch on the directory, if it has one
    bool dirty = true;         // the watch told of a change by someone else
    uint64_t checkedRound = 0;
    uint64_t readRound = 0;
    uint64_t cleanRound = 0;   // checked by its watch alone: nothing has changed since it was read
    uint64_t used = 0;
    size_t mangled = 0;
    std::vector<Name> names;   // by DOS name
    bool sideStore = false;    // the drive keeps attributes in a side file
    bool sideRead = false;     // side holds the directory's side file
    std::map<std::string, uint8_t> side;
};

// A change the layer made itself, whose report is still to come.
struct Expected {
    int watch;
    uint32_t kind;
    std::string name;
};

struct Cache {
    std::map<std::string, Listing> listings;
    std::vector<Expected> expected;
    uint64_t round = 1;
    uint64_t uses = 0;
    HostNotices notices;   // the watches' queue; without one every check asks the host
    bool noticesTried = false;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

bool notifier(Cache& c)
{
    if (!c.noticesTried) {
        c.noticesTried = true;
        c.notices.open();
    }
    return c.notices.isOpen();
}

bool under(const std::string& path, const std::string& dir)
{
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

void drop(Cache& c, std::map<std::string, Listing>::iterator it);

// A directory and every listing below it: paths under one that moved or went may
// name other directories from now on.
void dropTree(Cache& c, const std::string& hostDir)
{
    for (auto it = c.listings.begin(); it != c.listings.end();) {
        const auto next = std::next(it);
        if (it->first == hostDir || under(it->first, hostDir))
            drop(c, it);
        it = next;
    }
}

bool expectedChange(Cache& c, const struct inotify_event& e, const char* name)
{
    const uint32_t kind = e.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
        if (it->watch == e.wd && it->kind == kind && it->name == name) {
            c.expected.erase(it);
            return true;
        }
    }
    return false;
}

void takeChange(Cache& c, const struct inotify_event& e, const char* name)
{
    if (e.mask & IN_Q_OVERFLOW) {
        for (auto& [path, l] : c.listings)
            l.dirty = true;
        return;
    }
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        std::vector<std::string> gone;
        for (const auto& [path, l] : c.listings)
            if (l.watch == e.wd)
                gone.push_back(path);
        for (const std::string& path : gone)
            dropTree(c, path);
        return;
    }
    const bool sideFile = std::strcmp(name, kSideFileName) == 0 ||
                          std::string_view(name) == std::string(kSideFileName) + ".new";
    bool looked = false;
    bool ours = false;
    for (auto& [path, l] : c.listings) {
        if (l.watch != e.wd)
            continue;
        if (e.mask & IN_IGNORED) {
            l.watch = -1;
            l.dirty = true;
        } else if (sideFile && l.sideStore) {
            l.sideRead = false;
        } else {
            if (!looked)
                ours = expectedChange(c, e, name);
            looked = true;
            l.dirty = l.dirty || !ours;
        }
    }
}

// Takes every change the watches have queued. The layer's own changes are queued by
// the time its call returns, so whatever is still expected afterwards never comes.
void takeChanges(Cache& c)
{
    if (c.notices.isOpen() && !c.listings.empty())
        c.notices.takeAll([&c](const inotify_event& e, const char* name) { takeChange(c, e, name); });
    c.expected.clear();
}

void watch(Cache& c, const std::string& hostDir, Listing& l)
{
    l.watch = notifier(c) ? c.notices.watch(hostDir, kNameChanges | IN_ONLYDIR) : -1;
    l.dirty = l.watch < 0;
}

void drop(Cache& c, std::map<std::string, Listing>::iterator it)
{
    const int w = it->second.watch;
    c.listings.erase(it);
    if (w < 0)
        return;
    for (const auto& [path, l] : c.listings)
        if (l.watch == w)
            return;   // the same directory by another path keeps the watch
    c.notices.unwatch(w);
    std::erase_if(c.expected, [w](const Expected& e) { return e.watch == w; });
}

void drop(Cache& c, const std::string& hostDir)
{
    const auto it = c.listings.find(hostDir);
    if (it != c.listings.end())
        drop(c, it);
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool earlier(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Stamps earlier than this cannot be repeated by a change made from now on.
struct timespec settledBefore()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    now.tv_nsec -= kStampSettleNs;
    if (now.tv_nsec < 0) {
        now.tv_nsec += 1'000'000'000;
        --now.tv_sec;
    }
    return now;
}

void stamp(Listing& listing, const struct stat& st)
{
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.changed = st.st_ctim;
    listing.modified = st.st_mtim;
}

bool unchanged(const Listing& listing, const struct stat& st)
{
    return listing.device == st.st_dev && listing.inode == st.st_ino && sameTime(listing.changed, st.st_ctim) &&
           sameTime(listing.modified, st.st_mtim);
}

// DOS names for every host name at once, as a fresh reading would give them.
void nameAll(Listing& listing)
{
    std::vector<std::string> hostNames;
    hostNames.reserve(listing.names.size());
    for (const Name& n : listing.names)
        hostNames.push_back(n.hostName);
    const std::vector<std::string> shorts = shortNames(hostNames);
    listing.mangled = 0;
    for (size_t i = 0; i < shorts.size(); ++i) {
        listing.names[i].shortName = shorts[i];
        if (shorts[i] != upperCase(listing.names[i].hostName))
            ++listing.mangled;
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const Name& a, const Name& b) { return a.shortName < b.shortName; });
}

// The watch goes on first, so a change made while the names are read is reported too.
bool readNames(const Drive& drive, const std::string& hostDir, const struct stat& st, Listing& out)
{
    const struct timespec settled = settledBefore();
    watch(cache(), hostDir, out);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostDir.c_str()), closedir);
    if (!dir)
        return false;
    while (const dirent* e = readdir(dir.get())) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (drive.attributes == AttributeStore::sideFile && std::strcmp(e->d_name, kSideFileName) == 0)
            continue;
        Name n;
        n.hostName = e->d_name;
        n.type = e->d_type;
        out.names.push_back(std::move(n));
    }
    nameAll(out);
    out.sideStore = drive.attributes == AttributeStore::sideFile;
    stamp(out, st);
    out.complete = earlier(st.st_ctim, settled);
    return true;
}

void evictOne(Cache& c)
{
    auto oldest = c.listings.begin();
    for (auto it = c.listings.begin(); it != c.listings.end(); ++it)
        if (it->second.used < oldest->second.used)
            oldest = it;
    drop(c, oldest);
}

// The directory's names, checked against the host once per lookup round; null when
// the directory cannot be read (errno set).
Listing* listing(const Drive& drive, const std::string& hostDir, bool reread = false)
{
    Cache& c = cache();
    auto it = c.listings.find(hostDir);
    if (it != c.listings.end() && !reread) {
        Listing& l = it->second;
        if (l.checkedRound != c.round && l.watch >= 0 && !l.dirty)
            l.checkedRound = l.cleanRound = c.round;
        if (l.checkedRound == c.round) {
            l.used = ++c.uses;
            return &l;
        }
    }
    struct stat st {};
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (S_ISREG(st.st_mode))
            errno = ENOTDIR;
        if (it != c.listings.end())
            drop(c, it);
        return nullptr;
    }
    // Without a watch the stamps tell; with one, only a reported change comes here.
    if (it != c.listings.end() && !reread && it->second.watch < 0 && unchanged(it->second, st)) {
        it->second.checkedRound = c.round;
        it->second.used = ++c.uses;
        return &it->second;
    }
    Listing fresh;
    if (!readNames(drive, hostDir, st, fresh)) {
        if (it != c.listings.end())
            drop(c, it);
        return nullptr;
    }
    fresh.checkedRound = fresh.readRound = c.round;
    fresh.used = ++c.uses;
    if (it != c.listings.end() && it->second.watch != fresh.watch) {
        drop(c, it);   // another directory now has the path
        it = c.listings.end();
    }
    if (it == c.listings.end()) {
        if (c.listings.size() >= kCachedDirectories)
            evictOne(c);
        it = c.listings.emplace(hostDir, Listing{}).first;
    }
    it->second = std::move(fresh);
    return &it->second;
}

std::vector<Name>::iterator position(Listing& listing, const std::string& shortName)
{
    return std::lower_bound(listing.names.begin(), listing.names.end(), shortName,
                            [](const Name& n, const std::string& s) { return n.shortName < s; });
}

Name* findName(Listing& listing, const std::string& shortName)
{
    const auto it = position(listing, shortName);
    return it != listing.names.end() && it->shortName == shortName ? &*it : nullptr;
}

// The name and its listing; a name missing from names that may be behind the host is
// looked for again in names read now.
Lookup findIn(const Drive& drive, const std::string& hostDir, const std::string& shortName, Listing*& where,
              Name*& found)
{
    where = listing(drive, hostDir);
    if (where == nullptr)
        return Lookup::unreadable;
    found = findName(*where, shortName);
    const uint64_t round = cache().round;
    if (found == nullptr && !where->complete && where->cleanRound != round && where->readRound != round) {
        where = listing(drive, hostDir, true);
        if (where == nullptr)
            return Lookup::unreadable;
        found = findName(*where, shortName);
    }
    return found != nullptr ? Lookup::found : Lookup::absent;
}

std::optional<uint8_t> kept(const Drive& drive, const std::string& hostDir, Listing& listing, Name& name,
                            const struct stat& st)
{
    if (drive.attributes == AttributeStore::sideFile) {
        // A side file stays as it was read while its directory's watch reports no change
        // to it, or while the directory is settled.
        if (!listing.sideRead || !(listing.complete || listing.watch >= 0)) {
            listing.side = sideFileAttributes(hostDir);
            listing.sideRead = true;
        }
        const auto it = listing.side.find(name.hostName);
        if (it == listing.side.end())
            return std::nullopt;
        return static_cast<uint8_t>(it->second & kAttrKeptBeside);
    }
    if (name.keptKnown && name.keptInode == st.st_ino && sameTime(name.keptChanged, st.st_ctim))
        return name.kept;
    name.kept = keptAttributes(drive.attributes, hostDir, name.hostName);
    name.keptKnown = earlier(st.st_ctim, settledBefore());
    name.keptInode = st.st_ino;
    name.keptChanged = st.st_ctim;
    return name.kept;
}

DirEntry describe(const Drive& drive, const std::string& hostDir, Listing& listing, Name& name)
{
    DirEntry entry;
    entry.shortName = name.shortName;
    entry.hostName = name.hostName;
    struct stat st {};
    const std::string path = hostDir + "/" + name.hostName;
    if (lstat(path.c_str(), &st) != 0) {
        entry.special = true;   // vanished or unreadable: still shown, opening will tell
    } else {
        const DosStamp stamp = stampFromHost(st.st_mtime);
        entry.date = stamp.date;
        entry.time = stamp.time;
        entry.device = st.st_dev;
        entry.inode = st.st_ino;
        entry.hostMode = st.st_mode & 07777;
        entry.special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        if (S_ISDIR(st.st_mode))
            entry.attrib |= kAttrDirectory;
        if (!entry.special && (st.st_mode & S_IWUSR) == 0)
            entry.attrib |= kAttrReadOnly;
        if (S_ISREG(st.st_mode)) {
            entry.tooLarge = static_cast<uint64_t>(st.st_size) > kLargestFile;
            entry.size = entry.tooLarge ? kLargestFile : static_cast<uint32_t>(st.st_size);
        }
    }
    if (entry.special)
        return entry;
    // A file DOS never wrote to has not been backed up either.
    const std::optional<uint8_t> bits = kept(drive, hostDir, listing, name, st);
    entry.attrib |= bits ? *bits : (entry.isDirectory() ? 0 : kAttrArchive);
    return entry;
}

// The cached listing of a directory the current call has checked, for applying the
// layer's own change to it; anything else is dropped, to be read afresh.
Listing* checkedListing(const std::string& hostDir)
{
    Cache& c = cache();
    const auto it = c.listings.find(hostDir);
    if (it == c.listings.end())
        return nullptr;
    if (it->second.checkedRound != c.round) {
        drop(c, it);
        return nullptr;
    }
    return &it->second;
}

// After the layer's own change: the directory's new stamps, so only others' changes
// count as changes.
void restamp(const std::string& hostDir, Listing& listing)
{
    struct stat st {};
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        drop(cache(), hostDir);
        return;
    }
    stamp(listing, st);
    listing.sideRead = false;
}

// The layer's own change to a listing: its report is expected, or without a watch the
// directory's new stamps are taken.
void ownChange(const std::string& hostDir, Listing& listing, uint32_t kind, const std::string& name)
{
    if (listing.watch >= 0)
        cache().expected.push_back({listing.watch, kind, name});
    else
        restamp(hostDir, listing);
}

void addName(const std::string& hostDir, Listing& l, const std::string& hostName, bool isDirectory, uint32_t kind)
{
    Name n;
    n.shortName = upperCase(hostName);
    n.hostName = hostName;
    n.type = isDirectory ? DT_DIR : DT_REG;
    // A valid upper-case name new to the directory keeps itself and moves no other name.
    if (isShortName(hostName) && n.shortName == hostName && findName(l, hostName) == nullptr) {
        l.names.insert(position(l, hostName), std::move(n));
    } else {
        l.names.push_back(std::move(n));
        nameAll(l);
    }
    ownChange(hostDir, l, kind, hostName);
}

void removeName(const std::string& hostDir, Listing& l, const std::string& shortName, uint32_t kind)
{
    const auto it = position(l, shortName);
    if (it == l.names.end() || it->shortName != shortName) {
        l.dirty = true;
        return;
    }
    const std::string hostName = it->hostName;
    l.names.erase(it);
    // A mangled name may have been kept from the one that went.
    if (l.mangled != 0)
        nameAll(l);
    ownChange(hostDir, l, kind, hostName);
}

}  // namespace

void beginLookupRound()
{
    Cache& c = cache();
    // A forked child reading the shared queue would take its parent's notices.
    if (c.notices.forked())
        forgetAllDirectories();
    ++c.round;
    takeChanges(c);
}

bool directoryReadable(const Drive& drive, const std::string& hostDir)
{
    return listing(drive, hostDir) != nullptr;
}

bool listDirectory(const Drive& drive, const std::string& hostDir, std::vector<DirEntry>& out)
{
    out.clear();
    Listing* l = listing(drive, hostDir);
    if (l == nullptr)
        return false;
    out.reserve(l->names.size());
    for (Name& n : l->names)
        out.push_back(describe(drive, hostDir, *l, n));
    return true;
}

bool listMatching(const Drive& drive, const std::string& hostDir, const std::string& pattern,
                  std::vector<DirEntry>& out)
{
    out.clear();
    Listing* l = listing(drive, hostDir);
    if (l == nullptr)
        return false;
    for (Name& n : l->names)
        if (matchesPattern(pattern, n.shortName))
            out.push_back(describe(drive, hostDir, *l, n));
    return true;
}

Lookup lookupEntry(const Drive& drive, const std::string& hostDir, const std::string& shortName, DirEntry& out)
{
    Listing* l = nullptr;
    Name* n = nullptr;
    const Lookup found = findIn(drive, hostDir, shortName, l, n);
    if (found == Lookup::found)
        out = describe(drive, hostDir, *l, *n);
    return found;
}

Lookup lookupDirectory(const Drive& drive, const std::string& hostDir, const std::string& shortName,
                       std::string& hostName)
{
    Listing* l = nullptr;
    Name* n = nullptr;
    const Lookup found = findIn(drive, hostDir, shortName, l, n);
    if (found != Lookup::found)
        return found;
    if (n->type == DT_UNKNOWN) {
        struct stat st {};
        const std::string path = hostDir + "/" + n->hostName;
        n->type = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    if (n->type != DT_DIR)
        return Lookup::absent;
    hostName = n->hostName;
    return Lookup::found;
}

void entryAdded(const std::string& hostDir, const std::string& hostName, bool isDirectory)
{
    if (Listing* l = checkedListing(hostDir))
        addName(hostDir, *l, hostName, isDirectory, IN_CREATE);
}

void entryRemoved(const std::string& hostDir, const std::string& shortName)
{
    if (Listing* l = checkedListing(hostDir))
        removeName(hostDir, *l, shortName, IN_DELETE);
}

void entryMoved(const std::string& fromDir, const std::string& shortName, const std::string& toDir,
                const std::string& hostName, bool isDirectory)
{
    if (Listing* from = checkedListing(fromDir))
        removeName(fromDir, *from, shortName, IN_MOVED_FROM);
    if (Listing* to = checkedListing(toDir))
        addName(toDir, *to, hostName, isDirectory, IN_MOVED_TO);
}

void directoryCreated(const Drive& drive, const std::string& hostDir)
{
    Cache& c = cache();
    dropTree(c, hostDir);
    struct stat st {};
    if (stat(hostDir.c_str(), &st) != 0)
        return;
    Listing made;
    watch(c, hostDir, made);
    stamp(made, st);
    made.complete = true;
    made.sideStore = drive.attributes == AttributeStore::sideFile;
    made.checkedRound = made.readRound = c.round;
    made.used = ++c.uses;
    if (c.listings.size() >= kCachedDirectories)
        evictOne(c);
    c.listings[hostDir] = std::move(made);
}

void attributesChanged(const Drive& drive, const std::string& hostDir)
{
    if (drive.attributes != AttributeStore::sideFile)
        return;   // a file's own change time tells of its extended attribute
    if (Listing* l = checkedListing(hostDir)) {
        l->sideRead = false;
        if (l->watch < 0)
            restamp(hostDir, *l);
    }
}

void directoryChanged(const std::string& hostDir)
{
    dropTree(cache(), hostDir);
}

void forgetAllDirectories()
{
    Cache& c = cache();
    c.listings.clear();
    c.expected.clear();
    c.notices.close();
    c.noticesTried = false;
}

}  // namespace dos
