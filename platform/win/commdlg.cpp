// The common dialogs, built from templates in code: a file dialog (name, the matching
// files of the folder, the folder's subfolders and the DOS drives, OK, Cancel) and a print
// dialog that hands back a printer DC.
#include "platform/win/commdlg.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_paths.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/gdi.h"
#include "platform/win/user.h"

namespace {

constexpr int idName = 1152, idFiles = 1120, idFolders = 1121, idDirectory = 1088, idPrinter = 1090;
constexpr uint8_t kHiddenOrSystem = 0x06, kVolumeLabel = 0x08;

// State of one file dialog while it runs. It lives on the stack of runFileDialog and borrows the
// caller's OPENFILENAME; directory and pattern change as the user browses.
struct FileDialog {
    OPENFILENAME* ofn;
    std::string directory;   // DOS form: "C:\" or "C:\DIR"
    std::string pattern;
    bool save;
};

// The dialog procedure finds its state through this pointer, which is valid just while
// runFileDialog is running.
FileDialog* active = nullptr;
// Cleared at the start of each dialog call, so it describes the latest one.
DWORD lastError = 0;

// Picks the pattern the file list starts with. The index counts pairs from 1, and 0 is taken as 1.
// With the strings "Text", "*.TXT;*.DOC", "All", "*.*", index 1 gives "*.TXT", the part before the
// semicolon, and index 2 gives "*.*".
std::string firstPattern(LPCSTR filter, DWORD index)
{
    if (!filter) return "*.*";
    std::vector<std::string> parts;
    // The filter is a run of strings ended by an empty one, so the walk steps over each null and
    // stops where a string would start with another.
    for (const char* p = filter; *p; p += std::strlen(p) + 1) parts.push_back(p);
    const size_t pair = index > 0 ? index - 1 : 0;
    // An index past the last pair falls back to the first pair, and a filter without a complete
    // pair to "*.*".
    if (pair * 2 + 1 >= parts.size()) return parts.size() > 1 ? parts[1] : "*.*";
    std::string pat = parts[pair * 2 + 1];
    const size_t semi = pat.find(';');
    return semi == std::string::npos ? pat : pat.substr(0, semi);
}

// The folder must not be empty, since its last character is read. The root already ends in a
// backslash: "C:\" and "A.TXT" give "C:\A.TXT", while "C:\DIR" gets one added.
std::string joinPath(const std::string& folder, const std::string& rest)
{
    if (rest.empty()) return folder;
    return folder + (folder.back() == '\\' ? "" : "\\") + rest;
}

// What the user typed, made whole against the dialog's folder: a path of its own drive is
// taken from that drive's root, one of another drive or a bare name from the folder.
std::string wholePath(const std::string& folder, const std::string& typed)
{
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (typed.size() >= 2 && typed[1] == ':') {
        const std::string rest = typed.substr(2);
        if (!rest.empty() && separator(rest[0])) return typed;
        // A drive letter with no separator after it is relative. From "C:\DIR", "C:X" becomes
        // "C:\DIR\X", but "A:X" becomes "A:\X", because no current folder is kept for other
        // drives.
        const bool sameDrive = std::toupper(static_cast<unsigned char>(typed[0])) == std::toupper(static_cast<unsigned char>(folder[0]));
        return joinPath(sameDrive ? folder : typed.substr(0, 2) + "\\", rest);
    }
    // A leading separator means the root of the present drive: "\GAMES" from "C:\DIR" becomes
    // "C:\GAMES".
    if (!typed.empty() && separator(typed[0])) return folder.substr(0, 2) + typed;
    return joinPath(folder, typed);
}

// The folder a whole path names, in DOS's own form; 0 or the DOS error that stops it.
int folderOf(const std::string& path, std::string& folder, dos::ResolvedPath& resolved)
{
    if (const int err = dos::resolvePath(path, resolved)) return err;
    // A path that exists but names a file gives the same error as a missing one; accept relies on
    // this to go on and treat it as a file name.
    if (!resolved.exists || !resolved.entry.isDirectory()) return dos::eNoEnt;
    folder = resolved.path.text();
    return 0;
}

// Tells the user why a path failed and leaves the dialog open. An access error is reported against
// the drive, as in "A:", and other errors against the whole path.
void complain(HWND dlg, const std::string& path, int err)
{
    const std::string text = err == dos::eAcces ? path.substr(0, 2) + "\nThe drive has no disk in it, or it cannot be read."
                                                : path + "\nThe path does not exist. Check the path and try again.";
    char caption[64];
    // The message box borrows the dialog's own title, so it matches Open, Save As or a title set
    // by the caller.
    GetWindowText(dlg, caption, sizeof caption);
    MessageBox(dlg, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
    // Back to the name, selected, for the user to type it again.
    SetFocus(GetDlgItem(dlg, idName));
    SendDlgItemMessage(dlg, idName, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// The folder's matching files, its subfolders ("[..]" first) and every DOS drive ("[-A-]").
void showFolder(HWND dlg, const FileDialog& fd)
{
    SetDlgItemText(dlg, idDirectory, fd.directory.c_str());
    // The pattern stands in the name field, so OK without typing anything lists the same files
    // again.
    SetDlgItemText(dlg, idName, fd.pattern.c_str());
    SendDlgItemMessage(dlg, idName, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SendDlgItemMessage(dlg, idFiles, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dlg, idFolders, LB_RESETCONTENT, 0, 0);
    const auto add = [&](int id, const std::string& s) { SendDlgItemMessage(dlg, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())); };
    std::string folder;
    dos::ResolvedPath resolved;
    std::vector<dos::DirEntry> entries;
    // If the folder can't be read the file list stays empty, but the code carries on so that the
    // drives are still offered as a way out.
    if (folderOf(fd.directory, folder, resolved) == 0 && dos::listMatching(*resolved.drive, resolved.hostPath, fd.pattern, entries))
        for (const dos::DirEntry& e : entries)
            if (!e.isDirectory() && !(e.attrib & (kHiddenOrSystem | kVolumeLabel))) add(idFiles, e.shortName);
    if (!resolved.isRoot()) add(idFolders, "[..]");
    entries.clear();
    // Listed afresh without the pattern, so that subfolders show even when their names don't match
    // it. The drive is tested because folderOf may have failed above.
    if (resolved.drive && dos::listDirectory(*resolved.drive, resolved.hostPath, entries))
        for (const dos::DirEntry& e : entries)
            if (e.isDirectory() && !(e.attrib & kHiddenOrSystem)) add(idFolders, "[" + e.shortName + "]");
    // The folder list has no LBS_SORT, so entries keep the order they are added in, with the
    // drives last.
    for (int d = 0; d < 26; ++d)
        if (dos::drives().drive(d)) add(idFolders, std::string("[-") + static_cast<char>('A' + d) + "-]");
}

// An entry of the folder list as the user would type it: "..", "NAME" or "A:".
std::string typedFolder(const std::string& entry)
{
    // Drives are told apart by length and dash: "[-A-]" becomes "A:", while "[..]" and "[GAMES]"
    // just lose their brackets.
    if (entry.size() == 5 && entry[1] == '-') return std::string(1, entry[2]) + ":";
    return entry.size() > 2 ? entry.substr(1, entry.size() - 2) : entry;
}

std::string selectedFolder(HWND dlg)
{
    const LRESULT i = SendDlgItemMessage(dlg, idFolders, LB_GETCURSEL, 0, 0);
    // A negative index means nothing is selected. The empty result makes accept show the present
    // folder again.
    if (i < 0) return {};
    char entry[32] = "";
    SendDlgItemMessage(dlg, idFolders, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    return typedFolder(entry);
}

// Hands the chosen file back to the caller; false when the caller's buffer is too short.
bool giveFile(OPENFILENAME& ofn, const std::string& full)
{
    // The terminating null counts too: a path of 20 characters needs a buffer of 21.
    if (full.size() + 1 > ofn.nMaxFile) {
        // Too long for the caller's buffer: refused, and the length it needs is given.
        lastError = 0x3003;
        // The length goes into the first two bytes of the buffer as a 16-bit number, so the buffer
        // must hold at least those two.
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            const uint16_t need = static_cast<uint16_t>(full.size() + 1);
            std::memcpy(ofn.lpstrFile, &need, sizeof need);
        }
        return false;
    }
    std::memcpy(ofn.lpstrFile, full.c_str(), full.size() + 1);
    // Both results are indexes into the full path. In "C:\DIR\A.TXT" the last backslash is at 6,
    // so the name starts at 7 and the extension at 9.
    const size_t slash = full.find_last_of("\\:");
    ofn.nFileOffset = static_cast<UINT>(slash == std::string::npos ? 0 : slash + 1);
    // The search starts at the file name, so a dot in a folder's name is not mistaken for the
    // extension. Without a dot the index points at the terminating null.
    const size_t dot = full.find('.', ofn.nFileOffset);
    ofn.nFileExtension = static_cast<UINT>(dot == std::string::npos ? full.size() : dot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) snprintf(ofn.lpstrFileTitle, ofn.nMaxFileTitle, "%s", full.c_str() + ofn.nFileOffset);
    return true;
}

// OK on what the user typed: a folder opens it, a pattern (with or without a folder) lists its
// matches, and a file name in an existing folder ends the dialog.
void accept(HWND dlg, FileDialog& fd, std::string typed)
{
    // Trims spaces at both ends. Text of nothing but spaces is emptied here, and the next line
    // then has nothing to remove.
    typed.erase(0, typed.find_first_not_of(' '));
    typed.erase(typed.find_last_not_of(' ') + 1);
    if (typed.empty()) {
        showFolder(dlg, fd);
        return;
    }
    for (char& c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string path = wholePath(fd.directory, typed);
    const size_t cut = path.find_last_of('\\');
    // The root keeps its backslash: "C:\X" is cut at 2 and gives the parent "C:\", while
    // "C:\DIR\X" is cut at 6 and gives "C:\DIR".
    const std::string parent = path.substr(0, cut == 2 ? 3 : cut);
    std::string leaf = path.substr(cut + 1), folder;
    dos::ResolvedPath resolved;
    if (dos::isWild(leaf)) {
        // The folder is checked before the dialog's state changes, so after a mistake the old
        // folder and pattern still hold.
        if (const int err = folderOf(parent, folder, resolved)) return complain(dlg, parent, err);
        fd.directory = folder;
        fd.pattern = leaf;
        return showFolder(dlg, fd);
    }
    // The whole path is tried as a folder first, so typing "GAMES" opens that folder if it exists
    // instead of returning it as a file.
    const int asFolder = folderOf(path, folder, resolved);
    if (asFolder == 0) {
        fd.directory = folder;
        return showFolder(dlg, fd);
    }
    // An access error means the disk itself can't be read, and an empty last part means there is
    // no file name to fall back on. Other failures go on as a possible file in the parent folder.
    if (asFolder == dos::eAcces || leaf.empty()) return complain(dlg, path, asFolder);
    if (const int err = folderOf(parent, folder, resolved)) return complain(dlg, parent, err);
    // Saving adds the caller's default extension when the name has no dot: "LETTER" with "TXT"
    // becomes "LETTER.TXT".
    if (fd.save && fd.ofn->lpstrDefExt && leaf.find('.') == std::string::npos) leaf += std::string(".") + fd.ofn->lpstrDefExt;
    std::string full = joinPath(folder, leaf);
    // Upper case once more, because the added extension comes in whatever case the caller wrote
    // it.
    for (char& c : full) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A result that doesn't fit the buffer closes the dialog too, with IDABORT, which
    // runFileDialog turns into FALSE; giveFile has already set the error number.
    EndDialog(dlg, giveFile(*fd.ofn, full) ? IDOK : IDABORT);
}

BOOL fileProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    FileDialog& fd = *active;
    const UINT notice = HIWORD(static_cast<uint32_t>(lParam));
    switch (msg) {
    case WM_INITDIALOG:
        showFolder(dlg, fd);
        // Has to follow showFolder, which puts the pattern in the name field; a name given by the
        // caller replaces it.
        if (fd.ofn->lpstrFile && fd.ofn->lpstrFile[0]) SetDlgItemText(dlg, idName, fd.ofn->lpstrFile);
        return TRUE;
    case WM_COMMAND:
        if (wParam == idFiles && (notice == LBN_SELCHANGE || notice == LBN_DBLCLK)) {
            char name[144];
            const LRESULT i = SendDlgItemMessage(dlg, idFiles, LB_GETCURSEL, 0, 0);
            if (i >= 0) {
                SendDlgItemMessage(dlg, idFiles, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
                SetDlgItemText(dlg, idName, name);
            }
            // Posted, not handled on the spot, so the list box finishes its own message before the
            // dialog can close. The name field already holds the selected file by then.
            if (notice == LBN_DBLCLK) PostMessage(dlg, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        if (wParam == idFolders && notice == LBN_DBLCLK) {
            accept(dlg, fd, selectedFolder(dlg));
            return TRUE;
        }
        if (wParam == IDOK) {
            // Enter in the folder list opens the folder it has selected.
            if (GetFocus() == GetDlgItem(dlg, idFolders)) {
                accept(dlg, fd, selectedFolder(dlg));
                return TRUE;
            }
            char name[256];
            GetDlgItemText(dlg, idName, name, sizeof name);
            accept(dlg, fd, name);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Fills one template entry. Child and visible are added here, so callers pass just the styles that
// differ; positions and sizes are in dialog units.
win::DialogItem item(const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy)
{
    win::DialogItem i;
    i.className = cls;
    i.text = text;
    i.id = static_cast<uint16_t>(id);
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.x = static_cast<int16_t>(x);
    i.y = static_cast<int16_t>(y);
    i.cx = static_cast<int16_t>(cx);
    i.cy = static_cast<int16_t>(cy);
    return i;
}

BOOL runFileDialog(OPENFILENAME* ofn, bool save)
{
    lastError = 0;
    // The result has nowhere to go without a buffer, so the call fails before a dialog is shown.
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        lastError = 0x0002;
        return FALSE;
    }
    FileDialog fd{ofn, ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "C:\\", firstPattern(ofn->lpstrFilter, ofn->nFilterIndex), save};
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    t.caption = ofn->lpstrTitle ? ofn->lpstrTitle : save ? "Save As" : "Open";
    t.x = 30;
    t.y = 20;
    t.cx = 258;
    t.cy = 108;
    // The order matters: it is also the order in which Tab moves through the controls.
    t.items = {item("Static", "File &Name:", -1, SS_LEFT, 6, 6, 90, 9),
               item("Edit", "", idName, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12),
               item("ListBox", "", idFiles, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 6, 32, 90, 70),
               item("Static", "&Directories:", -1, SS_LEFT, 102, 6, 90, 9),
               item("Static", "", idDirectory, SS_LEFT | SS_NOPREFIX, 102, 18, 90, 9),
               item("ListBox", "", idFolders, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 102, 32, 90, 70),
               item("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 202, 16, 50, 14),
               item("Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 202, 34, 50, 14)};
    FileDialog* previous = active;
    // Set before the dialog is created, since fileProc dereferences it for each message it gets.
    // The previous value is put back afterwards, so a file dialog opened while another runs
    // doesn't lose the outer one's state.
    active = &fd;
    const HWND owner = ofn->hwndOwner;
    const HWND dlg = win::createDialog(0, t, owner, fileProc, 0);
    // A dialog that can't be created counts as -1, so the caller gets FALSE just as for Cancel.
    const int r = dlg ? win::runDialog(dlg, owner) : -1;
    active = previous;
    return r == IDOK;
}

BOOL printProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dlg, wParam);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn)
{
    return runFileDialog(ofn, false);
}

BOOL GetSaveFileName(OPENFILENAME* ofn)
{
    return runFileDialog(ofn, true);
}

BOOL PrintDlg(PRINTDLG* pd)
{
    lastError = 0;
    if (!pd) return FALSE;
    // PD_RETURNDEFAULT asks for the default printer without a dialog, so it goes straight to
    // filling in the results.
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        win::DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        t.pointSize = 8;
        t.faceName = "MS Sans Serif";
        t.caption = (pd->Flags & PD_PRINTSETUP) ? "Print Setup" : "Print";
        t.x = 40;
        t.y = 30;
        t.cx = 180;
        t.cy = 50;
        t.items = {item("Static", "Printer: Virtual Printer on LPT1:", idPrinter, SS_LEFT, 6, 8, 110, 9),
                   item("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 124, 6, 50, 14),
                   item("Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 124, 24, 50, 14)};
        const HWND dlg = win::createDialog(0, t, pd->hwndOwner, printProc, 0);
        // Cancel leaves before the structure is touched, so the caller's values stay as they were.
        if (!dlg || win::runDialog(dlg, pd->hwndOwner) != IDOK) return FALSE;
    }
    if (pd->Flags & PD_RETURNDC) pd->hDC = CreateDC("VIRTUAL", "Virtual Printer", "LPT1:", nullptr);
    // A caller that left the number of copies at 0 gets 1, so it can loop over the count directly.
    if (pd->nCopies == 0) pd->nCopies = 1;
    return TRUE;
}

// Gives 0 after a cancelled dialog as well as after a successful one.
DWORD CommDlgExtendedError()
{
    return lastError;
}
