// The display panel, its LED texts and the centred texts and framed boxes beside it.
#include "cdplayer/displays.h"

#include <cstdio>
#include <cstring>

#include "cdplayer/buttons.h"
#include "cdplayer/error_reports.h"
#include "cdplayer/player_state.h"
#include "cdplayer/settings.h"

HFONT PanelFont = 0;
HFONT LedFont = 0;
HBRUSH WindowBrush = 0;
HBRUSH EditBrush = 0;
HBRUSH SystemWindowBrush = 0;

namespace {

constexpr const char* kSource = "cdtrack";
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The return value that marks a failed colour change in the checks below.
constexpr COLORREF kColourFailed = 0x80000000u;

// Places on the panel (dialog units) and on the icon (pixels).
constexpr int kTrackX = 10, kElapsedX = 34, kRemainX = 72, kLedY = 23, kLabelY = 8, kStateX = 10;
// Right edge of the black area in dialog units, its left 5 plus its width 105 as
// UpdateDisplayPanel fills it; OutputLED clips at this edge.
constexpr int kPanelRight = 5 + 105;
constexpr int kIconTrackX = 5, kIconTrackY = 5, kIconTimeX = 3, kIconTimeY = 20, kIconStateX = 18, kIconStateY = 4;

// Indexed by the device state. The trailing blanks are painted opaquely, so a short word also
// covers part of a longer one it replaces.
const char* const stateWords[] = {"", "Wait   ", "Stop   ", "Play    ", "Pause"};

// Sets own when the caller passed no context, and the same flag must go to giveDc. A null result
// has already been reported, so callers just return.
HDC takeDc(HWND window, HDC dc, bool& own, const char* context)
{
    own = dc == 0;
    if (!own)
        return dc;
    dc = GetDC(window);
    if (dc == 0)
        ReportCriticalError(window, eKindHdc, __LINE__, kSource, context);
    return dc;
}

// Releases only a context that takeDc fetched; one passed in by the caller, such as that of
// WM_PAINT, stays with its owner.
void giveDc(HWND window, HDC dc, bool own)
{
    if (own && dc != 0)
        ReleaseDC(window, dc);
}

// Position and size are converted separately, so a box keeps its pixel size wherever it stands.
// With base units 8 by 16, box(5, 5, 105, 35) becomes left 10, top 10, right 220, bottom 80.
RECT box(int x, int y, int width, int height)
{
    RECT r;
    const int left = UnitsX(x), top = UnitsY(y);
    SetRect(&r, left, top, left + UnitsX(width), top + UnitsY(height));
    return r;
}

void ledColours(HWND window, HDC dc, const char* context)
{
    if (SetTextColor(dc, LedColour) == kColourFailed)
        ReportCriticalError(window, eKindColText, __LINE__, kSource, context);
    if (SetBkColor(dc, kBlack) == kColourFailed)
        ReportCriticalError(window, eKindColBk, __LINE__, kSource, context);
}

// "%02d:%02d" of a sector count as a duration.
void duration(char* text, size_t size, int32_t sectors)
{
    std::snprintf(text, size, "%02d:%02d", static_cast<int>(MinutesOf(sectors, true)),
                  static_cast<int>(SecondsOf(sectors, true)));
}

// Packs the time one byte per part, minute highest: 1:02:03 becomes 0x010203 before the
// conversion.
int32_t packedSectors(uint8_t minute, uint8_t second, uint8_t frame)
{
    return RedBookToSectors(static_cast<uint32_t>(minute) << 16 | static_cast<uint32_t>(second) << 8 | frame);
}

}  // namespace

// The 16-bit casts rule out negative input: with a base of 8, UnitsX(-1) gives 65534. For a
// negative distance, negate the result, as UpdateDisplayPanel does.
int UnitsX(int x)
{
    const uint16_t base = LOWORD(static_cast<uint32_t>(GetDialogBaseUnits()));
    return static_cast<uint16_t>(static_cast<uint16_t>(x) * base / 4u);
}

// Vertical units are eighths of the base height, against quarters of the base width in UnitsX;
// with a base of 16, 35 units are 70 pixels.
int UnitsY(int y)
{
    const uint16_t base = HIWORD(static_cast<uint32_t>(GetDialogBaseUnits()));
    return static_cast<uint16_t>(static_cast<uint16_t>(y) * base / 8u);
}

