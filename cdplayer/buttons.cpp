// The bitmap buttons, the rows of the track list and the LED font.
#include "cdplayer/buttons.h"

#include <cstdio>

#include "cdplayer/displays.h"
#include "cdplayer/error_reports.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/settings.h"

// Draws the player's bitmap buttons and the rows of its track list. CreateButtons loads the
// pictures into one table, DrawItem passes each draw request to the button or row code, and
// DestroyButtons empties the table again. Rows are painted from the shared track records, flags,
// brushes and fonts, so these must be ready before the first draw. Drawing a search button also
// sets or clears PendingRequest, so painting has a say in playback.
HBITMAP Bitmaps[kBitmapCount];

namespace {

constexpr const char* kSource = "cdbutton";

// In load order: state pictures, list pictures, then each button's normal and disabled face.
const char* const bitmapNames[kBitmapCount] = {
    "SPLAY",    "SPAUSE",   "SSTOP",    "SWAIT",    "NOTE",     "DISK",     "PLAY",     "PLAY1",    "STOP",
    "STOP1",    "PAUSE",    "PAUSE1",   "EJECT",    "EJECT1",   "TRACK_DN", "TRACK_D1", "SCAN",     "SCAN1",
    "TRACK_UP", "TRACK_U1", "SRCH_DN",  "SRCH_DN1", "SRCH_CTL", "SRCH_CT1", "SRCH_UP",  "SRCH_UP1", "TIMEMODE",
    "TIMEMOD1", "REPEAT",   "REPEAT1",  "REPEAT2",  "REPEAT3",  "PERIOD",   "PERIOD1",
};
// Positions of NOTE and DISK in the table above, counted from 0. Reordering the names means
// changing these and the numbers in faceOf too.
constexpr int kNote = 4, kDisk = 5;

// The index of a button's normal face, -1 for a button drawn otherwise.
int faceOf(UINT id)
{
    // Each number is the first of a pair, with the disabled picture right after it: IDC_STOP gives
    // 8 for STOP, and 9 is STOP1.
    switch (id) {
    case IDC_PLAY: return 6;
    case IDC_STOP: return 8;
    case IDC_PAUSE: return 10;
    case IDC_EJECT: return 12;
    case IDC_TRACK_DOWN: return 14;
    case IDC_SCAN: return 16;
    case IDC_TRACK_UP: return 18;
    case IDC_SEARCH_DOWN: return 20;
    case IDC_SEARCH_CTRL: return 22;
    case IDC_SEARCH_UP: return 24;
    case IDC_TIMEMODE: return 26;
    // Repeat on uses the pair 28 and 29, repeat off 30 and 31, so the button must be redrawn
    // whenever the flag changes.
    case IDC_REPEAT: return Flags.repeat ? 28 : 30;
    case IDC_PERIOD: return 32;
    default: return -1;
    }
}

// Scales the whole bitmap to the item's rectangle. The bitmap is read through a memory device
// context, and the context's old bitmap is put back before it is deleted, so that the shared
// picture is not left selected in it.
void stretch(HWND window, const DRAWITEMSTRUCT& item, HBITMAP bitmap, DWORD rop)
{
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    const HDC memory = CreateCompatibleDC(item.hDC);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    if (old == 0)
        ReportCriticalError(window, eKindSelBitmap, __LINE__, kSource, "UpdateButtons");
    const RECT& r = item.rcItem;
    StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, info.bmWidth, info.bmHeight,
               rop);
    SelectObject(memory, old);
    if (!DeleteDC(memory))
        ReportCriticalError(window, eKindDelBitmap, __LINE__, kSource, "UpdateButtons");
}

void focusFrame(const DRAWITEMSTRUCT& item)
{
    RECT r = item.rcItem;
    InflateRect(&r, -5, -5);
    DrawFocusRect(item.hDC, &r);
}

