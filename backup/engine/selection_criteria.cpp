/*
 * Holds the user's selection rules and tests files against them. The test runs from strongest to
 * weakest: the file's own tag, then archive bit, excluded attributes, date window and patterns,
 * and last the parent directory's tag. Setters raise changed_, which stays up until setChanged
 * lowers it. The object owns its pattern strings; firstPattern and nextPattern share one stored
 * iterator, while test and the copy constructor use iterators of their own.
 */
#include "backup/engine/selection_criteria.h"

#include <cstring>

#include "backup/engine/directory_node.h"
#include "backup/engine/file_record.h"
#include "platform/rwtools/rwcstring.h"

namespace {

// The DOS date layout: seven bits of years since 1980, four of month, five of day. (0, 1, 1) gives
// 33 and (119, 12, 31) gives 60928 + 384 + 31 = 61343, the two default bounds.
uint16_t packTriple(uint16_t years, uint16_t month, uint16_t day)
{
    return static_cast<uint16_t>((years << 9) | ((month & 0x0F) << 5) | (day & 0x1F));
}

uint16_t unpackTriple(uint16_t date, uint16_t* years, uint16_t* month, uint16_t* day)
{
    *years = date >> 9;
    *month = (date >> 5) & 0x0F;
    *day = date & 0x1F;
    return date;
}

// The eleven-position form of a pattern or a name (eight name and three extension
// positions, no dot).
void expand(const char* text, char out[11])
{
    // Starting from all '?' lets '*' work by merely skipping ahead. "*.TXT" becomes eight '?' and
    // TXT, and "A.C" becomes A, seven blanks, C and two blanks.
    std::memset(out, '?', 11);
    size_t pos = 0;
    size_t partEnd = 8;
    for (const char* p = text; *p != '\0' && pos < 11; ++p) {
        if (*p == '*') {
            if (pos < partEnd)
                pos = partEnd;
        } else if (*p == '.') {
            while (pos < partEnd)
                out[pos++] = ' ';
            partEnd = 11;
        } else {
            out[pos++] = *p;
        }
    }
    // Without a dot the extension is blank, so "*" matches only names that have no extension,
    // while "*.*" matches those with one too.
    for (; pos < 11; ++pos)
        out[pos] = ' ';
}

}  // namespace

SelectionCriteria::SelectionCriteria() : patterns_(new RWSlistCollectables) {}

// Copies the strings themselves, since each object destroys its own. The stored iterator stays
// null because the other's walks the other's list.
SelectionCriteria::SelectionCriteria(const SelectionCriteria& other)
    : archiveOnly_(other.archiveOnly_),
      excludedMask_(other.excludedMask_),
      afterDate_(other.afterDate_),
      beforeDate_(other.beforeDate_),
      patterns_(new RWSlistCollectables),
      changed_(other.changed_),
      excludeMode_(other.excludeMode_)
{
    RWSlistCollectablesIterator it(*other.patterns_);
    while (RWCollectable* item = it())
        patterns_->append(new RWCollectableString(static_cast<RWCollectableString*>(item)->data()));
}

SelectionCriteria::~SelectionCriteria()
{
    // The iterator refers to the list, and the list has to destroy its strings before it is
    // deleted itself.
    delete patternIterator_;
    patterns_->clearAndDestroy();
    delete patterns_;
}

void SelectionCriteria::setArchiveOnly(uint16_t flag)
{
    archiveOnly_ = flag;
    changed_ = 1;
}

void SelectionCriteria::setMaskBit(uint8_t bit, uint16_t flag)
{
    excludedMask_ = static_cast<uint8_t>(flag ? (excludedMask_ | bit) : (excludedMask_ & ~bit));
    changed_ = 1;
}

void SelectionCriteria::setAfterDate(uint16_t years, uint16_t month, uint16_t day)
{
    setAfterDateWord(packTriple(years, month, day));
}

void SelectionCriteria::setBeforeDate(uint16_t years, uint16_t month, uint16_t day)
{
    setBeforeDateWord(packTriple(years, month, day));
}

uint16_t SelectionCriteria::getAfterDate(uint16_t* years, uint16_t* month, uint16_t* day) const
{
    return unpackTriple(afterDate_, years, month, day);
}

