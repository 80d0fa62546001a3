/*
 * Lets the user pick one history mark from a cartridge and, in a second dialog, enter a 16-bit
 * number. HistoryDlg's constructor reads marks from both ends of the mark area to give its two
 * DateEdit fields their limits and first values. The build button checks the dates, copies them
 * and the type boxes into members, then scans the area and adds a text line for each mark that
 * passes the filter. The chosen mark's number is later parsed back out of its line, so the code
 * that writes lines and the code that reads them must agree.
 */
#include "tools/optical/history_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dlls/utilon/utilon.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/optical/app_tavik_drive.h"
#include "tools/optical/cartridge_state.h"
#include "tools/status_text.h"
#include "tools/system_helpers.h"

namespace {

constexpr const char* kDatePicture = "mm/dd/yyyy";
constexpr int kDateLength = 10;

constexpr int kFirstTypeBox = 100;   // 100 "Blank" to 106 "Repair": bits 0 to 6
constexpr int kTypes = 7;
constexpr int kStartField = 108;
constexpr int kEndField = 109;
constexpr int kList = 110;
constexpr int kSelectButton = 111;
constexpr int kCancelButton = 112;
constexpr int kBuildButton = 113;
constexpr int kHeader = 114;
constexpr int kMeter = 115;
// The list box draws its lines this far inside its window (border and margin).
constexpr int kListTextInset = 3;
// A line's time, right-aligned, keeps two blanks from the driver version before it.
constexpr int kTimeWidth = 12;
// Each heading over the start of its column of the fixed-pitch lines.
constexpr char kHeaderText[] = "HMARK  TYPE     DRIVER TIME              DATE";

constexpr uint16_t kMaskPreference = 248;
constexpr uint16_t kFirstTypeText = 13833;
constexpr uint16_t kScanningText = 13830;
constexpr uint16_t kFoundText = 13831;
constexpr uint16_t kNoTypesText = 13832;
constexpr uint16_t kAbortQuestion = 13770;
constexpr uint16_t kWarningCaption = 13766;
// The list repaints after each of the first 14 lines; from the 15th on, painting waits for the end
// of the scan.
constexpr int kRedrawLines = 15;

constexpr int kUserEdit = 100;
constexpr int kUserOk = 101;
constexpr int kUserCancel = 102;

uint32_t stampDate(const TavikTimeStamp& stamp) { return DMYTODATE(stamp.getDay(), stamp.getMonth(), stamp.getYear()); }

// Reads one sector into mark. Callers reuse the same mark for a whole scan, so its content holds
// only until the next call.
uint16_t readMark(ScsiTavikDrive& drive, uint32_t sector, TavikHistoryMark& mark)
{
    uint16_t count = 1;
    return drive.ioctlReadRelativeSectors(sector, count, mark);
}

}  // namespace

DateEdit::DateEdit(zDialogFrame* dialog, int id) : zEditLine(dialog, id), maximum(TODAY())
{
    limitText(kDateLength);
}

void DateEdit::show()
{
    char text[128] = "";
    if (current != 0)
        DATETODATESTRING(text, kDatePicture, current, 0);
    this->text(text);
}

// An impossible date leaves the limit as it was, so a mark with a bad stamp cannot move it.
void DateEdit::setMinDMY(int day, int month, int year)
{
    if (VALIDDATE(day, month, year) != 0)
        minimum = DMYTODATE(day, month, year);
}

void DateEdit::setMaxDMY(int day, int month, int year)
{
    if (VALIDDATE(day, month, year) != 0)
        maximum = DMYTODATE(day, month, year);
}

void DateEdit::setCurrentDMY(int day, int month, int year)
{
    if (VALIDDATE(day, month, year) == 0)
        return;
    current = DMYTODATE(day, month, year);
    show();
}

// Stores a readable date as current, then rewrites the field from current. Unreadable text is thus
// replaced by the last good date while kBadDate is returned, and a second call can succeed. A date
// outside the limits is stored and shown too.
uint32_t DateEdit::getCurrentDate()
{
    char typed[32];
    std::snprintf(typed, sizeof typed, "%s", text().c_str());
    // One-digit months and days get their zero; "1/5/1994" is already a full date.
    if (std::strlen(typed) >= 8) {
        // "1/5/1994" first becomes "01/5/1994", then "01/05/1994". The month must be padded first,
        // because the second test looks for the day at position 3. A short entry such as "1/5/94"
        // is not padded and fails the length test below.
        if (STRCHPOS(typed, '/') == 1)
            STRCHINSERT(typed, '0', 0);
        if (std::strlen(typed) > 4 && STRCHPOS(typed + 3, '/') == 1)
            STRCHINSERT(typed, '0', 3);
    }
    uint32_t date = kBadDate;
    if (std::strlen(typed) == kDateLength && typed[2] == '/' && typed[5] == '/')
        date = DATESTRINGTODATE(kDatePicture, typed);
    if (date != kBadDate)
        current = date;
    show();
    return date;
}

