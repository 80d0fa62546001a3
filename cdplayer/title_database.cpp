/*
 * Keeps artist, disc and track titles in two DBF tables, both looked up by the disc signature
 * written as an eight-character hexadecimal key. LoadDisc and SaveDisc open the tables, do their
 * work and close them again, so no table stays open between calls. The record numbers found while
 * loading are kept in DiscRecord and in titleRecord of the tracks; a save goes back to those
 * records, or appends one where the number is negative. Whoever calls OpenDatabase must call
 * CloseDatabase even after a failure, because one table may already be open.
 */
#include "cdplayer/title_database.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "platform/dbf/dbf_table.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/file_rewrite.h"

namespace {

// Name, type, width and decimals of a field. SIGNATURE and TOTAL are text of width 8 because they
// hold the output of hex8.
const dbf::FieldSpec kDiscFields[] = {
    {"SIGNATURE", 'C', 8, 0}, {"TRACKS", 'N', 3, 0}, {"TOTAL", 'C', 8, 0}, {"ARTIST", 'C', 40, 0}, {"DISK", 'C', 40, 0},
};
const dbf::FieldSpec kTrackFields[] = {
    {"KEY", 'C', 8, 0},    {"TRACK", 'N', 3, 0},  {"MODE", 'C', 3, 0},
    {"START", 'C', 8, 0},  {"LENGTH", 'C', 8, 0}, {"NAME", 'C', 40, 0},
};

// What differs between the two files, so that the same open and create helpers serve both.
struct DataFile {
    char letter;   // 'D' disc file, 'T' track file
    const char* indexField;
    // True for one record per disc; the track file has several records under one key and needs
    // false.
    bool unique;
    std::span<const dbf::FieldSpec> fields;
    // The four step names are the message text that fail shows, telling which operation went
    // wrong.
    const char* createStep;
    const char* openStep;
    const char* indexCreateStep;
    const char* indexOpenStep;
};

const DataFile kDiscFile{'D', "SIGNATURE", true, kDiscFields, "DiskFileCreate", "DiskFileOpen", "DiskIndexCreate",
                         "DiskIndexOpen"};
const DataFile kTrackFile{'T', "KEY", false, kTrackFields, "TrackFileCreate", "TrackFileOpen", "TrackIndexCreate",
                          "TrackIndexOpen"};

dbf::Table discTable;
dbf::Table trackTable;

// With ProgramDirectory "C:\CD", the disc file and "DBF" give "C:\CD\DVINYRA.DBF". A path over 159
// characters is cut.
std::string pathOf(const DataFile& f, const char* extension)
{
    char path[160];
    std::snprintf(path, sizeof path, "%s\\%c%s.%s", ProgramDirectory, f.letter, "VINYRA", extension);
    return path;
}

// Pads with blanks on the left, not zeros: 0x1A2B gives four blanks and "1A2B". Seeking and saving
// both use this form, so a change here would lose the records already stored.
std::string hex8(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%8lX", static_cast<unsigned long>(value));
    return text;
}

// Character fields come back filled with blanks to their width; a field of blanks alone becomes an
// empty title.
std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The target must hold kTitleLength + 1 bytes; longer text is cut and the result is always
// terminated.
void copyTitle(char* title, const std::string& text)
{
    std::snprintf(title, kTitleLength + 1, "%s", text.c_str());
}

// Returns false so that callers can write "succeeded || fail(...)" and pass the result straight
// on.
bool fail(HWND window, const char* step, const std::string& path)
{
    MessageBox(window, step, path.c_str(), MB_OK);
    return false;
}

bool openData(HWND window, dbf::Table& table, const DataFile& f)
{
    const std::string path = pathOf(f, "DBF");
    if (dos::access(path, 0) != 0)
        return table.create(path, f.fields) == dbf::Status::ok || fail(window, f.createStep, path);
    // A read-only mark, as on files copied from a CD, is taken off before the table is opened,
    // since saving writes to it. The other attributes are kept.
    unsigned attributes = 0;
    if (dos::getFileAttr(path, &attributes) == 0 && (attributes & dos::kAttrReadOnly))
        dos::setFileAttr(path, attributes & ~static_cast<unsigned>(dos::kAttrReadOnly));
    return table.open(path) == dbf::Status::ok || fail(window, f.openStep, path);
}

bool openIndex(HWND window, dbf::Table& table, const DataFile& f)
{
    const std::string path = pathOf(f, "NDX");
    if (dos::access(path, 0) != 0)
        return table.createIndex(path, f.indexField, f.unique) == dbf::Status::ok ||
               fail(window, f.indexCreateStep, path);
    const dbf::Status opened = table.openIndex(path);
    // Only the corrupt status leads to a rebuild; any other error is reported and leaves the index
    // file as it is.
    if (opened == dbf::Status::ok)
        return true;
    // An index that no longer matches its data file (a save killed before the index was
    // written leaves one) is derived data: it is made again from the records.
    if (opened == dbf::Status::corrupt && table.createIndex(path, f.indexField, f.unique) == dbf::Status::ok)
        return true;
    return fail(window, f.indexOpenStep, path);
}

// The data file must come first: creating or rebuilding an index reads the records of the open
// table.
bool openFile(HWND window, dbf::Table& table, const DataFile& f)
{
    return openData(window, table, f) && openIndex(window, table, f);
}

// Puts the table on the record to be written. A negative number appends a blank record and stores
// its number in the caller's variable, so the next save overwrites that record instead of adding
// another.
bool reached(dbf::Table& table, int32_t& record)
{
    if (record < 0) {
        if (table.appendBlank() != dbf::Status::ok)
            return false;
        record = static_cast<int32_t>(table.recNo());
        return true;
    }
    return table.go(static_cast<uint32_t>(record)) == dbf::Status::ok;
}

// A duplicate key counts as written, so a signature already in the unique index does not make the
// save fail.
bool assigned(dbf::Status s) { return s == dbf::Status::ok || s == dbf::Status::duplicateKey; }

}  // namespace

