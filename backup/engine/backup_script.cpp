/*
 * Turns an INI-like text file into a BackupScript and writes one back. parseBackupScript loads the
 * whole file, then hands it line by line to a ScriptReader, which remembers the current section,
 * the open pattern list and the end of the pattern chain between lines. A bracketed line selects
 * the section, and the section decides whether the next lines are keywords, key=value pairs, list
 * markers or patterns. The first nonzero code stops the parse, leaving the fields already stored
 * as they are. writeBackupScript emits the sections in enum order from the same tables the reader
 * searches, so a name changed in a table changes in both directions.
 */
#include "backup/engine/backup_script.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_files.h"
#include "platform/dos/text_case.h"

namespace {

// The values index kSectionNames, so both lists must keep the same order. sNone equals the -1 that
// indexIn returns for an unknown name, which lets readLine cast the search result directly.
enum Section {
    sNone = -1, sOperation, sMode, sTapeInfo, sSetInfo, sTapeDevice, sSource, sDestination,
    sClearArchive, sRestoreInfo, sCriteria
};

const char* const kSectionNames[] = {
    "OPERATION", "MODE", "TAPE INFO", "SAVE SET INFO", "TAPE DEVICE INFO", "SOURCE", "DESTINATION",
    "CLEAR ARCHIVE BIT", "RESTORE INFO", "CRITERIA",
};
constexpr int kSectionCount = sizeof(kSectionNames) / sizeof(kSectionNames[0]);

// Stored values are the table index plus one, which keeps 0 free for "none": RESTORE is at index 1
// and is stored as 2. Reordering a table would change the meaning of stored values.
const char* const kOperations[] = {"BACKUP", "RESTORE", "VERIFY"};
const char* const kModes[] = {"FULL", "SELECTIVE", "BLIND"};
const char* const kOverwrites[] = {"PROMPT", "ALLWAYS", "NEVER"};   // overwrite 3, 4, 5
// Readers and writers rely on this layout: an even index is a start and an odd one an end, with
// the include pair before the exclude pair.
const char* const kListMarkers[] = {
    "INCLUDE LIST START", "INCLUDE LIST END", "EXCLUDE LIST START", "EXCLUDE LIST END",
};

// The letters of the excluded-attribute mask, in the order they are written.
struct AttributeLetter {
    char letter;
    uint8_t bit;
};
const AttributeLetter kAttributeLetters[] = {{'A', 0x20}, {'S', 0x04}, {'H', 0x02}, {'R', 0x01}};

// Zero is also what each helper returns for a line that was read well, so the parse loop goes on
// while it sees this value.
constexpr int kEnd = 0;
constexpr int kBadSection = -2;
constexpr int kUnknown = -3;
constexpr int kBadChoice = -4;
constexpr int kTooLong = -5;
constexpr int kBadValue = -6;
constexpr int kCannotOpen = -7;
constexpr int kCannotCreate = -8;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    size_t last = text.size();
    // Carriage returns are dropped at the end because the file is read in binary and split at line
    // feeds alone.
    while (last > first && (isBlank(text[last - 1]) || text[last - 1] == '\r'))
        --last;
    return text.substr(first, last - first);
}

int indexIn(const char* const* table, int count, const std::string& word)
{
    for (int i = 0; i < count; ++i)
        if (word == table[i])
            return i;
    return -1;
}

// Takes the table by reference so that its length comes from the array type and cannot drift from
// its contents.
template <size_t N>
int indexOf(const char* const (&table)[N], const std::string& word)
{
    return indexIn(table, static_cast<int>(N), word);
}

