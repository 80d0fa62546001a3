/*
 * Declares the Windows 3.1 style calls and constants through which programs reach modules,
 * profiles, strings, files, programs, dropped files and the registration database. Strings and
 * results travel through buffers the caller owns, mostly with their size beside them. Failure is
 * reported differently from group to group: a zero handle or length, HFILE_ERROR from OpenFile, or
 * a nonzero code from the registration calls. The flag constants are bit masks where they combine,
 * as in the OF_ group, and plain values elsewhere.
 */
#pragma once
// KERNEL and SHELL: modules, profile files, strings, files, version and the outside world
// (programs, help, drag and drop, the registration database).
#include "platform/win/types.h"

// Modules and instances
HMODULE GetModuleHandle(LPCSTR moduleName);
// Returns the number of characters stored, without the terminator; 0 when the instance is unknown
// or there is no buffer.
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
int GetModuleUsage(HINSTANCE instance);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// Profiles
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// Strings
int wsprintf(LPSTR buffer, LPCSTR format, ...);
int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
LPSTR lstrcat(LPSTR dest, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR AnsiUpper(LPSTR s);
LPSTR AnsiLower(LPSTR s);
LPSTR AnsiNext(LPCSTR s);
LPSTR AnsiPrev(LPCSTR start, LPCSTR s);
void AnsiToOem(LPCSTR src, LPSTR dest);
void OemToAnsi(LPCSTR src, LPSTR dest);
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);

// Files
constexpr UINT OF_READ = 0x0000, OF_WRITE = 0x0001, OF_READWRITE = 0x0002, OF_SHARE_COMPAT = 0x0000,
    OF_SHARE_EXCLUSIVE = 0x0010, OF_SHARE_DENY_WRITE = 0x0020, OF_SHARE_DENY_READ = 0x0030,
    OF_SHARE_DENY_NONE = 0x0040, OF_PARSE = 0x0100, OF_DELETE = 0x0200, OF_VERIFY = 0x0400,
    OF_CANCEL = 0x0800, OF_CREATE = 0x1000, OF_PROMPT = 0x2000, OF_EXIST = 0x4000, OF_REOPEN = 0x8000;
constexpr int HFILE_ERROR = -1;
int OpenFile(LPCSTR name, OFSTRUCT* of, UINT style);
// Combined with a drive letter in one byte: 'D' (0x44) becomes 0xC4, and GetTempFileName takes the
// letter back by masking with 0x7F.
constexpr BYTE TF_FORCEDRIVE = 0x80;
int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFile);
BYTE GetTempDrive(char drive);
// A result not below size means that nothing was copied and gives the size to allocate, terminator
// included. The next function follows the same rule.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);
UINT GetDriveType(int drive);
// GetDriveType can also return 0, for a drive that is not mounted.
constexpr UINT DRIVE_REMOVABLE = 2, DRIVE_FIXED = 3, DRIVE_REMOTE = 4;

// Version, system
DWORD GetVersion();
DWORD GetWinFlags();
// Two pairs share a bit: WF_STANDARD with WF_WIN286 and WF_ENHANCED with WF_WIN386. Testing either
// name of a pair gives the same answer.
constexpr DWORD WF_PMODE = 0x0001, WF_CPU286 = 0x0002, WF_CPU386 = 0x0004, WF_CPU486 = 0x0008,
    WF_STANDARD = 0x0010, WF_WIN286 = 0x0010, WF_ENHANCED = 0x0020, WF_WIN386 = 0x0020,
    WF_80x87 = 0x0400;
UINT SetErrorMode(UINT mode);
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001, SEM_NOGPFAULTERRORBOX = 0x0002,
    SEM_NOOPENFILEERRORBOX = 0x8000;
DWORD GetTickCount();
DWORD GetCurrentTime();
DWORD GetFreeSpace(UINT flags);
void Yield();
void OutputDebugString(LPCSTR text);

// Programs, help, session
UINT WinExec(LPCSTR commandLine, UINT show);
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);
// HELP_INDEX and HELP_CONTENTS have the same value, so a switch over commands can have a case for
// just one of them.
constexpr UINT HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_CONTENTS = 0x0003,
    HELP_HELPONHELP = 0x0004, HELP_SETINDEX = 0x0005, HELP_CONTEXTPOPUP = 0x0008,
    HELP_FORCEFILE = 0x0009, HELP_KEY = 0x0101, HELP_COMMAND = 0x0102, HELP_PARTIALKEY = 0x0105;
constexpr UINT EW_RESTARTWINDOWS = 0x42, EW_REBOOTSYSTEM = 0x43;

// Drag and drop
void DragAcceptFiles(HWND hwnd, BOOL accept);
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

// Registration database
using HKEY = DWORD;
// The predefined root that the other keys are opened under; it needs no RegOpenKey of its own.
constexpr HKEY HKEY_CLASSES_ROOT = 1;
// Success is 0 here, so these results must not be tested as a BOOL.
constexpr LONG ERROR_SUCCESS = 0, ERROR_BADDB = 1, ERROR_BADKEY = 2, ERROR_CANTOPEN = 3;
LONG RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result);
LONG RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size);
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD size);
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// The name of the key's index-th subkey, in name order; ERROR_BADKEY past the last.
LONG RegEnumKey(HKEY key, DWORD index, LPSTR buffer, DWORD size);

// Network connections (seeded by tests): the network name of a local device "X:".
constexpr UINT WN_SUCCESS = 0, WN_MORE_DATA = 3, WN_NOT_CONNECTED = 0x30;
UINT WNetGetConnection(LPCSTR localName, LPSTR remoteName, UINT* size);
constexpr DWORD REG_SZ = 1;