// A negative duration (the drive reports a track time past the stored length) shows as 00:00.
int32_t MinutesOf(int32_t sectors, bool asDuration)
{
    if (asDuration && sectors < 0)
        return 0;
    int32_t m = 0, s = 0, f = 0;
    SectorsToRedBook(sectors, m, s, f);
    // Red Book addresses start two seconds into the disc, so a duration takes those two seconds
    // out again. With fewer than two in s, a minute is borrowed: 3:01 becomes 2 here and 59 in
    // SecondsOf. A position (asDuration false) keeps its address unchanged.
    if (asDuration && s <= 1)
        --m;
    return m < 0 ? 0 : m;
}

int32_t SecondsOf(int32_t sectors, bool asDuration)
{
    if (asDuration && sectors < 0)
        return 0;
    int32_t m = 0, s = 0, f = 0;
    SectorsToRedBook(sectors, m, s, f);
    // This borrow has to match the one in MinutesOf, since callers print the two results side by
    // side: s = 5 gives 3, s = 0 gives 58.
    if (asDuration)
        s = s > 1 ? s - 2 : s + 58;
    return s < 0 ? 0 : s;
}

// Takes x and y as pixels when the window is an icon and as dialog units otherwise, so callers
// choose their coordinates by the same IsIconic test.
void OutputLED(HWND window, HDC dc, int x, int y, const char* text)
{
    bool own = false;
    dc = takeDc(window, dc, own, "OutputLED");
    if (dc == 0)
        return;
    ledColours(window, dc, "OutputLED");
    const int mode = SetBkMode(dc, OPAQUE);
    const COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
    if (IsIconic(window)) {
        const HGDIOBJ old = SelectObject(dc, PanelFont);
        if (old == 0)
            ReportCriticalError(window, eKindSelFont, __LINE__, kSource, "OutputLED");
        TextOut(dc, x, y, text, lstrlen(text));
        SelectObject(dc, old);
    } else {
        // The labels are drawn before LedFont is selected, so they appear in whatever font the
        // context already holds.
        TextOut(dc, UnitsX(kElapsedX), UnitsY(kLabelY), "Elapsed", 7);
        TextOut(dc, UnitsX(kRemainX), UnitsY(kLabelY), "Remain", 6);
        const HGDIOBJ old = SelectObject(dc, LedFont);
        if (old == 0)
            ReportCriticalError(window, eKindSelFont, __LINE__, kSource, "OutputLED");
        const int length = lstrlen(text);
        const DWORD extent = GetTextExtent(dc, text, length);
        const int width = LOWORD(extent), height = HIWORD(extent);
        // One average character of extra width is filled behind the text, to wipe what a slightly
        // wider text left there. Five characters 60 pixels wide give a rectangle of 72. An empty
        // text divides by 1 instead of 0.
        const int average = width / (length > 0 ? length : 1);
        const int left = UnitsX(x), top = UnitsY(y);
        RECT r;
        SetRect(&r, left, top, left + width + average, top + height);
        // Without this limit the opaque fill could run past the black area onto the frame.
        if (r.right > UnitsX(kPanelRight))
            r.right = static_cast<int16_t>(UnitsX(kPanelRight));
        ExtTextOut(dc, left, top, ETO_OPAQUE | ETO_CLIPPED, &r, text, static_cast<UINT>(length), nullptr);
        SelectObject(dc, old);
    }
    SetBkMode(dc, mode);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    giveDc(window, dc, own);
}

// Wipes the box with the window's brush and then draws the text transparently over it, so an empty
// or blank text clears the place. An icon has no room for these texts and gets none.
void OutputText(HWND window, HDC dc, int x, int y, int width, int height, const char* text)
{
    if (IsIconic(window))
        return;
    bool own = false;
    dc = takeDc(window, dc, own, "OutputText");
    if (dc == 0)
        return;
    RECT r = box(x, y, width, height);
    FillRect(dc, &r, WindowBrush);
    const HGDIOBJ old = SelectObject(dc, PanelFont);
    if (old == 0)
        ReportCriticalError(window, eKindSelFont, __LINE__, kSource, "OutputText");
    const COLORREF oldText = SetTextColor(dc, PanelTextColour);
    if (oldText == kColourFailed)
        ReportCriticalError(window, eKindColText, __LINE__, kSource, "OutputText");
    const int mode = SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in a disc or track title from turning into an underline.
    DrawText(dc, text, -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dc, mode);
    SetTextColor(dc, oldText);
    SelectObject(dc, old);
    giveDc(window, dc, own);
}