// Reads up to `digits` digits after blanks, tabs and one separator; -1 when none.
int32_t readNumber(const std::string& text, size_t* at, int digits, char separator)
{
    while (*at < text.size() && isBlank(text[*at]))
        ++*at;
    // The separator is optional. With the digit limit this means "150395" splits into 15, 03 and
    // 95 just as "15/03/95" does.
    if (separator != '\0' && *at < text.size() && text[*at] == separator)
        ++*at;
    while (*at < text.size() && isBlank(text[*at]))
        ++*at;
    // Starting at -1 tells "no digits" apart from a real zero; the first digit replaces it and
    // later ones multiply by ten.
    int32_t value = -1;
    for (int n = 0; n < digits && *at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at])); ++n) {
        value = (value < 0 ? 0 : value * 10) + (text[*at] - '0');
        ++*at;
    }
    return value;
}

bool isLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "dd/mm/yy" or "dd/mm/yyyy" as a DOS date; 0 when it is not a valid date.
uint16_t parseDate(const std::string& text)
{
    size_t at = 0;
    const int32_t day = readNumber(text, &at, 2, '\0');
    const int32_t month = readNumber(text, &at, 2, '/');
    int32_t year = readNumber(text, &at, 4, '/');
    if (day <= 0 || month <= 0 || year <= 0)
        return 0;
    // Short years are completed before the range check: 95 becomes 1995 and 995 becomes 1995 too,
    // while 05 becomes 1905 and is then refused.
    if (year < 100)
        year += 1900;
    else if (year < 1000)
        year += 1000;
    // A DOS date holds the years 1980 to 2107.
    if (year < 1980 || year > 2107 || month > 12)
        return 0;
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month was checked to be 1 to 12 above, so the table index stays inside its twelve
    // entries.
    const int32_t days = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    if (day > days)
        return 0;
    // Year since 1980 sits in the top 7 bits, month in 4, day in 5. For 15/03/95 that is 15 << 9 |
    // 3 << 5 | 15 = 0x1E6F. A valid date has a nonzero day, so 0 is free to mean failure.
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// "hh:mm:ss" as a DOS time word; 0 when it is not a valid time (00:00:00 included).
uint16_t parseTime(const std::string& text)
{
    size_t at = 0;
    const int32_t hours = readNumber(text, &at, 2, '\0');
    const int32_t minutes = readNumber(text, &at, 2, ':');
    const int32_t seconds = readNumber(text, &at, 2, ':');
    if (hours < 0 && minutes < 0 && seconds < 0)
        return 0;
    // A missing part counts as zero once at least one part was found, so "12" reads as 12:00:00.
    const int32_t h = hours < 0 ? 0 : hours;
    const int32_t m = minutes < 0 ? 0 : minutes;
    const int32_t s = seconds < 0 ? 0 : seconds;
    if (h > 23 || m > 59 || s > 59)
        return 0;
    // DOS keeps seconds in units of two, so an odd second is rounded down: 13:45:31 is stored as
    // 13 << 11 | 45 << 5 | 15 = 0x6DAF and is written back as 13:45:30.
    return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2));
}

// N counts the terminator, so a 21-byte name takes 20 characters. Length is checked before the
// field is touched, so a refused text leaves the old value; clearing the field first supplies the
// terminator and removes the tail of a longer earlier text.
template <size_t N>
int readText(const std::string& value, char (&field)[N])
{
    if (value.empty())
        return kBadValue;
    if (value.size() > N - 1)
        return kTooLong;
    std::memset(field, 0, N);
    std::memcpy(field, value.data(), value.size());
    return kEnd;
}

int readFlag(const std::string& value, uint16_t* flag)
{
    if (value == "TRUE")
        *flag = 1;
    else if (value == "FALSE")
        *flag = 0;
    else
        return kBadChoice;
    return kEnd;
}

int readDate(const std::string& value, uint16_t* date)
{
    const uint16_t word = parseDate(value);
    if (word == 0)
        return kBadValue;
    *date = word;
    return kEnd;
}

int readTime(const std::string& value, uint16_t* time)
{
    const uint16_t word = parseTime(value);
    if (word == 0)
        return kBadValue;
    *time = word;
    return kEnd;
}