int OpenDatabase(HWND window)
{
    if (!openFile(window, discTable, kDiscFile))
        return -1;
    return openFile(window, trackTable, kTrackFile) ? 0 : -1;
}

void CloseDatabase()
{
    discTable.close();
    trackTable.close();
}

int LoadDisc()
{
    // The titles keep their own track range, which SaveDisc uses later in place of FirstTrack and
    // LastTrack. It is set even when the database is off.
    TitleFirstTrack = FirstTrack;
    TitleLastTrack = LastTrack;
    if (Flags.databaseOff)
        return 0;
    OpenDatabase(MainWindow);
    // The result of OpenDatabase is not used; each table is tested just before it is needed, so
    // the disc titles can be loaded even if the track file fails.
    if (!discTable.isOpen() || discTable.indexCount() == 0) {
        CloseDatabase();
        return -1;
    }
    const std::string key = hex8(DiscSignature);
    // Stays -1 when the signature is unknown, which makes SaveDisc append a record. An unknown
    // disc is no error: the function still returns 0.
    DiscRecord = -1;
    if (discTable.seek(key) == dbf::Status::ok) {
        std::string artist, disc;
        if (discTable.getText("ARTIST", artist) != dbf::Status::ok || discTable.getText("DISK", disc) != dbf::Status::ok) {
            CloseDatabase();
            return -1;
        }
        copyTitle(ArtistTitle, trimmed(artist));
        copyTitle(DiscTitle, trimmed(disc));
        DiscRecord = static_cast<int32_t>(discTable.recNo());
    }
    if (!trackTable.isOpen() || trackTable.indexCount() == 0) {
        CloseDatabase();
        return -1;
    }
    if (trackTable.seek(key) == dbf::Status::ok) {
        // Records of one key follow each other in the index, so the n-th record goes to the n-th
        // track; the TRACK field is not read. The loop ends at the first record with another key.
        // A first track of 0 means no disc and skips it.
        for (unsigned t = TitleFirstTrack; t != 0 && t <= TitleLastTrack && !trackTable.eof(); ++t) {
            std::string recordKey, mode, name;
            if (trackTable.getText("KEY", recordKey) != dbf::Status::ok || recordKey.compare(0, 8, key) != 0)
                break;
            trackTable.getText("MODE", mode);
            trackTable.getText("NAME", name);
            TrackRecord& r = TrackOf(t);
            // The file gives only the exclusion: whether a track holds audio is the disc's
            // own, so a record of another disc with the same signature never makes a data
            // track playable.
            const uint8_t stored = static_cast<uint8_t>(std::atoi(mode.c_str()));
            if ((r.flags & eAudioTrack) != 0)
                r.flags = static_cast<uint8_t>(eAudioTrack | (stored & eExcluded));
            copyTitle(r.title, trimmed(name));
            r.titleRecord = static_cast<int32_t>(trackTable.recNo());
            if (trackTable.skip(1) != dbf::Status::ok)
                break;
        }
    }
    CloseDatabase();
    return 0;
}