// Chooses between track time and disc time, and for disc time between the order on the disc and
// the order of play. Both outputs take the same size, so the two buffers must be equally large.
void FormatTimes(uint8_t discMinute, uint8_t discSecond, uint8_t discFrame, uint8_t trackMinute, uint8_t trackSecond,
                 uint8_t trackFrame, char* elapsed, char* remaining, size_t size)
{
    if (CurrentTrack == 0 || DeviceState == eWaiting) {
        std::snprintf(elapsed, size, "00:00");
        std::snprintf(remaining, size, "00:00");
        return;
    }
    const TrackRecord& t = TrackOf(CurrentTrack);
    // When stopped, the times passed in are replaced by the start of the current track, with zero
    // track time. The start is split as a position, not a duration, because packedSectors turns it
    // back into sectors below.
    if (DeviceState == eStopped) {
        discMinute = static_cast<uint8_t>(MinutesOf(static_cast<int32_t>(t.start), false));
        discSecond = static_cast<uint8_t>(SecondsOf(static_cast<int32_t>(t.start), false));
        discFrame = 0;
        trackMinute = trackSecond = trackFrame = 0;
    }
    const int32_t discPosition = packedSectors(discMinute, discSecond, discFrame);
    // The track time is a plain duration, but the conversion treats it as a disc address and takes
    // off two seconds; 150 sectors put them back. A track time of 00:10:00 thus counts as 750
    // sectors.
    const int32_t trackSectors = packedSectors(trackMinute, trackSecond, trackFrame) + 150;
    if (!Flags.discTime)
        std::snprintf(elapsed, size, "%02d:%02d", trackMinute, trackSecond);
    else if (PlayMode == eNormal)
        duration(elapsed, size, discPosition);
    else
        duration(elapsed, size, static_cast<int32_t>(t.orderOffset) + trackSectors);
    // Each branch mirrors the elapsed one above. For track time, a length of 18000 sectors less
    // 4500 played leaves 13500, shown as 03:00.
    int32_t left = 0;
    if (!Flags.discTime)
        left = static_cast<int32_t>(t.length) - trackSectors;
    else if (PlayMode == eNormal)
        left = static_cast<int32_t>(LastSector) - discPosition;
    else
        left = static_cast<int32_t>(t.orderRemainder) - trackSectors;
    duration(remaining, size, left);
}

// An icon shows the elapsed time only, placed in pixels; the open panel shows both times, placed
// in dialog units.
void UpdateTimeDisplay(HWND window, HDC dc, uint8_t discMinute, uint8_t discSecond, uint8_t discFrame,
                       uint8_t trackMinute, uint8_t trackSecond, uint8_t trackFrame)
{
    char elapsed[32], remaining[32];
    FormatTimes(discMinute, discSecond, discFrame, trackMinute, trackSecond, trackFrame, elapsed, remaining,
                sizeof elapsed);
    if (IsIconic(window)) {
        OutputLED(window, dc, kIconTimeX, kIconTimeY, elapsed);
        return;
    }
    OutputLED(window, dc, kElapsedX, kLedY, elapsed);
    OutputLED(window, dc, kRemainX, kLedY, remaining);
}

// The null context makes each text fetch and release its own, so this can be called outside
// WM_PAINT.
void RedrawTimes(HWND window)
{
    UpdateTimeDisplay(window, 0, QChannel.discMinute, QChannel.discSecond, QChannel.discFrame, QChannel.trackMinute,
                      QChannel.trackSecond, QChannel.trackFrame);
}

// Shows the number, the title and, if the title follows the track, the matching list row. TrackOf
// is asked even for track 0, so it must accept that number.
void UpdateTrackDisplay(HWND window, HDC dc, unsigned track)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02u", track);
    if (IsIconic(window)) {
        OutputLED(window, dc, kIconTrackX, kIconTrackY, text);
        return;
    }
    OutputLED(window, dc, kTrackX, kLedY, text);
    OutputText(window, dc, 5, 62, 104, 8, DeviceState == eWaiting ? " " : TrackOf(track).title);
    if (Flags.titleFollowsTrack) {
        const uint8_t row = TrackOf(track).row;
        // Track 0 and a track without a row select the first row. LB_SETCURSEL sends no selection
        // notice to the parent, so moving the highlight does not look like a user's choice.
        SendMessage(TrackList, LB_SETCURSEL, track == 0 || row == eNoRow ? 0 : row, 0);
    }
}

// An unknown mode gives an empty text, which clears the place.
void UpdateModeDisplay(HWND window, HDC dc, uint16_t mode)
{
    const char* text = mode == eNormal ? "Normal" : mode == eShuffle ? "Shuffle" : mode == eProgram ? "Program" : "";
    OutputText(window, dc, 80, 115, 25, 8, text);
}

void UpdateTimeModeDisplay(HWND window, HDC dc) { OutputText(window, dc, 80, 77, 25, 8, Flags.discTime ? "Disk" : "Track"); }

