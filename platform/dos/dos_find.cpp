/*
 * Answers a search from a snapshot: findFirst gathers the matches at once, copies out the first
 * and, if there are more, stores the list under an id written into each record. findNext finds the
 * list by that id and steps through it, so later changes to the directory do not show. The
 * registry is shared by all callers and drops its first entry when full.
 */
#include "platform/dos/dos_find.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_paths.h"

namespace dos {

namespace {

// Searches left unfinished are dropped oldest first beyond this many.
constexpr size_t kMaxSearches = 256;

struct Search {
    std::vector<FindData> results;
    size_t next = 0;
};

std::map<uint32_t, Search>& searches()
{
    static std::map<uint32_t, Search> open;
    return open;
}

// Skips 0 when the counter wraps, so a fresh FindData, whose search is 0, never matches a stored
// search.
uint32_t nextSearchId()
{
    static uint32_t id = 0;
    return ++id == 0 ? ++id : id;
}

// Copies at most 12 characters of the name; the zero-filled array in FindData supplies the
// terminator.
FindData record(const std::string& name, uint8_t attrib, uint16_t date, uint16_t time, uint32_t size, bool tooLarge)
{
    FindData d;
    d.attrib = attrib;
    d.date = date;
    d.time = time;
    d.size = size;
    d.tooLarge = tooLarge;
    std::strncpy(d.name, name.c_str(), sizeof d.name - 1);
    return d;
}

// DOS shows a label longer than eight characters with a dot after the eighth.
std::string labelEntryName(const std::string& label)
{
    return label.size() > 8 ? label.substr(0, 8) + "." + label.substr(8) : label;
}

}  // namespace

unsigned findFirst(const std::string& pattern, unsigned attrib, FindData* out)
{
    ResolvedPath r;
    if (const int err = resolvePath(pattern, r, true)) {
        errno = err;
        return err == eAcces ? kDosNotReady : kDosPathNotFound;
    }
    if (r.isRoot()) {
        errno = eNoEnt;
        return kDosFileNotFound;
    }
    // One component means the leaf sits directly in the root, where a label can match and the dot
    // entries are left out.
    const bool inRoot = r.path.components.size() == 1;
    Search search;
    if ((attrib & kAttrVolume) && inRoot && !r.drive->label.empty() &&
        matchesPattern(r.leaf, labelEntryName(r.drive->label)))
        search.results.push_back(record(labelEntryName(r.drive->label), kAttrVolume, r.drive->labelStamp.date,
                                        r.drive->labelStamp.time, 0, false));
    if (attrib != kAttrVolume) {
        std::vector<DirEntry> entries;
        if (!isWild(r.leaf)) {
            if (r.exists)
                entries.push_back(r.entry);
        } else if (!listMatching(*r.drive, r.parentHost, r.leaf, entries)) {
            errno = eNoEnt;
            return kDosPathNotFound;
        }
        if (!inRoot && (attrib & kAttrDirectory)) {
            for (const char* dots : {".", ".."})
                if (matchesPattern(r.leaf, dots))
                    search.results.push_back(record(dots, kAttrDirectory, 0, 0, 0, false));
        }
        // An entry is dropped if it has one of these bits and the caller did not ask for it: with
        // attrib 10h, a hidden directory (12h) still has 02h left over and is skipped. Other
        // attribute bits never exclude an entry.
        const unsigned special = kAttrHidden | kAttrSystem | kAttrDirectory;
        for (const DirEntry& e : entries)
            if ((e.attrib & special & ~attrib) == 0)
                search.results.push_back(record(e.shortName, e.attrib, e.date, e.time, e.size, e.tooLarge));
    }
    if (search.results.empty()) {
        errno = eNoEnt;
        return kDosNoMoreFiles;
    }
    const uint32_t id = nextSearchId();
    for (FindData& d : search.results)
        d.search = id;
    if (searches().size() >= kMaxSearches)
        searches().erase(searches().begin());
    *out = search.results[0];
    // Record 0 is already handed out. A search with a single match is not stored, so findNext
    // misses its id and reports the end.
    search.next = 1;
    if (search.results.size() > 1)
        searches()[id] = std::move(search);
    return 0;
}

unsigned findNext(FindData* out)
{
    const auto it = searches().find(out->search);
    if (it == searches().end()) {
        errno = eNoEnt;
        return kDosNoMoreFiles;
    }
    *out = it->second.results[it->second.next++];
    // Dropping the search along with its last record means a stored one always has a record left
    // to read above.
    if (it->second.next >= it->second.results.size())
        searches().erase(it);
    return 0;
}

void findClose(FindData* data)
{
    searches().erase(data->search);
}

void findCloseAll()
{
    searches().clear();
}

}  // namespace dos
