#pragma once
// Vantrol: the custom controls VTButton, VTCheckBox, VTRadioButton, VTStatic, VTCanvas,
// VTMeter and VTSpin and the dialog class VTDialog. Before each paint a control asks its
// parent for its drawing attributes (VTM_CTLATTRIBUTES); the parent answers by handing
// bitmaps, brushes, fonts and colours over with the VTSETCTL calls, and the control
// draws with what it was handed, its defaults filling the rest.
#include "platform/win/windows.h"

// Control messages.
constexpr UINT VTM_GETCHECK = 0x0400, VTM_SETCHECK = 0x0401, VTM_GETSTATE = 0x0402, VTM_SETSTATE = 0x0403;
constexpr UINT VTM_CTLATTRIBUTES = 0x0FC0;
constexpr UINT VTM_SETLIMIT = 0x0FC8, VTM_GETLIMIT = 0x0FC9, VTM_SETPROGRESS = 0x0FCA, VTM_GETPROGRESS = 0x0FCB;
constexpr UINT VTM_SPINCYCLE = 0x0FD8, VTM_SETPERIOD = 0x0FD9;

// Control kinds of an attribute request.
constexpr uint16_t VTK_STATIC = 0, VTK_BUTTON = 1, VTK_CHECKBOX = 2, VTK_RADIOBUTTON = 3, VTK_METER = 7, VTK_SPIN = 8;

// Style words (low word of the window style).
constexpr DWORD VTS_LEFT = 0x0000, VTS_CENTER = 0x0001, VTS_RIGHT = 0x0002,   // VTStatic text alignment
    VTS_BITMAP = 0x0010, VTS_ICON = 0x0020,                                  // VTStatic picture kinds
    VTS_SUNKEN = 0x0040, VTS_RAISED = 0x0080,                                // VTStatic, VTCanvas borders
    VTBS_DEFAULT = 0x0001,                                                   // VTButton: default push button
    VTCS_LEFTTEXT = 0x0020,                                                  // check box, radio: text left of the box
    VTMS_NOTEXT = 0x0001,                                                    // VTMeter: no percentage text
    VTSS_HORIZONTAL = 0x0001;                                                // VTSpin: arrows side by side

// The default indexes of VTGETDEFAULT.
constexpr int VTD_FACECOLOR = 0, VTD_SHADOWCOLOR = 1, VTD_HIGHLIGHTCOLOR = 2, VTD_TEXTCOLOR = 3,
    VTD_PROGRESSCOLOR = 4, VTD_REMAINDERCOLOR = 5, VTD_DISABLEDCOLOR = 6,
    VTD_FACEBRUSH = 40, VTD_WINDOWBRUSH = 41, VTD_DIALOGBRUSH = 42, VTD_FONT = 60;

// The request of VTM_CTLATTRIBUTES: lParam points at two little-endian words, part then kind.
uint16_t vtRequestPart(LPARAM request);
uint16_t vtRequestKind(LPARAM request);

BOOL VTREGISTERDEFAULTS();
BOOL VTRELEASEDEFAULTS();
// Hand-overs during an attribute request: 1 when the window is a Vantrol control and
// the object (when one is given) is of the right kind, else 0.
BOOL VTSETCTLBITMAP(HWND control, HBITMAP bitmap);
BOOL VTSETCTLBRUSH(HWND control, HBRUSH brush);
BOOL VTSETCTLFONT(HWND control, HFONT font, COLORREF color);
BOOL VTACKCTLCOLOR(HWND control);
DWORD VTGETDEFAULT(int index);
HWND CREATEDIALOG(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
