// System metrics, colours and dialog base units of a 640 x 480 VGA screen.
#include "platform/win/dc.h"

using namespace win;

// An index without a case answers 0.
int GetSystemMetrics(int index)
{
    const System& s = system();
    switch (index) {
    case SM_CXSCREEN: return s.screen.width;
    case SM_CYSCREEN: return s.screen.height;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 4;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return s.screen.width;
    // The screen less the 20 rows of SM_CYCAPTION: 460 on a screen of 480 rows.
    case SM_CYFULLSCREEN: return s.screen.height - 20;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: case SM_CXMINTRACK: return 100;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 75;
    case SM_CYICONSPACING: return 72;
    default: return 0;
    }
}

COLORREF GetSysColor(int index)
{
    if (index < 0 || index > COLOR_ENDCOLORS) return 0;
    return system().sysColors[index];
}

// Each colour goes with the index at the same position; an index out of range is skipped and the
// rest still apply.
void SetSysColors(int count, const int16_t* indexes, const COLORREF* colors)
{
    System& s = system();
    for (int i = 0; i < count; ++i) {
        const int k = indexes[i];
        if (k < 0 || k > COLOR_ENDCOLORS) continue;
        // The mask drops the high byte, leaving just red, green and blue.
        s.sysColors[k] = colors[i] & 0xFFFFFF;
        // The brush is recoloured in place, not replaced, so a handle already given out stays
        // valid and paints in the new colour.
        if (Brush* b = s.get<Brush>(s.colorBrushes[k], Kind::Brush)) b->color = s.sysColors[k];
    }
}

// The width is in the low word and the height in the high one. The system font's 8 x 16 gives 16 *
// 65536 + 8 = 1048584.
LONG GetDialogBaseUnits()
{
    const POINT p = baseUnits(systemFace());
    return MAKELONG(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
}