// Takes one digit from 0 to `highest`; the field keeps its value when the digit is missing or too
// large.
int readDigit(const std::string& value, uint16_t highest, uint16_t* field)
{
    size_t at = 0;
    const int32_t digit = readNumber(value, &at, 1, '\0');
    if (digit < 0 || digit > highest)
        return kBadValue;
    *field = static_cast<uint16_t>(digit);
    return kEnd;
}

// Holds a plain pointer to the script and a pointer into its pattern chain, so the script must
// outlive the reader and its patterns must not be changed elsewhere while lines are being read.
class ScriptReader {
public:
    explicit ScriptReader(BackupScript* script) : script_(script)
    {
        // Walks to the empty slot at the end of the chain, so new patterns follow those the script
        // already holds, and later additions need no further walk.
        tail_ = &script_->patterns;
        while (*tail_)
            tail_ = &(*tail_)->next;
    }

    // One line without its line end; a NUL ends the line's text.
    int readLine(const std::string& whole)
    {
        const std::string raw = whole.substr(0, whole.find('\0'));
        const std::string line = dos::upperCase(raw);
        // A bracket after a key's "=" belongs to its value, so every text reads back.
        const size_t first = line.find('[');
        // With no "=" find returns npos, which is greater than any position, so "[MODE]" counts as
        // a section line. In "NAME = SET [1]" the "=" comes first and the line goes on as a key.
        if (first != std::string::npos && line.find('=') > first) {
            const size_t open = line.rfind('[');
            const size_t close = line.rfind(']');
            // Before the first section such a line is just introductory text and is passed over;
            // after it, a bracket without its partner ends the parse.
            if (close == std::string::npos || close < open)
                return section_ == sNone ? kEnd : kBadSection;
            section_ = static_cast<Section>(indexIn(kSectionNames, kSectionCount,
                                                    trimmed(line.substr(open + 1, close - open - 1))));
            return section_ == sNone ? kUnknown : kEnd;
        }
        // This is what lets the two introductory sentences of a written script be read back
        // without error.
        if (section_ == sNone)
            return kEnd;
        const std::string text = trimmed(line);
        if (text.empty())
            return kEnd;
        switch (section_) {
        case sOperation: return readKeyword(text, kOperations, &script_->operation);
        case sMode: return readKeyword(text, kModes, &script_->mode);
        case sSource:
        case sDestination: {
            // The word is checked but not stored, since the script has no field for it. Anything
            // after "=" is accepted unread.
            const std::string word = trimmed(text.substr(0, text.find('=')));
            return (word == "DOS" || word == "TAPE") ? kEnd : kUnknown;
        }
        // The word is tested here before readFlag sees it, so a wrong one is reported as an
        // unknown keyword rather than as a bad choice.
        case sClearArchive:
            if (text == "TRUE" || text == "FALSE")
                return readFlag(text, &script_->clearArchive);
            return kUnknown;
        // Markers have no "=", so they must be recognised before the key lookup, which would
        // otherwise take them for patterns or unknown keys.
        case sCriteria:
            if (indexOf(kListMarkers, text) >= 0)
                return readListMarker(indexOf(kListMarkers, text));
            break;
        default:
            break;
        }
        return readKeyValue(trimmed(raw), text);
    }

private:
    template <size_t N>
    int readKeyword(const std::string& text, const char* const (&table)[N], uint16_t* field)
    {
        const int index = indexOf(table, text);
        if (index < 0)
            return kUnknown;
        *field = static_cast<uint16_t>(index + 1);
        return kEnd;
    }

    int readListMarker(int marker)
    {
        // Marker 3, EXCLUDE LIST END, gives 3 / 2 + 1 = 2 and an odd remainder, so it closes list
        // 2.
        const uint16_t list = static_cast<uint16_t>(marker / 2 + 1);   // 1 include, 2 exclude
        const bool start = marker % 2 == 0;
        // Lists cannot nest: a start needs no list open, and an end must match the one that is.
        if (start ? openList_ != 0 : openList_ != list)
            return kBadChoice;
        openList_ = start ? list : 0;
        return kEnd;
    }