int SaveDisc()
{
    // Without a disc read there is nothing to save, and no record is made for one.
    if (Flags.databaseOff || TitleFirstTrack == 0)
        return 0;
    const HCURSOR previous = SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)));
    // Only a data file that opened cleanly is backed up: a damaged one never replaces the
    // last good copy.
    OpenDatabase(MainWindow);
    if (discTable.isOpen())
        BackupDatabaseFile(pathOf(kDiscFile, "DBF").c_str());
    if (trackTable.isOpen())
        BackupDatabaseFile(pathOf(kTrackFile, "DBF").c_str());
    int result = 0;
    // Record numbers, not a seek, choose what is overwritten; the key is only written into the
    // records.
    const std::string key = hex8(DiscSignature);
    if (!discTable.isOpen() || !reached(discTable, DiscRecord)) {
        result = -1;
    } else {
        bool ok = assigned(discTable.assignText("SIGNATURE", key));
        // The assignment stands before "&& ok" so that it runs even after an earlier field failed.
        ok = assigned(discTable.assignNumber("TRACKS", TrackCount)) && ok;
        ok = assigned(discTable.assignText("TOTAL", hex8(LastSector))) && ok;
        ok = assigned(discTable.assignText("ARTIST", ArtistTitle)) && ok;
        ok = assigned(discTable.assignText("DISK", DiscTitle)) && ok;
        if (!ok || !trackTable.isOpen())
            result = -1;
    }
    for (unsigned t = TitleFirstTrack; result == 0 && t <= TitleLastTrack; ++t) {
        TrackRecord& r = TrackOf(t);
        if (!reached(trackTable, r.titleRecord)) {
            result = -1;
            break;
        }
        char mode[8];
        // The flags are stored as a decimal number in text, which atoi in LoadDisc reads back,
        // leading blank included.
        std::snprintf(mode, sizeof mode, "%2d", r.flags);
        bool ok = assigned(trackTable.assignText("KEY", key));
        ok = assigned(trackTable.assignNumber("TRACK", t)) && ok;
        ok = assigned(trackTable.assignText("MODE", mode)) && ok;
        ok = assigned(trackTable.assignText("START", hex8(r.start))) && ok;
        ok = assigned(trackTable.assignText("LENGTH", hex8(r.length))) && ok;
        ok = assigned(trackTable.assignText("NAME", r.title)) && ok;
        if (!ok)
            result = -1;
    }
    // The records and their indexes are on the disk only when both files close cleanly.
    if (discTable.close() != dbf::Status::ok)
        result = -1;
    if (trackTable.close() != dbf::Status::ok)
        result = -1;
    SetCursor(previous);
    // After a failure the titles still count as changed, so AskSaveTrackList will ask again.
    if (result == 0)
        TitlesChanged = false;
    return result;
}

void AskSaveTrackList(HWND window)
{
    if (Flags.databaseOff || !TitlesChanged || Flags.saveQuestionOpen)
        return;
    // MessageBox runs its own message loop, so this function can be entered again while the
    // question is showing; the flag stops a second question.
    Flags.saveQuestionOpen = true;
    char text[128] = {}, caption[64] = {};
    LoadString(Instance, IDS_SAVE_TRACKS, text, sizeof text);
    GetWindowText(window, caption, sizeof caption);
    if (MessageBox(window, text, caption, MB_ICONWARNING | MB_YESNO) == IDYES && SaveDisc() != 0) {
        LoadString(Instance, IDS_WRITE_ERROR, text, sizeof text);
        MessageBox(window, text, caption, MB_ICONERROR);
    }
    Flags.saveQuestionOpen = false;
}

// Stops at the first step that fails, but closes both tables on every path. Returns 0 only when
// both indexes were made.
int RebuildIndexes()
{
    // The data files alone: an index that can no longer be read is what this is for.
    int result = -1;
    if (openData(MainWindow, discTable, kDiscFile) && openData(MainWindow, trackTable, kTrackFile) &&
        discTable.createIndex(pathOf(kDiscFile, "NDX"), kDiscFile.indexField, true) == dbf::Status::ok &&
        trackTable.createIndex(pathOf(kTrackFile, "NDX"), kTrackFile.indexField, false) == dbf::Status::ok)
        result = 0;
    CloseDatabase();
    return result;
}

// Replaces the extension by .BAK and returns 0 or -1. The whole file is read into memory before
// anything is written.
int BackupDatabaseFile(const char* path)
{
    std::string backup = path;
    const size_t dot = backup.rfind('.');
    const size_t slash = backup.rfind('\\');
    // Only a dot after the last backslash starts an extension: "C:\A.B\FILE" has its dot at 4 and
    // its backslash at 6, so it becomes "C:\A.B\FILE.BAK".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        backup.erase(dot);
    backup += ".BAK";
    // Sharing is not denied, because SaveDisc calls this while the table has the same file open.
    const int source = dos::sopen(path, dos::oRdOnly | dos::oBinary, dos::shDenyNO);
    if (source < 0)
        return -1;
    std::string bytes;
    int result = 0;
    uint8_t block[512];
    for (;;) {
        const int n = dos::read(source, block, sizeof block);
        // A read error also leaves the loop through the next test, and the nonzero result then
        // keeps the old backup from being replaced.
        if (n < 0)
            result = -1;
        if (n <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(block), static_cast<size_t>(n));
    }
    dos::close(source);
    // The copy is written beside the backup and renamed over it, so the old backup stays
    // whole until the new one is.
    dos::ResolvedPath target;
    if (result != 0 || dos::resolvePath(backup, target) != 0 || !target.drive->isWritable())
        return -1;
    dos::FileRewrite rewrite(target.hostPath);
    return rewrite.commit(bytes) ? 0 : -1;
}