// With repeat off the place is cleared, whatever repeatDisc says; that flag counts only while
// repeat is on.
void UpdateRepeatModeDisplay(HWND window, HDC dc)
{
    OutputText(window, dc, 170, 135, 25, 8, !Flags.repeat ? "" : Flags.repeatDisc ? "Disk" : "Track");
}

// Track count and total playing time, as in "12  54:30". While the device waits, blanks replace
// the values of the last disc.
void UpdateDiskInfoDisplay(HWND window, HDC dc)
{
    char text[32];
    if (DeviceState == eWaiting)
        std::snprintf(text, sizeof text, "%s", "         ");
    else
        std::snprintf(text, sizeof text, "%02d  %02d:%02d", TrackCount,
                      static_cast<int>(MinutesOf(static_cast<int32_t>(LastSector), true)),
                      static_cast<int>(SecondsOf(static_cast<int32_t>(LastSector), true)));
    OutputText(window, dc, 80, 102, 25, 8, text);
}

void UpdateDeviceStatus(HWND window, HDC dc)
{
    bool own = false;
    dc = takeDc(window, dc, own, "UpdateDeviceStatus");
    if (dc == 0)
        return;
    // Both tables below are indexed with this value, so a state outside the known range is treated
    // as waiting.
    const uint16_t state = DeviceState >= eWaiting && DeviceState <= ePaused ? DeviceState : uint16_t{eWaiting};
    if (IsIconic(window)) {
        static const int pictures[] = {0, 3, 2, 0, 1};   // SWAIT, SSTOP, SPLAY, SPAUSE
        const HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(memory, Bitmaps[pictures[state]]);
        if (old == 0)
            ReportCriticalError(window, eKindSelBitmap, __LINE__, kSource, "UpdateDeviceStatus");
        BitBlt(dc, kIconStateX, kIconStateY, 14, 14, memory, 0, 0, SRCCOPY);
        // A bitmap has to leave the memory context before that is deleted; the pictures in Bitmaps
        // are shared and stay loaded for the next paint.
        SelectObject(memory, old);
        if (!DeleteDC(memory))
            ReportCriticalError(window, eKindDelBitmap, __LINE__, kSource, "UpdateDeviceStatus");
    } else {
        // Saved before ledColours changes them, so a context lent by the caller gets its own
        // colours back.
        const COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
        ledColours(window, dc, "UpdateDeviceStatus");
        const int mode = SetBkMode(dc, OPAQUE);
        TextOut(dc, UnitsX(kStateX), UnitsY(kLabelY), stateWords[state], lstrlen(stateWords[state]));
        SetBkMode(dc, mode);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    }
    giveDc(window, dc, own);
}

// Uses the place of the state word, so the next UpdateDeviceStatus writes over the message;
// nothing here removes it on its own.
void ShowPanelMessage(HWND window, const char* text)
{
    if (IsIconic(window))
        return;
    const HDC dc = GetDC(window);
    if (dc == 0) {
        ReportCriticalError(window, eKindHdc, __LINE__, kSource, "UpdateDeviceStatus");
        return;
    }
    const COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
    ledColours(window, dc, "UpdateDeviceStatus");
    const int mode = SetBkMode(dc, OPAQUE);
    TextOut(dc, UnitsX(kStateX), UnitsY(kLabelY), text, lstrlen(text));
    SetBkMode(dc, mode);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    ReleaseDC(window, dc);
}

// The black fill erases the track number, times and state, so they must be drawn again after it.
// In the open window the frame is drawn two units outside the black area on every side: 3 against
// 5, and 112 against 110.
void UpdateDisplayPanel(HWND window, HDC dc)
{
    bool own = false;
    dc = takeDc(window, dc, own, "UpdateDisplayPanel");
    if (dc == 0)
        return;
    const HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    if (IsIconic(window)) {
        RECT r;
        GetClientRect(window, &r);
        InflateRect(&r, -UnitsX(1), -UnitsY(1));
        FillRect(dc, &r, black);
    } else {
        DisplayRectangles(window, dc, 3, 3, 109, 39, nullptr);
        RECT r = box(5, 5, 105, 35);
        FillRect(dc, &r, black);
    }
    giveDc(window, dc, own);
}

