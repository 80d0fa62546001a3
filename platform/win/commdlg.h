/*
 * Declares structures that carry both the request and the answer: the caller fills one in, passes
 * its address, and on TRUE reads the results from the same structure. Afterwards
 * CommDlgExtendedError gives the error number of the latest dialog.
 */
#pragma once
// COMMDLG: the open and save file dialogs and the print dialog, as our own dialogs.
#include "platform/win/types.h"

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;          // pairs of description and pattern, each ending in a null
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    // Counts the pairs from 1; 0 is taken as the first.
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    // Room in lpstrFile, including the terminating null.
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    // Index into lpstrFile just past the dot, or of the terminating null when the name has none.
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_NOCHANGEDIR = 0x8,
    OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000, OFN_CREATEPROMPT = 0x2000;

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    UINT nFromPage;
    UINT nToPage;
    UINT nMinPage;
    UINT nMaxPage;
    UINT nCopies;
    HINSTANCE hInstance;
};

constexpr DWORD PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4, PD_NOPAGENUMS = 0x8,
    PD_PRINTSETUP = 0x40, PD_RETURNDC = 0x100, PD_RETURNDEFAULT = 0x400;

BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
BOOL PrintDlg(PRINTDLG* pd);
DWORD CommDlgExtendedError();
