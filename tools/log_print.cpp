/*
 * Prints the log file through Windows printer escapes. printInit prepares a print record that the
 * setup and print dialogs share; printLog then gets a printer context, picks a font, opens the
 * file, starts the document and sends it page by page. A modeless dialog stays up meanwhile:
 * AbortDlg sets the shared aborted flag, and AbortProc pumps messages and reports that flag to
 * Windows, while printLog tests it between pages.
 */
#include "tools/log_print.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/dos/dos_files.h"
#include "platform/win/commdlg.h"
#include "tools/status_text.h"

namespace {

constexpr DWORD kPrintFlags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
constexpr int kFileNameItem = 101;
constexpr int kCancelItem = 100;
// A printed row holds at most this many characters; a longer line goes on in the next row.
constexpr int kLineBuffer = 127;
const char kDocumentName[] = "Tavik SCSI Util Log";

PRINTDLG printRecord{};
std::string printedFile;
bool aborted = false;
HWND abortDialog = 0;

// Shared cleanup for the ways out of printLog; either argument may be null when that resource was
// not obtained.
void release(HDC printer, FILE* file)
{
    if (printer) DeleteDC(printer);
    if (file) fclose(file);
}

FILE* openForReading(const char* name)
{
    // Opened without denying others access, so the log can be printed while the program still has
    // it open.
    const int handle = dos::sopen(name, dos::oRdOnly | dos::oText, dos::shDenyNO);
    if (handle < 0) return nullptr;
    FILE* file = dos::fdopen(handle, "rt");
    if (file == nullptr) dos::close(handle);
    return file;
}

// Measures the font selected into the context, so it must be called again after a font change.
int lineHeight(HDC printer)
{
    TEXTMETRIC tm{};
    GetTextMetrics(printer, &tm);
    return tm.tmHeight + tm.tmExternalLeading;
}

bool variablePitch(HDC printer)
{
    TEXTMETRIC tm{};
    GetTextMetrics(printer, &tm);
    // The flag's name says the opposite of its meaning: set for a variable-pitch font.
    return (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
}

}  // namespace

void printInit(HWND owner)
{
    printRecord = PRINTDLG{};
    printRecord.lStructSize = 52;
    printRecord.hwndOwner = owner;
    printRecord.Flags = kPrintFlags;
    printRecord.nCopies = 1;
}

void printSetup()
{
    // The setup flag is set for this one call; left in place, the next print would bring up the
    // setup dialog instead of the print dialog.
    printRecord.Flags = kPrintFlags | PD_PRINTSETUP;
    PrintDlg(&printRecord);
    printRecord.Flags = kPrintFlags;
}

int16_t getPrinterDc()
{
    // Cleared first so that a context from an earlier job cannot be mistaken for a new one.
    printRecord.hDC = 0;
    const BOOL chosen = PrintDlg(&printRecord);
    // The Windows layer's dialogs always hand back a context and never device names, so a
    // context made from the names has nothing to be made from.
    const HDC printer = chosen ? printRecord.hDC : 0;
    printRecord.hDevMode = 0;
    printRecord.hDevNames = 0;
    if (!chosen) return -1;
    return static_cast<int16_t>(printer);
}

uint16_t printLog(HINSTANCE instance, HWND owner, const char* fileName)
{
    printedFile = fileName != nullptr ? fileName : "";
    const int16_t dc = getPrinterDc();
    // Cancelling the dialog is the user's choice and counts as success, unlike a missing printer,
    // which brings a message and 0.
    if (dc == -1) return 1;
    const HDC printer = static_cast<HDC>(dc);
    if (printer == 0) {
        char text[kLineBuffer + 16];
        snprintf(text, sizeof text, "Cannot print %s", printedFile.c_str());
        MessageBox(owner, text, nullptr, MB_OK | MB_ICONSTOP);
        return 0;
    }
    SelectObject(printer, GetStockObject(DEVICE_DEFAULT_FONT));
    int height = lineHeight(printer);
    // Columns in the log line up only in a fixed-pitch font, so a variable one is replaced by the
    // OEM font and the height measured again. The user may still cancel here, before a document is
    // started.
    if (variablePitch(printer)) {
        SelectObject(printer, GetStockObject(OEM_FIXED_FONT));
        height = lineHeight(printer);
        if (MessageBox(owner, "Variable pitch printer font selected!", "SCSI Log",
                       MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
            release(printer, nullptr);
            return 0;
        }
    }
    FILE* file = openForReading(printedFile.c_str());
    if (file == nullptr) {
        release(printer, nullptr);
        return 0;
    }
    showWaitCursor(true);
    // Installed before STARTDOC. Until the dialog exists abortDialog is 0 and AbortProc simply
    // lets printing go on.
    Escape(printer, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&AbortProc), nullptr);
    if (Escape(printer, STARTDOC, sizeof kDocumentName, kDocumentName, nullptr) <= 0) {
        MessageBox(owner, "Unable to start print job", nullptr, MB_OK | MB_ICONSTOP);
        showWaitCursor(false);
        release(printer, file);
        return 0;
    }
    // Resets the flag a cancelled earlier job may have left set, before the new dialog can receive
    // a command.
    aborted = false;
    abortDialog = CREATEDIALOG(instance, MAKEINTRESOURCE(ePrintingDialogTemplate), owner, AbortDlg);
    if (abortDialog == 0) {
        showWaitCursor(false);
        MessageBox(owner, "NULL Abort window handle", nullptr, MB_OK | MB_ICONSTOP);
        // The document has already been started here, so it must be aborted before the context is
        // deleted.
        Escape(printer, ABORTDOC, 0, nullptr, nullptr);
        release(printer, file);
        return 0;
    }
    ShowWindow(abortDialog, SW_SHOW);
    // Keeps the user from working in the owner window, or starting a second print, while AbortProc
    // dispatches messages.
    EnableWindow(owner, FALSE);
    showWaitCursor(false);
    // One row is taken off for the empty row at the top. With 3000 device rows and a height of 50
    // this gives 59 lines, drawn from 50 to 2950, the last ending at 3000.
    const int rows = (height > 0 ? GetDeviceCaps(printer, VERTRES) / height : 0) - 1;
    char buffer[kLineBuffer];
    int escape = 1;
    bool more = true;
    while (more) {
        // Every page leaves its first row empty.
        for (int row = 1; row <= rows; ++row) {
            // fgets takes at most 126 characters here, so a line of 200 prints as rows of 126 and
            // 74. A line of exactly 126 is followed by an empty row, as its line feed is read
            // separately.
            if (fgets(buffer, sizeof buffer, file) == nullptr) {
                more = false;
                break;
            }
            const size_t n = std::strlen(buffer);
            if (n > 0 && buffer[n - 1] == '\n') buffer[n - 1] = 0;
            TextOut(printer, 0, row * height, buffer, static_cast<int>(std::strlen(buffer)));
        }
        if (!more) break;
        escape = Escape(printer, NEWFRAME, 0, nullptr, nullptr);
        if (escape <= 0 || aborted) break;
    }
    if (escape > 0 && !aborted) {
        // Ejects the last page, which the loop leaves without a NEWFRAME when the file ends.
        Escape(printer, NEWFRAME, 0, nullptr, nullptr);
        Escape(printer, ENDDOC, 0, nullptr, nullptr);
    }
    // The owner is enabled before the dialog is destroyed, so that Windows can activate it again
    // rather than another program's window.
    EnableWindow(owner, TRUE);
    DestroyWindow(abortDialog);
    abortDialog = 0;
    release(printer, file);
    return 1;
}

BOOL AbortProc(HDC, int)
{
    if (abortDialog == 0) return TRUE;
    MSG msg;
    // Dispatching messages here is what lets a click on Cancel reach AbortDlg during the job. The
    // loop ends as soon as the flag is set.
    while (!aborted && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessage(abortDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return aborted ? FALSE : TRUE;
}

BOOL AbortDlg(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetFocus(GetDlgItem(dialog, kCancelItem));
        SetDlgItemText(dialog, kFileNameItem, printedFile.c_str());
        return TRUE;
    case WM_COMMAND:
        // Sets the flag and leaves the dialog standing; printLog destroys it once the page loop
        // has ended.
        aborted = true;
        return TRUE;
    default:
        return FALSE;
    }
}