// Judges the returned date, not current, which may still hold an older good date after a bad
// entry. Both limits are included.
bool DateEdit::isValid()
{
    const uint32_t date = getCurrentDate();
    return date != kBadDate && minimum <= date && date <= maximum;
}

void DateEdit::focusHandler(UINT notification)
{
    if (notification == EN_SETFOCUS) {
        send(EM_SETSEL, 0, MAKELONG(0, kDateLength));
        return;
    }
    if (notification != EN_KILLFOCUS)
        return;
    // The control gaining the focus decides. The buttons 111 to 113 are let through so that Cancel
    // works with a bad date; the other two test the dates in command.
    const int next = GetDlgCtrlID(GetFocus());
    if (next >= kSelectButton && next <= kBuildButton)
        return;
    if (!isValid()) {
        MessageBeep(0);
        SetFocus(hwnd());
    }
}

HistoryDlg::HistoryDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive)
    : OpticalDialog(parent, id, drive),
      list_(std::make_unique<zListBoxBase>(this, kList)),
      start_(std::make_unique<DateEdit>(this, kStartField)),
      end_(std::make_unique<DateEdit>(this, kEndField)),
      meter_(std::make_unique<zDorvexMeter>(this, kMeter))
{
    char picture[128];
    timePicture_ = INTERNATIONALTIME(picture, 0);
    datePicture_ = INTERNATIONALDATE(picture, 0);
    fields.add(this, {}, {100, 101, 102, 103, 104, 105, 106});
    drive->ioctlConditionalCartridgeMount();
    CartridgeState state;
    state.read(*drive);
    const uint32_t initial = state.initial;
    const uint32_t last = state.last;
    TavikHistoryMark mark(state.sectorSize, eConventionalMemory);
    TavikTimeStamp stamp;

    // The oldest mark that reads gives the first date, the newest the last.
    uint32_t oldest = initial;
    // Marks run downward from initial - 1 to last, so the oldest is looked for at the top and
    // unreadable sectors are passed over. With initial 0 the start wraps to 0xFFFFFFFF and s <
    // initial ends the loop at once; the break at 0 prevents the same wrap on the way down.
    for (uint32_t s = initial - 1; s >= last && s < initial; --s) {
        oldest = s;
        if (readMark(*drive, s, mark) == eScsiSuccess) {
            mark.getTimeStamp(stamp);
            start_->setMinDMY(stamp.getDay(), stamp.getMonth(), stamp.getYear());
            end_->setMinDMY(stamp.getDay(), stamp.getMonth(), stamp.getYear());
            start_->setCurrentDMY(stamp.getDay(), stamp.getMonth(), stamp.getYear());
            break;
        }
        if (s == 0)
            break;
    }
    // Climbs from the newest mark and stops at oldest, since the sectors above it have already
    // failed to read. With a single readable mark both fields get the same date; with none they
    // stay empty.
    for (uint32_t s = last; s <= oldest && s < initial; ++s)
        if (readMark(*drive, s, mark) == eScsiSuccess) {
            mark.getTimeStamp(stamp);
            start_->setMaxDMY(stamp.getDay(), stamp.getMonth(), stamp.getYear());
            end_->setMaxDMY(stamp.getDay(), stamp.getMonth(), stamp.getYear());
            end_->setCurrentDMY(stamp.getDay(), stamp.getMonth(), stamp.getYear());
            break;
        }

    previousFont_ = static_cast<HFONT>(list_->send(WM_GETFONT));
    list_->send(WM_SETFONT, static_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 1);
    alignHeaderWithList();
    meter_->setMeterLimit(100);
    meter_->setProgress(100);
    meter_->setMeterText("");
    // Bit i ticks box 100 + i, the reverse of maskFromBoxes: a stored 65 ticks boxes 100 and 106.
    typeMask = gAppPreferences.getWord(kMaskPreference);
    for (int i = 0; i < kTypes; ++i)
        fields.setCheck(kFirstTypeBox + i, (typeMask & (1u << i)) != 0);
    centerDialog();
}

