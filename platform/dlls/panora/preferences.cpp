// Panora's preferences: for each program a table of the record fields it keeps (offset,
// width, default, the key in PANORA.INI) and a table binding its preference pages' controls
// to those fields. Loading fills the record from the file; a page shows the record's values,
// and OK stores the controls' values and fills the record again.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "platform/dlls/panora/panora.h"
#include "platform/win/kernel.h"
#include "platform/win/resources.h"
#include "platform/win/user.h"

// Moves preferences between INI sections, byte records and dialog controls, driven by one Program
// description for each client program. Loading goes from file to record. A page runs modally on a
// copy of the record; OK takes the controls into the copy, stores the whole copy, then loads the
// caller's record from the file. A key string ties a control to its field and the field to its INI
// entry, so its spelling must agree in both tables.
TAVIK_KEEP_RESOURCES(PANORA);

namespace {

constexpr const char* kStore = "PANORA.INI";

// A byte field takes one byte of the record, a word two with the low byte first, and a text a
// fixed run of bytes ending in a terminator.
enum class Width : uint8_t { byte, word, text };

// Offsets are a fixed layout shared with the calling programs, so a field can't be moved to make
// room for another.
struct Field {
    const char* key;
    uint16_t offset;
    Width width;
    // Byte and word fields leave this 0, as their width already tells their length.
    uint16_t textSize;   // bytes a text field holds, its terminator included
    int number;          // default of a byte or word
    const char* text;    // default of a text
};

// showRecord and readControls each switch over these, and a new kind needs a case in both or it
// will be shown but not saved, or the reverse.
enum class Binding : uint8_t {
    check,          // nonzero <-> checked
    checkInverted,  // zero <-> checked
    bit,            // bit `arg` of the word
    radio,          // checked when the value is `arg`; the last button of a group takes any other value
    number,         // an unsigned number edit
    text,           // a text edit
    letter          // one letter, or blank for none
};

// Several controls may name the same key: the bits of one word, or the buttons of one radio group.
struct Control {
    int page;
    int id;
    const char* key;
    Binding binding;
    // A bit number for bit and a value for radio, where a negative one marks the button that takes
    // the remaining values. The other bindings don't use it.
    int arg = 0;
};

// The size must reach past the end of the last field, since showPage copies just that many bytes
// and the fields are then written inside the copy.
struct Program {
    const char* section;
    size_t size;
    std::span<const Field> fields;
    std::span<const Control> controls;
};

// The table leaves gaps, such as bytes 2 to 3 and 252 to 255, which loading never writes. The last
// field, at 256 and two bytes wide, ends exactly at the record's 258 bytes.
constexpr Field kToolsFields[] = {
    {"Mode", 0, Width::word, 0, 0, nullptr},
    {"LogDirectory", 4, Width::text, 150, 0, "C:\\"},
    {"LogName", 154, Width::text, 80, 0, "PROBIX.LOG"},
    {"DiagnosticLoops", 234, Width::word, 0, 1, nullptr},
    {"DiagnosticTests", 236, Width::word, 0, 0x1F, nullptr},
    {"CartridgeFormat", 240, Width::word, 0, 0, nullptr},
    {"NumberOfFats", 242, Width::word, 0, 2, nullptr},
    {"FatSize", 244, Width::word, 0, 0, nullptr},
    {"ZeroCartridge", 246, Width::word, 0, 0, nullptr},
    {"HistoryMarkTypes", 248, Width::word, 0, 0x7F, nullptr},
    {"ScanIdsAndLuns", 250, Width::word, 0, 0, nullptr},
    {"LongErase", 256, Width::word, 0, 0, nullptr},
};

// The defaults of the two bit words match the check boxes here: 0x1F sets bits 0 to 4 for the five
// tests, and 0x7F sets bits 0 to 6 for the seven mark types.
constexpr Control kToolsControls[] = {
    {405, 101, "Mode", Binding::check},
    {405, 102, "LogDirectory", Binding::text},
    {405, 103, "LogName", Binding::text},
    {405, 104, "ScanIdsAndLuns", Binding::check},
    {405, 105, "LongErase", Binding::check},
    {406, 110, "DiagnosticLoops", Binding::number},
    {406, 111, "DiagnosticTests", Binding::bit, 0},
    {406, 112, "DiagnosticTests", Binding::bit, 1},
    {406, 113, "DiagnosticTests", Binding::bit, 2},
    {406, 114, "DiagnosticTests", Binding::bit, 3},
    {406, 115, "DiagnosticTests", Binding::bit, 4},
    {407, 120, "CartridgeFormat", Binding::number},
    {407, 121, "NumberOfFats", Binding::number},
    {407, 122, "FatSize", Binding::number},
    {407, 123, "ZeroCartridge", Binding::check},
    {408, 130, "HistoryMarkTypes", Binding::bit, 0},
    {408, 131, "HistoryMarkTypes", Binding::bit, 1},
    {408, 132, "HistoryMarkTypes", Binding::bit, 2},
    {408, 133, "HistoryMarkTypes", Binding::bit, 3},
    {408, 134, "HistoryMarkTypes", Binding::bit, 4},
    {408, 135, "HistoryMarkTypes", Binding::bit, 5},
    {408, 136, "HistoryMarkTypes", Binding::bit, 6},
};

// The fields start at 2494, and loading leaves everything before that alone. Texts butt against
// their neighbours: 2498 + 150 is 2648, where WriteLog begins, so a larger text size would
// overwrite the next field.
constexpr Field kBackupFields[] = {
    {"MinimizeWhileRunning", 2494, Width::byte, 0, 0, nullptr},
    {"LogFile", 2498, Width::text, 150, 0, "C:\\STOWBY.LOG"},
    {"WriteLog", 2648, Width::byte, 0, 0, nullptr},
    {"CatalogFolder", 2650, Width::text, 150, 0, "C:\\CATALOGS"},
    {"Overwrite", 2800, Width::word, 0, 2, nullptr},
};

// The default Overwrite of 2 matches neither 0 nor 1, so it shows as the third button.
constexpr Control kBackupControls[] = {
    {425, 201, "MinimizeWhileRunning", Binding::check},
    {425, 202, "LogFile", Binding::text},
    {425, 203, "WriteLog", Binding::check},
    {425, 204, "CatalogFolder", Binding::text},
    {425, 205, "Overwrite", Binding::radio, 0},
    {425, 206, "Overwrite", Binding::radio, 1},
    {425, 207, "Overwrite", Binding::radio, -1},
};

// The five colours are texts of 15 bytes, packed end to end: 0x30 + 15 is 0x3F, and the last ends
// at 0x7B, where the font name starts. The longest default, "192 192 192", needs 12 bytes with its
// terminator.
constexpr Field kPlayerFields[] = {
    {"Autoplay", 0x00, Width::word, 0, 0, nullptr},
    {"StartMode", 0x02, Width::word, 0, 0, nullptr},
    {"DiscTime", 0x04, Width::word, 0, 0, nullptr},
    {"WindowAtStart", 0x06, Width::word, 0, 2, nullptr},
    {"Repeat", 0x08, Width::word, 0, 0, nullptr},
    {"RepeatDisc", 0x0A, Width::word, 0, 1, nullptr},
    {"NotOnTop", 0x0C, Width::word, 0, 1, nullptr},
    {"ProgramColumn", 0x0E, Width::word, 0, 1, nullptr},
    {"LengthColumn", 0x10, Width::word, 0, 1, nullptr},
    {"TypeColumn", 0x12, Width::word, 0, 1, nullptr},
    {"TitleColumn", 0x14, Width::word, 0, 1, nullptr},
    {"TitleFollowsTrack", 0x16, Width::word, 0, 1, nullptr},
    {"VolumePolicy", 0x18, Width::word, 0, 3, nullptr},
    {"DatabaseOff", 0x1A, Width::word, 0, 0, nullptr},
    {"TitlesEditable", 0x1C, Width::word, 0, 1, nullptr},
    {"PlayInterval", 0x1E, Width::word, 0, 500, nullptr},
    {"IdleInterval", 0x20, Width::word, 0, 1000, nullptr},
    {"StopWhileMinimized", 0x22, Width::word, 0, 0, nullptr},
    {"AskOnDeviceErrors", 0x24, Width::word, 0, 1, nullptr},
    {"Drive", 0x26, Width::byte, 0, 0, nullptr},
    {"WindowColor", 0x30, Width::text, 15, 0, "192 192 192"},
    {"EditColor", 0x3F, Width::text, 15, 0, "255 255 255"},
    {"LedColor", 0x4E, Width::text, 15, 0, "0 255 0"},
    {"PanelTextColor", 0x5D, Width::text, 15, 0, "0 0 0"},
    {"EditTextColor", 0x6C, Width::text, 15, 0, "0 0 0"},
    {"LedFont", 0x7B, Width::text, 32, 0, "Courier"},
};

// NotOnTop is the one inverted box: its default of 1 shows as unchecked. Order within the table
// matters only among controls that share a key, because each one updates the value the one before
// it left.
constexpr Control kPlayerControls[] = {
    {410, 301, "Autoplay", Binding::check},
    {410, 302, "StartMode", Binding::check},
    {410, 306, "NotOnTop", Binding::checkInverted},
    {410, 303, "WindowAtStart", Binding::radio, 0},
    {410, 304, "WindowAtStart", Binding::radio, 1},
    {410, 305, "WindowAtStart", Binding::radio, -1},
    {410, 307, "Drive", Binding::letter},
    {411, 311, "DiscTime", Binding::check},
    {411, 312, "Repeat", Binding::check},
    {411, 313, "RepeatDisc", Binding::check},
    {411, 314, "ProgramColumn", Binding::check},
    {411, 315, "LengthColumn", Binding::check},
    {411, 316, "TypeColumn", Binding::check},
    {411, 317, "TitleColumn", Binding::check},
    {411, 318, "TitleFollowsTrack", Binding::check},
    {411, 319, "VolumePolicy", Binding::number},
    {411, 320, "DatabaseOff", Binding::check},
    {411, 321, "TitlesEditable", Binding::check},
    {411, 322, "PlayInterval", Binding::number},
    {411, 323, "IdleInterval", Binding::number},
    {411, 324, "StopWhileMinimized", Binding::check},
    {411, 325, "AskOnDeviceErrors", Binding::check},
    {412, 331, "LedFont", Binding::text},
    {413, 341, "WindowColor", Binding::text},
    {413, 342, "EditColor", Binding::text},
    {413, 343, "LedColor", Binding::text},
    {413, 344, "PanelTextColor", Binding::text},
    {413, 345, "EditTextColor", Binding::text},
};

// Each size comes from the public header, where callers take the length of the record they
// allocate.
const Program kTools{"Tools", panora::kScsiStructSize, kToolsFields, kToolsControls};
const Program kBackup{"Backup", panora::kBackupPreferencesSize, kBackupFields, kBackupControls};
const Program kPlayer{"Player", panora::kPlayerSettingsSize, kPlayerFields, kPlayerControls};

// The comparison is case-sensitive. A key with no field gives null, and both callers then skip the
// control, so a misspelt key leaves a control that neither shows nor saves anything.
const Field* fieldOf(const Program& program, const char* key)
{
    for (const Field& f : program.fields)
        if (std::strcmp(f.key, key) == 0) return &f;
    return nullptr;
}

// Reads a word low byte first whatever the alignment of the offset: bytes F4 01 give 500. Only for
// byte and word fields; on a text it would return its first two characters as a number.
unsigned numberAt(const uint8_t* record, const Field& f)
{
    return f.width == Width::byte ? record[f.offset] : record[f.offset] | unsigned{record[f.offset + 1]} << 8;
}

// Higher bits are dropped without notice: 70000 in a word is kept as 4464, and 300 in a byte as
// 44.
void setNumberAt(uint8_t* record, const Field& f, unsigned value)
{
    record[f.offset] = static_cast<uint8_t>(value);
    if (f.width == Width::word) record[f.offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A text too long for the field is cut to textSize - 1 characters and still terminated. Bytes
// after the terminator keep their old content.
void setTextAt(uint8_t* record, const Field& f, const char* text)
{
    char* at = reinterpret_cast<char*>(record + f.offset);
    std::snprintf(at, f.textSize, "%s", text);
}

// Touches only the bytes of listed fields, so whatever the caller keeps in the gaps survives. A
// key absent from the file yields the table's default, which is how a first run gets its values.
void load(const Program& program, uint8_t* record)
{
    for (const Field& f : program.fields) {
        if (f.width == Width::text) {
            // Larger than the longest text field, 150 bytes, so the cut to the field's size
            // happens in setTextAt.
            char text[256];
            GetPrivateProfileString(program.section, f.key, f.text, text, sizeof text, kStore);
            setTextAt(record, f, text);
        } else {
            setNumberAt(record, f, GetPrivateProfileInt(program.section, f.key, f.number, kStore));
        }
    }
}

// Writes every field of the program, not only those of the page just shown, so values the caller
// changed in the record for other pages reach the file too.
void store(const Program& program, const uint8_t* record)
{
    for (const Field& f : program.fields) {
        if (f.width == Width::text) {
            // Takes the field's full width first, then trims at the first zero byte. A field
            // filled to its last byte without a terminator is therefore still read within its
            // bounds.
            std::string text(reinterpret_cast<const char*>(record + f.offset), f.textSize);
            text.resize(std::strlen(text.c_str()));
            WritePrivateProfileString(program.section, f.key, text.c_str(), kStore);
        } else {
            WritePrivateProfileString(program.section, f.key, std::to_string(numberAt(record, f)).c_str(), kStore);
        }
    }
    // All nulls flush the cached file, so the new values are on disk before the record is loaded
    // again.
    WritePrivateProfileString(nullptr, nullptr, nullptr, kStore);
}

// Handed to the dialog by address. It and the record it points to live in showPage's frame, which
// outlasts the modal dialog.
struct Page {
    const Program* program;
    uint8_t* record;
    int page;
};

// The last radio button of a group stands for every value the others don't.
bool radioOwns(const Program& program, const Control& c, unsigned value)
{
    // A button with its own value is checked on an exact match only.
    if (c.arg >= 0) return value == static_cast<unsigned>(c.arg);
    // The remaining button asks whether another button of the same key claims the value. With
    // Overwrite at 2, the buttons for 0 and 1 don't, so this one is checked; at 1 it isn't.
    for (const Control& other : program.controls)
        if (other.binding == Binding::radio && other.arg >= 0 && std::strcmp(other.key, c.key) == 0 &&
            value == static_cast<unsigned>(other.arg))
            return false;
    return true;
}

// Fills only the controls of the page being shown; the dialog has no others, though the table
// lists those of all the program's pages.
void showRecord(HWND dialog, const Page& p)
{
    for (const Control& c : p.program->controls) {
        const Field* f = fieldOf(*p.program, c.key);
        if (c.page != p.page || !f) continue;
        // Text fields have no number, and their bindings use the record's bytes directly.
        const unsigned value = f->width == Width::text ? 0 : numberAt(p.record, *f);
        switch (c.binding) {
        case Binding::check: CheckDlgButton(dialog, c.id, value != 0); break;
        case Binding::checkInverted: CheckDlgButton(dialog, c.id, value == 0); break;
        case Binding::bit: CheckDlgButton(dialog, c.id, (value >> c.arg) & 1); break;
        case Binding::radio: CheckDlgButton(dialog, c.id, radioOwns(*p.program, c, value)); break;
        case Binding::number: SetDlgItemInt(dialog, c.id, value, FALSE); break;
        case Binding::text: SetDlgItemText(dialog, c.id, reinterpret_cast<const char*>(p.record + f->offset)); break;
        case Binding::letter: {
            // Values outside A to Z, such as the default 0, show as an empty edit; 68 shows as
            // "D".
            const char letter[2] = {static_cast<char>(value >= 'A' && value <= 'Z' ? value : 0), 0};
            SetDlgItemText(dialog, c.id, letter);
            break;
        }
        }
    }
}

// The reverse of showRecord, writing into the copy. Fields of other pages keep the values the
// caller passed in.
void readControls(HWND dialog, const Page& p)
{
    for (const Control& c : p.program->controls) {
        const Field* f = fieldOf(*p.program, c.key);
        if (c.page != p.page || !f) continue;
        const bool checked = IsDlgButtonChecked(dialog, c.id) != 0;
        // Read anew for each control, so changes to a shared word add up. From 0x1F, clearing bit
        // 0 gives 0x1E, and clearing bit 2 then gives 0x1A.
        const unsigned value = f->width == Width::text ? 0 : numberAt(p.record, *f);
        switch (c.binding) {
        case Binding::check: setNumberAt(p.record, *f, checked ? 1 : 0); break;
        case Binding::checkInverted: setNumberAt(p.record, *f, checked ? 0 : 1); break;
        case Binding::bit:
            setNumberAt(p.record, *f, checked ? value | 1u << c.arg : value & ~(1u << c.arg));
            break;
        case Binding::radio:
            // An unchecked button writes nothing, or it would undo the checked one. The remaining
            // button always stores 2, so a 7 that it stood for becomes 2 on OK.
            if (checked) setNumberAt(p.record, *f, c.arg >= 0 ? static_cast<unsigned>(c.arg) : 2);
            break;
        case Binding::number: {
            BOOL ok = FALSE;
            const UINT n = GetDlgItemInt(dialog, c.id, &ok, FALSE);
            // An edit that is empty or not a number leaves the earlier value in place.
            if (ok) setNumberAt(p.record, *f, n);
            break;
        }
        case Binding::text: {
            char text[256] = "";
            GetDlgItemText(dialog, c.id, text, sizeof text);
            setTextAt(p.record, *f, text);
            break;
        }
        case Binding::letter: {
            char text[4] = "";
            GetDlgItemText(dialog, c.id, text, sizeof text);
            // Clearing bit 0x20 turns a small letter into its capital: "d" (0x64) becomes "D"
            // (0x44). Only the first character counts, so "d:" also gives D, and an empty edit or
            // a digit gives 0.
            const char letter = static_cast<char>(text[0] & ~0x20);
            setNumberAt(p.record, *f, letter >= 'A' && letter <= 'Z' ? static_cast<unsigned>(letter) : 0);
            break;
        }
        }
    }
}

BOOL CALLBACK pageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Set on WM_INITDIALOG and used when OK arrives, so one preference page can be open at a time.
    static Page* current = nullptr;
    if (message == WM_INITDIALOG) {
        current = reinterpret_cast<Page*>(lParam);
        showRecord(dialog, *current);
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        // The controls must be read before EndDialog, while their window still exists. Cancel
        // skips this and leaves the copy unused.
        if (wParam == IDOK && current) readControls(dialog, *current);
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

// Returns 1 for a null record, an unknown page and a cancelled dialog alike, with the caller's
// record untouched in each case.
int showPage(const Program& program, HWND owner, void* record, int page)
{
    if (!record) return 1;
    bool known = false;
    // A page counts as known only if this program's table has a control on it: asking for 425 with
    // the tools program returns 1 without opening a dialog.
    for (const Control& c : program.controls) known = known || c.page == page;
    if (!known) return 1;
    // The page edits a copy, so Cancel leaves the caller's record as it was.
    std::string copy(static_cast<const char*>(record), program.size);
    Page p{&program, reinterpret_cast<uint8_t*>(copy.data()), page};
    if (DialogBoxParam(win::moduleInstance("PANORA"), MAKEINTRESOURCE(page), owner, pageProc,
                       reinterpret_cast<LPARAM>(&p)) != IDOK)
        return 1;
    // The order matters: the caller's record gets the new values only through the file, so it ends
    // up holding what a later run would load.
    store(program, p.record);
    load(program, static_cast<uint8_t*>(record));
    return 0;
}

// Gives 1 for a null record, else 0, even if every value came from the defaults.
int loadInto(const Program& program, void* record)
{
    if (!record) return 1;
    load(program, static_cast<uint8_t*>(record));
    return 0;
}

}  // namespace

// The six entry points differ only in the Program they pass on. The unnamed second argument of the
// loading calls is ignored.
int GETSCSISETTINGS(void* record, int) { return loadInto(kTools, record); }
int MAKESCSIDIALOG(HWND owner, void* record, int page) { return showPage(kTools, owner, record, page); }
int GETBACKUPSETTINGS(void* record, int) { return loadInto(kBackup, record); }
int MAKEBACKUPDIALOG(HWND owner, void* record, int page) { return showPage(kBackup, owner, record, page); }
int GETPLAYERSETTINGS(void* record, int) { return loadInto(kPlayer, record); }
int MAKEPLAYERDIALOG(HWND owner, void* record, int page) { return showPage(kPlayer, owner, record, page); }