// Draws a black-edged box filled with WindowBrush, then a shadow line inside the left and top
// edges and a white one inside the right and bottom, which makes it look sunken. The fill covers
// what was there, so texts inside must be drawn later.
void DisplayRectangles(HWND window, HDC dc, int x, int y, int width, int height, const char* caption)
{
    bool own = false;
    dc = takeDc(window, dc, own, "DisplayRectangles");
    if (dc == 0)
        return;
    const RECT r = box(x, y, width, height);
    const HGDIOBJ oldBrush = SelectObject(dc, WindowBrush);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    if (oldBrush == 0)
        ReportCriticalError(window, eKindSelBrush, __LINE__, kSource, "DisplayRectangles");
    if (oldPen == 0)
        ReportCriticalError(window, eKindSelPen, __LINE__, kSource, "DisplayRectangles");
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    const HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    if (shadow == 0)
        ReportCriticalError(window, eKindMakPen, __LINE__, kSource, "DisplayRectangles");
    SelectObject(dc, shadow);
    // LineTo leaves out its end point. With a right edge of 220 the black border lies at 219, and
    // the shadow aimed at 219 stops at 218, just inside it.
    MoveTo(dc, r.left + 1, r.bottom - 2);
    LineTo(dc, r.left + 1, r.top + 1);
    LineTo(dc, r.right - 1, r.top + 1);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveTo(dc, r.right - 2, r.top + 2);
    LineTo(dc, r.right - 2, r.bottom - 2);
    LineTo(dc, r.left + 1, r.bottom - 2);
    // The old pen goes back first, since a pen still selected in a context must not be deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (shadow != 0 && !DeleteObject(shadow))
        ReportCriticalError(window, eKindDelPen, __LINE__, kSource, "DisplayRectangles");
    if (caption != nullptr) {
        const HGDIOBJ oldFont = SelectObject(dc, PanelFont);
        const int mode = SetBkMode(dc, TRANSPARENT);
        RECT text = r;
        text.left = static_cast<int16_t>(text.left + 7);
        text.top = static_cast<int16_t>(text.top + 2);
        DrawText(dc, caption, -1, &text, DT_SINGLELINE | DT_NOPREFIX);
        SetBkMode(dc, mode);
        SelectObject(dc, oldFont);
    }
    giveDc(window, dc, own);
}

void RepaintWindow(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
    // Follows the sibling chain of direct children; controls nested deeper are not marked.
    for (HWND child = GetWindow(window, GW_CHILD); child != 0; child = GetWindow(child, GW_HWNDNEXT))
        InvalidateRect(child, nullptr, TRUE);
}

void PaintMainWindow(HWND window, HDC dc)
{
    if (!IsIconic(window)) {
        struct Frame {
            int x, y, width, height;
            const char* caption;
        };
        // In dialog units, and tied to the fixed places in the text functions: the box at 76,75
        // holds the time mode, disc info and play mode texts. Moving a frame means moving its
        // texts too.
        static const Frame frames[] = {
            {3, 43, 109, 30, nullptr},    {3, 75, 70, 23, "Track"},       {3, 100, 70, 23, "Search"},
            {3, 125, 70, 23, "Volume"},   {76, 75, 36, 73, nullptr},      {115, 112, 118, 16, "Mode"},
            {115, 132, 118, 16, "Repeat"}, {236, 112, 34, 36, nullptr},
        };
        for (const Frame& f : frames)
            DisplayRectangles(window, dc, f.x, f.y, f.width, f.height, f.caption);
        UpdateModeDisplay(window, dc, PlayMode);
        UpdateTimeModeDisplay(window, dc);
        UpdateDiskInfoDisplay(window, dc);
        UpdateRepeatModeDisplay(window, dc);
    }
    // The panel's black background comes before the track, times and state drawn on it. These four
    // calls also serve the icon, as each checks IsIconic itself.
    UpdateDisplayPanel(window, dc);
    UpdateTrackDisplay(window, dc, CurrentTrack);
    UpdateTimeDisplay(window, dc, QChannel.discMinute, QChannel.discSecond, QChannel.discFrame, QChannel.trackMinute,
                      QChannel.trackSecond, QChannel.trackFrame);
    UpdateDeviceStatus(window, dc);
}

// Widens the window from 115 to 275 units or narrows it again. Narrowing leaves the position as it
// is, so a window shifted to fit does not move back.
void ShowOptionsPanel(HWND window, bool show)
{
    const int base = UnitsX(115), panel = UnitsX(160), height = UnitsY(175);
    RECT r;
    GetWindowRect(window, &r);
    if (!show) {
        SetWindowPos(window, 0, 0, 0, base, height, SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
    int left = r.left;
    // The sum takes the window to be at its narrow width. With a screen of 640, a right edge of
    // 500 and a panel of 320 pixels, overflow is -180 and the window moves left by 180.
    const int overflow = GetSystemMetrics(SM_CXSCREEN) - (r.right + panel);
    if (overflow < 0)
        left += overflow;
    SetWindowPos(window, 0, left, r.top, base + panel, height, SWP_NOZORDER);
}