    // Keys, choices and patterns are read upper-cased; texts keep the case they were written in.
    int readKeyValue(const std::string& original, const std::string& text)
    {
        const size_t equals = text.find('=');
        const std::string key = trimmed(text.substr(0, equals));
        // Keys are looked up before patterns, even inside an open list; whatever is not a criteria
        // key there is taken as a pattern, "=" included.
        if (!isKey(key)) {
            if (section_ == sCriteria && openList_ != 0)
                return addPattern(text);
            return kUnknown;
        }
        if (equals == std::string::npos)
            return kBadValue;
        const std::string value = trimmed(text.substr(equals + 1));
        // The "=" position comes from the upper-cased text, so this holds as long as upper-casing
        // keeps the length and both texts were trimmed of the same characters.
        const std::string originalValue = trimmed(original.substr(equals + 1));
        switch (section_) {
        case sTapeInfo:
        case sSetInfo: {
            const bool tape = section_ == sTapeInfo;
            if (key == "NAME")
                return tape ? readText(originalValue, script_->tapeName) : readText(originalValue, script_->setName);
            if (key == "COMMENT")
                return tape ? readText(originalValue, script_->tapeComment)
                            : readText(originalValue, script_->setComment);
            if (key == "DATE")
                return readDate(value, tape ? &script_->tapeDate : &script_->setDate);
            // isKey has already limited the key to four names, so TIME is what remains here.
            return readTime(value, tape ? &script_->tapeTime : &script_->setTime);
        }
        case sTapeDevice: {
            if (key == "HAN")
                return readDigit(value, 6, &script_->hostAdapter);
            if (key == "ID")
                return readDigit(value, 7, &script_->target);
            if (key == "LUN")
                return readDigit(value, 7, &script_->lun);
            if (key == "NAME") {
                // The name is checked against the 20-character limit and then dropped, as the
                // script keeps the device's numbers alone. COMMENT, DATE and TIME of this section
                // are accepted without a look at their values.
                char name[21];
                return readText(originalValue, name);
            }
            return kEnd;
        }
        case sRestoreInfo:
            if (key == "ORIGINAL")
                return readFlag(value, &script_->restoreToOriginal);
            if (key == "PRESERVE")
                return readFlag(value, &script_->preserve);
            if (key == "PATH")
                return readText(originalValue, script_->restorePath);
            return readOverwrite(value);
        case sCriteria:
            if (key == "ARCHIVE ONLY")
                return readFlag(value, &script_->archiveOnly);
            if (key == "EXCLUDE ATTRIBUTES")
                return readAttributes(value);
            // BEFORE and AFTER are the two keys left at this point.
            return readDate(value, key == "BEFORE" ? &script_->beforeDate : &script_->afterDate);
        default:
            return kUnknown;
        }
    }

    // Valid keys depend on the current section: PATH is known under RESTORE INFO and nowhere else.
    // A key added here also needs its branch in readKeyValue, whose last return in a section takes
    // whatever the earlier tests let through.
    bool isKey(const std::string& key) const
    {
        static const char* const kInfoKeys[] = {"NAME", "COMMENT", "DATE", "TIME"};
        static const char* const kDeviceKeys[] = {"HAN", "ID", "LUN", "NAME", "COMMENT", "DATE", "TIME"};
        static const char* const kRestoreKeys[] = {"ORIGINAL", "PRESERVE", "PATH", "MODE"};
        static const char* const kCriteriaKeys[] = {"ARCHIVE ONLY", "EXCLUDE ATTRIBUTES", "BEFORE", "AFTER"};
        switch (section_) {
        case sTapeInfo:
        case sSetInfo: return indexOf(kInfoKeys, key) >= 0;
        case sTapeDevice: return indexOf(kDeviceKeys, key) >= 0;
        case sRestoreInfo: return indexOf(kRestoreKeys, key) >= 0;
        case sCriteria: return indexOf(kCriteriaKeys, key) >= 0;
        default: return false;
        }
    }

