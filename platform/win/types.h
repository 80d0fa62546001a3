/*
 * Gives Win16 code its fixed-width types on a wider host: integers and handles keep 16 or 32 bits,
 * while LPARAM, LRESULT and real pointers take the host's pointer size. The packing helpers join
 * two 16-bit values into one number and split them again, which is how coordinates and ids share a
 * message parameter. The handle kinds are aliases of one integer type, so the compiler does not
 * object to a brush passed as a window. Structure members follow host alignment and pointer size,
 * so the layouts must not be read from or written to Win16 binary data as raw bytes.
 */
#pragma once
// Win16 types, handles, structures and the small macros around them.
// Handles are 16-bit words as on Windows 3.1, so a window handle fits the low word of
// WM_COMMAND's lParam. lParam and LRESULT are wide enough to carry a host pointer, which
// is how structures (DRAWITEMSTRUCT, strings for LB_ADDSTRING) travel with messages.
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint16_t;
using BOOL = int16_t;
using LONG = int32_t;
using WPARAM = uint16_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;
using ATOM = uint16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

using HANDLE = uint16_t;
using HWND = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HTASK = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HPEN = HANDLE;
using HBRUSH = HANDLE;
using HFONT = HANDLE;
using HBITMAP = HANDLE;
using HRGN = HANDLE;
using HPALETTE = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HMENU = HANDLE;
using HACCEL = HANDLE;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HRSRC = HANDLE;
using HDROP = HANDLE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

#define CALLBACK
#define WINAPI
#define FAR
#define NEAR
#define PASCAL

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
using FARPROC = WNDPROC;
using ABORTPROC = BOOL (*)(HDC, int);

// The parameter is 32 bits wide, so a 64-bit LPARAM loses its upper half on the way in. For
// 0x00050003 this gives 3 and HIWORD gives 5.
constexpr WORD LOWORD(uint32_t l) { return static_cast<WORD>(l & 0xFFFF); }
constexpr WORD HIWORD(uint32_t l) { return static_cast<WORD>((l >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uint16_t w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(uint16_t w) { return static_cast<BYTE>(w >> 8); }
constexpr LONG MAKELONG(uint16_t low, uint16_t high)
{
    // The high word is widened to unsigned before the shift, because a promoted signed int would
    // have 0x8000 and above shifted into its sign bit.
    return static_cast<LONG>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
constexpr LPARAM MAKELPARAM(uint16_t low, uint16_t high)
{
    // The step through uint32_t prevents sign extension: MAKELONG(0, 0x8000) is negative, and a
    // direct cast to a 64-bit LPARAM would fill the upper half with ones.
    return static_cast<LPARAM>(static_cast<uint32_t>(MAKELONG(low, high)));
}
constexpr LRESULT MAKELRESULT(uint16_t low, uint16_t high) { return MAKELPARAM(low, high); }
constexpr COLORREF RGB(int r, int g, int b)
{
    // Red takes the lowest byte, so RGB(255, 128, 0) is 0x000080FF. Channels are masked, not
    // clamped: 256 becomes 0 and -1 becomes 255.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// Resource ids given as numbers travel in the string argument, as MAKEINTRESOURCE did.
inline LPCSTR MAKEINTRESOURCE(uint16_t id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
// Decides by value alone, so a string that passes this test must not be dereferenced. A null
// pointer passes too, as id 0.
inline bool IS_INTRESOURCE(LPCSTR s) { return reinterpret_cast<uintptr_t>(s) <= 0xFFFF; }

struct POINT {
    int16_t x;
    int16_t y;
};
struct SIZE {
    int16_t cx;
    int16_t cy;
};
struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

inline POINT MAKEPOINT(LPARAM l)
{
    // The signed casts bring back negative coordinates: a low word of 0xFFF6 becomes x = -10, as
    // with a captured mouse left of the client area.
    return POINT{static_cast<int16_t>(LOWORD(static_cast<uint32_t>(l))),
                 static_cast<int16_t>(HIWORD(static_cast<uint32_t>(l)))};
}

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Also accepts a system colour index plus 1, so that index 0 differs from having no brush;
    // COLOR_WINDOW is given as 6.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Size and position run in the reverse of CreateWindow's argument order, so an initialiser without
// names must give the height first.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    UINT flags;
};

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    // Holds 32 bits, so a 64-bit host pointer would be cut here; an index or a handle fits.
    DWORD itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    DWORD itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    DWORD itemData1;
    UINT itemID2;
    DWORD itemData2;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;

struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    DWORD itemData;
};

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;
};

// Counts the terminating zero, which leaves 31 characters for a face name.
constexpr int LF_FACESIZE = 32;
struct LOGFONT {
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};

struct BITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[128];
};

struct DOCINFO {
    int16_t cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
};