void drawButton(HWND window, const DRAWITEMSTRUCT& item)
{
    const int face = faceOf(item.CtlID);
    if (face < 0)
        return;
    if (item.itemState & ODS_DISABLED) {
        stretch(window, item, Bitmaps[face + 1], SRCCOPY);
    } else {
        if (item.itemAction & ODA_DRAWENTIRE) {
            stretch(window, item, Bitmaps[face], SRCCOPY);
            // Drawn whole while held down: the pressed face is the inverted one.
            if (item.itemState & ODS_SELECTED)
                stretch(window, item, Bitmaps[face], DSTINVERT);
        }
        // DSTINVERT ignores the picture and flips the pixels already on screen. Pressing inverts
        // the face and letting go inverts it back, with no full redraw.
        if (item.itemAction & ODA_SELECT)
            stretch(window, item, Bitmaps[face], DSTINVERT);
        // DrawFocusRect works by XOR, so a second call removes the frame. A focus change therefore
        // toggles it, while a full redraw has painted over it and adds it again only if the button
        // has the focus.
        if ((item.itemAction & ODA_FOCUS) || ((item.itemAction & ODA_DRAWENTIRE) && (item.itemState & ODS_FOCUS)))
            focusFrame(item);
    }
    // Held down, a search button keeps its request alive; let go, the request ends.
    if (item.CtlID == IDC_SEARCH_DOWN || item.CtlID == IDC_SEARCH_UP) {
        // Both tests compare the whole state, so any further state bit leaves the request as it
        // was.
        if (item.itemState == (ODS_SELECTED | ODS_FOCUS))
            PendingRequest = item.CtlID == IDC_SEARCH_DOWN ? eSearchBackwardRequest : eSearchForwardRequest;
        else if (item.itemState == ODS_FOCUS)
            PendingRequest = eNoRequest;
    }
}

// Draws `text` at the running left edge and moves the edge past it. The text may reach the
// row's bottom edge below the inset rectangle: the fixed font's underscores lie there.
void column(HDC dc, RECT& r, const char* text)
{
    RECT place = r;
    place.bottom = static_cast<int16_t>(place.bottom + 1);
    DrawText(dc, text, -1, &place, DT_SINGLELINE | DT_NOPREFIX);
    // GetTextExtent packs the width into the low word and the height into the high word; only the
    // width moves the edge.
    r.left = static_cast<int16_t>(r.left + LOWORD(GetTextExtent(dc, text, lstrlen(text))));
}

}  // namespace

HFONT CreateLedFont(HWND window)
{
    const HDC dc = GetDC(window);
    // A negative height asks for the character height rather than the cell height. For 18 points
    // at 96 pixels per inch, 18 * 96 / 72 gives 24, so the height is -24.
    const int height = -MulDiv(18, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(window, dc);
    return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH, LedFontFace);
}

void CreateButtons(HINSTANCE instance)
{
    for (int i = 0; i < kBitmapCount; ++i) {
        Bitmaps[i] = LoadBitmap(instance, bitmapNames[i]);
        // A picture that fails to load is reported and its entry stays 0; the loop goes on with
        // the others.
        if (Bitmaps[i] == 0)
            ReportCriticalError(MainWindow, eKindMakBitmap, __LINE__, kSource, "CreateButtons");
    }
}

void DestroyButtons()
{
    for (HBITMAP& b : Bitmaps) {
        if (b != 0 && !DeleteObject(b))
            ReportCriticalError(MainWindow, eKindDelBitmap, __LINE__, kSource, "DestroyButtons");
        // Cleared even when the deletion failed, so a second call finds nothing to delete.
        b = 0;
    }
}

void TrackNumberText(unsigned track, char* text, size_t size)
{
    // In program mode an excluded track still shows its number, so track 7 gives "07|" there and
    // "xx|" in the other modes. Both forms are three characters wide.
    if ((TrackOf(track).flags & eExcluded) && PlayMode != eProgram)
        std::snprintf(text, size, "xx|");
    else
        std::snprintf(text, size, "%02u|", track);
}