    int readOverwrite(const std::string& value)
    {
        const int index = indexOf(kOverwrites, value);
        if (index < 0)
            return kBadChoice;
        // Stored values begin at 3, so NEVER at index 2 becomes 5; the writer subtracts the same
        // 3.
        script_->overwrite = static_cast<uint16_t>(index + 3);
        return kEnd;
    }

    int readAttributes(const std::string& value)
    {
        uint8_t mask = 0;
        for (char c : value) {
            // Reading stops at the first character that is not a letter. "RHS" gives 0x01 | 0x02 |
            // 0x04 = 0x07, and an empty value gives 0.
            if (!std::isalpha(static_cast<unsigned char>(c)))
                break;
            const AttributeLetter* found = nullptr;
            for (const AttributeLetter& letter : kAttributeLetters)
                if (letter.letter == c)
                    found = &letter;
            if (found == nullptr)
                return kBadChoice;
            mask = static_cast<uint8_t>(mask | found->bit);
        }
        // Stored after the loop, so an unknown letter leaves the earlier mask in place.
        script_->excludedAttributes = mask;
        return kEnd;
    }

    int addPattern(const std::string& text)
    {
        auto entry = std::make_unique<ScriptPattern>();
        // The text is checked before the entry is linked; when it is too long, the entry is freed
        // on return and the chain is unchanged.
        const int rc = readText(text, entry->text);
        if (rc != kEnd)
            return rc;
        entry->exclude = openList_ == 2 ? 1 : 0;
        *tail_ = std::move(entry);
        // Must follow the move: the slot now owns the entry, and its empty `next` becomes the
        // place for the following pattern.
        tail_ = &(*tail_)->next;
        return kEnd;
    }

    BackupScript* script_;
    Section section_ = sNone;
    uint16_t openList_ = 0;   // 0 none, 1 include, 2 exclude
    std::unique_ptr<ScriptPattern>* tail_;
};

// Zero means no date and is left out, since the reader would refuse it. The format hint after the
// digits does no harm on reading, because parseDate looks no further than the year.
void writeDate(FILE* out, const char* key, uint16_t date)
{
    if (date != 0)
        std::fprintf(out, "%s = %02u/%02u/%02u    (format dd/mm/yy)\n", key, date & 0x1Fu, (date >> 5) & 0x0Fu,
                     (date >> 9) + 1980u);
}

void writeTime(FILE* out, uint16_t time)
{
    if (time != 0)
        std::fprintf(out, "TIME = %02u:%02u:%02u    (format hh:mm:ss)\n", time >> 11, (time >> 5) & 0x3Fu,
                     (time & 0x1Fu) * 2u);
}

// An empty text is skipped because readText refuses an empty value, and the line would stop the
// next parse.
void writeText(FILE* out, const char* key, const char* text)
{
    if (text[0] != '\0')
        std::fprintf(out, "%s = %s\n", key, text);
}

const char* flagText(uint16_t flag) { return flag == 1 ? "TRUE" : "FALSE"; }

void writeSection(FILE* out, int section) { std::fprintf(out, "\n[%s]\n", kSectionNames[section]); }

// Writes one kind of pattern in chain order, with its markers appearing only if there is something
// between them. Called once for each kind, it groups includes before excludes, so an interleaved
// order is not kept across a write and a read.
void writePatterns(FILE* out, const BackupScript& script, uint16_t exclude)
{
    bool open = false;
    for (const ScriptPattern* p = script.patterns.get(); p != nullptr; p = p->next.get()) {
        if (p->exclude != exclude || p->text[0] == '\0')
            continue;
        if (!open)
            std::fprintf(out, "%s\n", kListMarkers[exclude ? 2 : 0]);
        open = true;
        std::fprintf(out, "%s\n", p->text);
    }
    if (open)
        std::fprintf(out, "%s\n", kListMarkers[exclude ? 3 : 1]);
}

}  // namespace