uint16_t SelectionCriteria::getBeforeDate(uint16_t* years, uint16_t* month, uint16_t* day) const
{
    return unpackTriple(beforeDate_, years, month, day);
}

void SelectionCriteria::setAfterDateWord(uint16_t date)
{
    afterDate_ = date;
    changed_ = 1;
}

void SelectionCriteria::setBeforeDateWord(uint16_t date)
{
    beforeDate_ = date;
    changed_ = 1;
}

int SelectionCriteria::addPattern(const char* text)
{
    const RWCollectableString probe(text);
    // A pattern already listed is refused with 0 and leaves changed_ as it was.
    if (patterns_->contains(&probe))
        return 0;
    patterns_->append(new RWCollectableString(text));
    changed_ = 1;
    return 1;
}

void SelectionCriteria::removePattern(const char* text)
{
    const RWCollectableString probe(text);
    // The iterator may stand on the pattern; start it over rather than leave it dangling.
    if (patternIterator_ != nullptr)
        patternIterator_->reset();
    patterns_->removeAndDestroy(&probe);
    changed_ = 1;
}

// Restarts the one shared iterator, so only one walk can be under way at a time; before the first
// call here nextPattern returns null.
const char* SelectionCriteria::firstPattern()
{
    if (patternIterator_ == nullptr)
        patternIterator_ = new RWSlistCollectablesIterator(*patterns_);
    patternIterator_->reset();
    return nextPattern();
}

const char* SelectionCriteria::nextPattern()
{
    if (patternIterator_ == nullptr)
        return nullptr;
    RWCollectable* item = (*patternIterator_)();
    return item == nullptr ? nullptr : static_cast<RWCollectableString*>(item)->data();
}

void SelectionCriteria::setExcludeMode(uint16_t flag)
{
    excludeMode_ = flag;
    changed_ = 1;
}

// The exclude mode is left out because it has no effect while the pattern list is empty.
bool SelectionCriteria::isActive() const
{
    return archiveOnly_ != 0 || excludedMask_ != 0 || afterDate_ != kDefaultAfterDate ||
           beforeDate_ != kDefaultBeforeDate || !patterns_->isEmpty();
}

bool SelectionCriteria::matches(const char* pattern, const char* name)
{
    char p[11];
    char n[11];
    expand(pattern, p);
    expand(name, n);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i])
            return false;
    return true;
}

int SelectionCriteria::test(const FileNode& node) const
{
    FileRecordData data;
    node.read(&data);
    const DirectoryNode* parent = node.getParent();
    // A node without a parent counts as having an untagged-by-rule parent state of 0, so only its
    // own tag and the criteria decide.
    return test(node.getTagState(), data, parent == nullptr ? 0 : parent->getTagState());
}

int SelectionCriteria::test(uint16_t tagState, const FileRecordData& file, uint16_t parentTagState) const
{
    // The user's own tag or untag wins over the criteria, which are not looked at then.
    if (tagState == 1)
        return 1;
    if (tagState == 2)
        return 0;
    const uint8_t attributes = file.getAttribute();
    if (archiveOnly_ != 0 && (attributes & 0x20) == 0)
        return 3;
    if (attributes & excludedMask_)
        return 3;
    // Years sit in the top bits, so packed dates compare in calendar order; both bounds belong to
    // the window.
    const uint16_t date = file.getDate();
    if (date < afterDate_ || date > beforeDate_)
        return 3;
    if (!patterns_->isEmpty()) {
        const std::string name = file.getName();
        bool matched = false;
        RWSlistCollectablesIterator it(*patterns_);
        while (RWCollectable* item = it())
            if (matches(static_cast<RWCollectableString*>(item)->data(), name.c_str())) {
                matched = true;
                break;
            }
        // In include mode a file without a match is excluded, in exclude mode a file with one:
        // both are cases where the two sides are equal.
        if (matched == (excludeMode_ != 0))
            return 3;
    }
    // A file that passes the criteria under an untagged directory gives 0, not selected, rather
    // than 3.
    return parentTagState == 2 ? 0 : 1;
}