// The header names the columns of the fixed-pitch lines: the same font, from where they begin.
// The template's text was spaced for the dialog font.
void HistoryDlg::alignHeaderWithList()
{
    const HWND header = item(kHeader);
    SendMessage(header, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 1);
    SetWindowText(header, kHeaderText);
    RECT list{}, own{};
    GetWindowRect(list_->hwnd(), &list);
    GetWindowRect(header, &own);
    // Window rectangles are in screen coordinates, but a child is placed in its parent's client
    // area. With the list at 200 and the client area starting at 190, x becomes 200 + 3 - 190 =
    // 13.
    POINT at{static_cast<decltype(POINT::x)>(list.left + kListTextInset), own.top};
    ScreenToClient(hwnd(), &at);
    SetWindowPos(header, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HistoryDlg::~HistoryDlg()
{
    if (IsWindow(list_->hwnd()))
        list_->send(WM_SETFONT, static_cast<WPARAM>(previousFont_), 0);
}

// Boxes 100 and 106 give 1 + 64 = 65. No box gives 0, which buildHistoryMarkList answers with a
// message instead of a scan.
uint16_t HistoryDlg::maskFromBoxes() const
{
    uint16_t mask = 0;
    for (int i = 0; i < kTypes; ++i)
        if (fields.checkBox(kFirstTypeBox + i)->check() != 0)
            mask |= static_cast<uint16_t>(1u << i);
    return mask;
}

bool HistoryDlg::datesValid()
{
    for (DateEdit* field : {start_.get(), end_.get()})
        if (!field->isValid()) {
            SetFocus(field->hwnd());
            return false;
        }
    return true;
}

int HistoryDlg::command(zCommandEvt* event)
{
    const UINT id = event->cmd();
    const UINT notification = event->hiParam2();
    if (id == static_cast<UINT>(kStartField) || id == static_cast<UINT>(kEndField)) {
        (id == static_cast<UINT>(kStartField) ? start_ : end_)->focusHandler(notification);
        return 1;
    }
    switch (id) {
    case kBuildButton:
        if (!datesValid()) {
            MessageBeep(0);
            return 1;
        }
        startDate = start_->getCurrentDate();
        endDate = end_->getCurrentDate();
        cancelled = 0;
        typeMask = maskFromBoxes();
        buildHistoryMarkList();
        return 1;
    case kSelectButton:
        if (!datesValid())
            return 1;
        if (list_->selection() < 0) {
            SetFocus(list_->count() == 0 ? item(kBuildButton) : list_->hwnd());
            return 1;
        }
        selectedMark = getSelection();
        cancelled = 0;
        endModal(kSelectButton);
        return 1;
    case kList:
        // A double click selects as the button does, but without testing the dates, which do not
        // affect a line already listed.
        if (notification == LBN_DBLCLK && list_->selection() >= 0) {
            selectedMark = getSelection();
            cancelled = 0;
            endModal(kSelectButton);
        }
        return 1;
    case kCancelButton:
    case IDCANCEL:
        // A build has cleared cancelled, so it must be set again.
        cancelled = 1;
        endModal(kCancelButton);
        return 1;
    default:
        return OpticalDialog::command(event);
    }
}

uint32_t HistoryDlg::getSelection()
{
    const int selected = list_->selection();
    if (selected < 0)
        return 0;
    char line[256] = {};
    if (list_->send(LB_GETTEXTLEN, static_cast<WPARAM>(selected)) >= static_cast<LRESULT>(sizeof line))
        return 0;
    list_->send(LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(line));
    // Position 5 holds the colon, so "00012:" is cut to "00012". Base 10 keeps the leading zeros
    // from being read as octal.
    line[5] = 0;
    return static_cast<uint32_t>(std::strtoul(line, nullptr, 10));
}

uint16_t HistoryDlg::historyQueryAbort()
{
    return queryAbort(this, appString(kWarningCaption).c_str(), appString(kAbortQuestion).c_str());
}

// Types from 7 up have no box and are refused before the shift. Mask 65 lets types 0 and 6
// through. Both dates belong to the range, and a start after the end matches nothing.
bool HistoryDlg::includeHistoryMark(const TavikHistoryMark& mark)
{
    const uint8_t type = mark.getHistoryMarkFlag();
    if (type >= kTypes || (typeMask & (1u << type)) == 0)
        return false;
    TavikTimeStamp stamp;
    mark.getTimeStamp(stamp);
    const uint32_t date = stampDate(stamp);
    return startDate <= date && date <= endDate;
}

// Writes one line into out, which must hold eOpticalMessageSize characters. getSelection reads the
// first five digits back. Five digits, a colon, eight characters of type and two blanks put the
// version at column 16, where DRIVER starts in kHeaderText.
void HistoryDlg::buildHistoryMarkString(uint32_t number, const TavikHistoryMark& mark, char* out)
{
    const uint8_t type = mark.getHistoryMarkFlag();
    const std::string typeText = type < kTypes ? appString(static_cast<uint16_t>(kFirstTypeText + type)) : "        ";
    uint8_t major = 0, minor = 0, revision = 0;
    mark.getDriverVersion(major, minor, revision);
    // Only the last digit of the major version is shown, and a 0 there becomes 1: 3 and 13 give 3,
    // 10 gives 1.
    const unsigned shownMajor = major % 10 == 0 ? 1 : major % 10;
    TavikTimeStamp stamp;
    mark.getTimeStamp(stamp);
    char time[128], date[128], paddedTime[128], paddedDate[128];
    TIMETOTIMESTRING(time, timePicture_.c_str(), HMSTOTIME(stamp.getHour(), stamp.getMinute(), stamp.getSeconds()), 0);
    DMYTODATESTRING(date, datePicture_.c_str(), stamp.getDay(), stamp.getMonth(), stamp.getYear(), 1);
    LEFTPAD(paddedTime, time, kTimeWidth);
    LEFTPAD(paddedDate, date, 10);
    char head[64];
    std::snprintf(head, sizeof head, "%05lu:%s  %u.%u%c", static_cast<unsigned long>(number), typeText.c_str(),
                  shownMajor, unsigned{minor}, revision >= ' ' ? revision : ' ');
    const std::string line = std::string(head) + paddedTime + "     " + paddedDate;
    std::snprintf(out, eOpticalMessageSize, "%s", line.c_str());
}

// Filters by typeMask, startDate and endDate, which command sets beforehand. The cartridge state
// is read again here because the cartridge may have changed since the dialog opened.
void HistoryDlg::buildHistoryMarkList()
{
    meter_->setProgress(0);
    drive->ioctlConditionalCartridgeMount();
    CartridgeState state;
    state.read(*drive);
    const uint32_t initial = state.initial;
    const uint32_t last = state.last;
    TavikHistoryMark mark(state.sectorSize, eConventionalMemory);
    const uint32_t total = initial - last;
    meter_->setMeterLimit(static_cast<uint16_t>(total));
    list_->clear();
    list_->update();
    showWaitCursor(true);
    if (typeMask == 0) {
        meter_->setMeterText(appString(kNoTypesText).c_str());
        meter_->setProgress(static_cast<uint16_t>(total));
        showWaitCursor(false);
        return;
    }
    unsigned long found = 0;
    // Starts at the newest mark. The test s >= last and the break at 0xFFFFFFFF keep a wrapped
    // counter from looping forever.
    for (uint32_t s = last; s <= initial && s >= last; ++s) {
        const uint32_t i = s - last;
        if (historyQueryAbort() != 0)
            break;
        meter_->setProgress(static_cast<uint16_t>(i));
        meter_->setMeterText(appFormat(kScanningText, static_cast<unsigned long>(total - i),
                                       static_cast<unsigned long>(total))
                                 .c_str());
        meter_->update();
        if (readMark(*drive, s, mark) == eScsiSuccess && includeHistoryMark(mark)) {
            char line[eOpticalMessageSize];
            // Numbers count up from the oldest mark: with last 990 and initial 1000, sector 999 is
            // mark 1 and sector 990 is mark 10.
            buildHistoryMarkString(total - i, mark, line);
            list_->send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            ++found;
            if (found < kRedrawLines)
                list_->update();
            else if (found == kRedrawLines)
                list_->send(WM_SETREDRAW, 0);
        }
        if (s == 0xFFFFFFFFu)
            break;
    }
    meter_->setProgress(static_cast<uint16_t>(total));
    meter_->setMeterText(appFormat(kFoundText, found).c_str());
    showWaitCursor(false);
    // Turning redraw back on does not paint the lines added meanwhile, so the whole list is
    // invalidated next.
    list_->send(WM_SETREDRAW, 1);
    InvalidateRect(list_->hwnd(), nullptr, TRUE);
    list_->update();
}

HistoryUserDlg::HistoryUserDlg(zWindow* parent, zResId id)
    : zDorvexDialog(parent, id), type_(std::make_unique<zNumEdit>(this, kUserEdit, 0L, 0xFFFFL))
{
    type_->setValue(0);
    centerDialog();
}

HistoryUserDlg::~HistoryUserDlg() = default;

// OK closes the dialog only with a number from 0 to 65535, so the cast loses nothing; a refused
// entry leaves it open.
int HistoryUserDlg::command(zCommandEvt* event)
{
    if (event->cmd() == kUserOk) {
        long value = 0;
        // A number beyond 16 bits is refused rather than cut.
        if (!type_->value(value)) {
            MessageBeep(0);
            SetFocus(type_->hwnd());
            return 1;
        }
        userType = static_cast<uint16_t>(value);
        cancelled = 0;
        endModal(kUserOk);
        return 1;
    }
    if (event->cmd() == kUserCancel || event->cmd() == IDCANCEL) {
        cancelled = 1;
        endModal(kUserCancel);
        return 1;
    }
    return zDorvexDialog::command(event);
}