int parseBackupScript(const std::string& fileName, BackupScript* script, uint32_t* lines)
{
    *lines = 0;
    const int handle = dos::sopen(fileName, dos::oRdOnly | dos::oBinary, dos::shDenyWR);
    if (handle < 0)
        return kCannotOpen;
    std::string content;
    char chunk[4096];
    for (int n; (n = dos::read(handle, chunk, sizeof(chunk))) > 0;)
        content.append(chunk, static_cast<size_t>(n));
    // The file is closed before the first line is judged, so the early returns below have no
    // handle to release.
    dos::close(handle);

    ScriptReader reader(script);
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        // A last line without a line feed is still read; `at` then moves past the end and the loop
        // stops.
        if (end == std::string::npos)
            end = content.size();
        // Counted before the line is read, so after an error *lines is the number of the line that
        // caused it, starting at 1.
        ++*lines;
        const int rc = reader.readLine(content.substr(at, end - at));
        if (rc != kEnd)
            return rc;
        at = end + 1;
    }
    return kEnd;
}

int writeBackupScript(const std::string& fileName, const BackupScript& script)
{
    FILE* out = dos::fsopen(fileName, "w+t", dos::shDenyWR);
    if (out == nullptr)
        return kCannotCreate;
    std::fprintf(out, "This is an automatically generated script.\n");
    std::fprintf(out, "All lines till the first square bracket are ignored...\n");

    writeSection(out, sOperation);
    // The range check guards the table index; an unset operation leaves the section with its
    // heading alone, which reads back as unset.
    if (script.operation >= 1 && script.operation <= 3)
        std::fprintf(out, "%s\n", kOperations[script.operation - 1]);
    writeSection(out, sMode);
    if (script.mode >= 1 && script.mode <= 3)
        std::fprintf(out, "%s\n", kModes[script.mode - 1]);
    writeSection(out, sTapeInfo);
    writeText(out, "NAME", script.tapeName);
    writeText(out, "COMMENT", script.tapeComment);
    writeDate(out, "DATE", script.tapeDate);
    writeTime(out, script.tapeTime);
    writeSection(out, sSetInfo);
    writeText(out, "NAME", script.setName);
    writeText(out, "COMMENT", script.setComment);
    writeDate(out, "DATE", script.setDate);
    writeTime(out, script.setTime);
    writeSection(out, sTapeDevice);
    std::fprintf(out, "HAN = %d\nID = %d\nLUN = %d\n", script.hostAdapter, script.target, script.lun);
    // These two sections are written as bare headings because the script holds no value for them.
    writeSection(out, sSource);
    writeSection(out, sDestination);
    writeSection(out, sClearArchive);
    std::fprintf(out, "%s\n", flagText(script.clearArchive));
    writeSection(out, sRestoreInfo);
    std::fprintf(out, "ORIGINAL = %s\nPRESERVE = %s\n", flagText(script.restoreToOriginal), flagText(script.preserve));
    writeText(out, "PATH", script.restorePath);
    if (script.overwrite >= 3 && script.overwrite <= 5)
        std::fprintf(out, "MODE = %s\n", kOverwrites[script.overwrite - 3]);
    writeSection(out, sCriteria);
    std::fprintf(out, "ARCHIVE ONLY = %s\n", flagText(script.archiveOnly));
    if (script.excludedAttributes != 0) {
        std::fprintf(out, "EXCLUDE ATTRIBUTES = ");
        for (const AttributeLetter& letter : kAttributeLetters)
            if (script.excludedAttributes & letter.bit)
                std::fputc(std::tolower(static_cast<unsigned char>(letter.letter)), out);
        std::fputc('\n', out);
    }
    writeDate(out, "BEFORE", script.beforeDate);
    writeDate(out, "AFTER", script.afterDate);
    writePatterns(out, script, 0);
    writePatterns(out, script, 1);
    // fclose writes out what is still buffered, so a failure at that point is reported with the
    // same code as a file that could not be created.
    return std::fclose(out) == 0 ? kEnd : kCannotCreate;
}
