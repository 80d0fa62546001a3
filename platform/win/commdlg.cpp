// The common dialogs, built from templates in code: a file dialog (name, the matching
// files of the directory, OK, Cancel) and a print dialog that hands back a printer DC.
#include "platform/win/commdlg.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/dialog_manager.h"
#include "platform/win/kernel_paths.h"
#include "platform/win/gdi.h"
#include "platform/win/user.h"

namespace {

constexpr int idName = 1152, idFiles = 1120, idDirectory = 1088, idPrinter = 1090;

struct FileDialog {
    OPENFILENAME* ofn;
    std::string directory;   // DOS form
    std::string pattern;
    bool save;
};

FileDialog* active = nullptr;
DWORD lastError = 0;

std::string firstPattern(LPCSTR filter, DWORD index)
{
    if (!filter) return "*.*";
    std::vector<std::string> parts;
    for (const char* p = filter; *p; p += std::strlen(p) + 1) parts.push_back(p);
    const size_t pair = index > 0 ? index - 1 : 0;
    if (pair * 2 + 1 >= parts.size()) return parts.size() > 1 ? parts[1] : "*.*";
    std::string pat = parts[pair * 2 + 1];
    const size_t semi = pat.find(';');
    return semi == std::string::npos ? pat : pat.substr(0, semi);
}

void fillFiles(HWND dlg, const FileDialog& fd)
{
    SendDlgItemMessage(dlg, idFiles, LB_RESETCONTENT, 0, 0);
    DIR* dir = opendir(win::hostPathOf(fd.directory).c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (fnmatch(fd.pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            SendDlgItemMessage(dlg, idFiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    closedir(dir);
}

BOOL fileProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    FileDialog& fd = *active;
    switch (msg) {
    case WM_INITDIALOG:
        SetDlgItemText(dlg, idDirectory, fd.directory.c_str());
        SetDlgItemText(dlg, idName, fd.ofn->lpstrFile && fd.ofn->lpstrFile[0] ? fd.ofn->lpstrFile : fd.pattern.c_str());
        fillFiles(dlg, fd);
        return TRUE;
    case WM_COMMAND:
        if (wParam == idFiles && (HIWORD(static_cast<uint32_t>(lParam)) == LBN_SELCHANGE || HIWORD(static_cast<uint32_t>(lParam)) == LBN_DBLCLK)) {
            char name[144];
            const LRESULT i = SendDlgItemMessage(dlg, idFiles, LB_GETCURSEL, 0, 0);
            if (i >= 0) {
                SendDlgItemMessage(dlg, idFiles, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
                SetDlgItemText(dlg, idName, name);
            }
            if (HIWORD(static_cast<uint32_t>(lParam)) == LBN_DBLCLK) PostMessage(dlg, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        if (wParam == IDOK) {
            char name[256];
            GetDlgItemText(dlg, idName, name, sizeof name);
            std::string n = name;
            if (n.empty() || n.find_first_of("*?") != std::string::npos) {
                if (!n.empty()) fd.pattern = n;
                fillFiles(dlg, fd);
                return TRUE;
            }
            if (fd.save && fd.ofn->lpstrDefExt && n.find('.') == std::string::npos) n += std::string(".") + fd.ofn->lpstrDefExt;
            const bool absolute = n.size() > 1 && (n[1] == ':' || n[0] == '\\');
            std::string full = absolute ? n : fd.directory + (fd.directory.empty() || fd.directory.back() == '\\' ? "" : "\\") + n;
            for (char& c : full) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (full.size() + 1 > fd.ofn->nMaxFile) {
                // Too long for the caller's buffer: refused, and the length it needs is given.
                lastError = 0x3003;
                if (fd.ofn->lpstrFile && fd.ofn->nMaxFile >= 2) {
                    const uint16_t need = static_cast<uint16_t>(full.size() + 1);
                    std::memcpy(fd.ofn->lpstrFile, &need, sizeof need);
                }
                EndDialog(dlg, IDABORT);
                return TRUE;
            }
            std::memcpy(fd.ofn->lpstrFile, full.c_str(), full.size() + 1);
            const size_t slash = full.find_last_of("\\:");
            fd.ofn->nFileOffset = static_cast<UINT>(slash == std::string::npos ? 0 : slash + 1);
            const size_t dot = full.find('.', fd.ofn->nFileOffset);
            fd.ofn->nFileExtension = static_cast<UINT>(dot == std::string::npos ? full.size() : dot + 1);
            if (fd.ofn->lpstrFileTitle && fd.ofn->nMaxFileTitle > 0)
                snprintf(fd.ofn->lpstrFileTitle, fd.ofn->nMaxFileTitle, "%s", full.c_str() + fd.ofn->nFileOffset);
            EndDialog(dlg, IDOK);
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
    t.cx = 200;
    t.cy = 120;
    t.items = {item("Static", "File &Name:", -1, SS_LEFT, 6, 6, 76, 9),
               item("Edit", "", idName, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 130, 12),
               item("ListBox", "", idFiles, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 6, 32, 130, 66),
               item("Static", "", idDirectory, SS_LEFT | SS_NOPREFIX, 6, 102, 130, 9),
               item("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 144, 16, 50, 14),
               item("Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 144, 34, 50, 14)};
    FileDialog* previous = active;
    active = &fd;
    const HWND owner = ofn->hwndOwner;
    const HWND dlg = win::createDialog(0, t, owner, fileProc, 0);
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
        if (!dlg || win::runDialog(dlg, pd->hwndOwner) != IDOK) return FALSE;
    }
    if (pd->Flags & PD_RETURNDC) pd->hDC = CreateDC("VIRTUAL", "Virtual Printer", "LPT1:", nullptr);
    if (pd->nCopies == 0) pd->nCopies = 1;
    return TRUE;
}

DWORD CommDlgExtendedError()
{
    return lastError;
}