// Paints the row from left to right. Each column shown moves r.left on, so a hidden one leaves no
// gap. The rectangle is a copy, so the caller's stays whole for inverting the row or framing it.
void DrawListItem(HDC dc, RECT r, unsigned track)
{
    const TrackRecord& t = TrackOf(track);
    // The full row is filled before the rectangle is inset, because the text is drawn
    // transparently and would otherwise lie over the old contents.
    const HGDIOBJ oldBrush = SelectObject(dc, EditBrush);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
    SelectObject(dc, oldBrush);
    InflateRect(&r, -1, -1);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    if (oldFont == 0)
        ReportCriticalError(MainWindow, eKindSelFont, __LINE__, kSource, "DrawListItem");
    const COLORREF oldText = SetTextColor(dc, EditTextColour);
    const int mode = SetBkMode(dc, TRANSPARENT);
    char text[48];
    TrackNumberText(track, text, sizeof text);
    column(dc, r, text);
    if (Flags.columns[0]) {
        // Position 0 prints underscores of the same width as a number, which keeps the later
        // columns aligned in the fixed font.
        if (t.position == 0)
            std::snprintf(text, sizeof text, "__ ");
        else
            std::snprintf(text, sizeof text, "%02u ", t.position);
        column(dc, r, text);
    }
    if (Flags.columns[1]) {
        std::snprintf(text, sizeof text, "%02d:%02d ", static_cast<int>(MinutesOf(static_cast<int32_t>(t.length), true)),
                      static_cast<int>(SecondsOf(static_cast<int32_t>(t.length), true)));
        column(dc, r, text);
    }
    if (Flags.columns[2]) {
        const HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(memory, Bitmaps[(t.flags & eAudioTrack) ? kNote : kDisk]);
        if (old == 0)
            ReportCriticalError(MainWindow, eKindSelBitmap, __LINE__, kSource, "DrawListItem");
        // SRCAND combines the picture with the row, so its white parts let the background show
        // through.
        BitBlt(dc, r.left, r.top, 6, 12, memory, 0, 0, SRCAND);
        SelectObject(memory, old);
        DeleteDC(memory);
        r.left = static_cast<int16_t>(r.left + 6);
    }
    SelectObject(dc, oldFont);
    if (Flags.columns[3]) {
        const HGDIOBJ previous = SelectObject(dc, PanelFont);
        column(dc, r, t.title);
        SelectObject(dc, previous);
    }
    SetBkMode(dc, mode);
    SetTextColor(dc, oldText);
}

void DrawItem(HWND window, DRAWITEMSTRUCT* item)
{
    if (item->CtlType == ODT_BUTTON) {
        drawButton(window, *item);
        return;
    }
    // The range test keeps Tracks from being read past its end. The item number -1 of an empty
    // list is a huge value when unsigned and fails it too.
    if (item->CtlType != ODT_LISTBOX || item->itemID >= kTrackRecords)
        return;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        // The item number is a row, and the record at that index names the track shown there. The
        // row is painted afresh before it is inverted, so the highlight cannot flip the wrong way.
        DrawListItem(item->hDC, item->rcItem, Tracks[item->itemID].trackAtRow);
        if (item->itemState & ODS_SELECTED)
            InvertRect(item->hDC, &item->rcItem);
    }
    if (item->itemAction & ODA_FOCUS)
        DrawFocusRect(item->hDC, &item->rcItem);
}

void MeasureItem(HWND window, MEASUREITEMSTRUCT* item)
{
    if (item->CtlType != ODT_LISTBOX)
        return;
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, PanelFont);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // With a text height of 13 and no external leading, a row is 14 pixels high.
    item->itemHeight = static_cast<UINT>(tm.tmHeight + tm.tmExternalLeading + 1);
}

void RedrawTrackRow(unsigned track)
{
    const uint8_t row = TrackOf(track).row;
    if (track == 0 || row == eNoRow || TrackList == 0)
        return;
    RECT r;
    // No erasing is asked for, since DrawListItem fills the background itself.
    if (SendMessage(TrackList, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(TrackList, &r, FALSE);
}
