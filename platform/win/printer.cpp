// Printer DCs and the escapes of a print job: SETABORTPROC, STARTDOC, NEWFRAME, ENDDOC,
// with the abort procedure called between pages.
#include "platform/win/printer.h"

#include <cstring>
#include <strings.h>

#include "platform/win/dc.h"

namespace win {

struct PrinterDc;
static std::vector<PrinterDc>& printers();

std::vector<PrintJob>& printJobs()
{
    static std::vector<PrintJob> jobs;
    return jobs;
}

// One printer DC with its open job. The job is an index into printJobs(), or -1 when none is open;
// page is the surface that the DC draws on, and text gathers the strings printed since the page
// was started.
struct PrinterDc {
    HDC hdc;
    int job = -1;
    ABORTPROC abort = nullptr;
    Surface page;
    std::vector<std::string> text;
};

static std::vector<PrinterDc>& printers()
{
    static std::vector<PrinterDc> p;
    return p;
}

// An entry whose DC has been deleted counts as no printer. The pointer refers into the vector, so
// it must not be kept across a CreateDC.
static PrinterDc* printerOf(HDC hdc)
{
    for (PrinterDc& p : printers())
        if (p.hdc == hdc && dcOf(hdc)) return &p;
    return nullptr;
}

// Both lists go together, because the job numbers in the printers index the job list.
void forgetPrinters()
{
    printJobs().clear();
    printers().clear();
}

// Does nothing for a DC that is not a printer's.
void notePrintedText(HDC hdc, const std::string& text)
{
    if (PrinterDc* p = printerOf(hdc)) p->text.push_back(text);
}

// Starts a blank white page. The DC is pointed at the page again, and its clip is reset so that
// one set on the last page does not carry over.
static void freshPage(PrinterDc& p)
{
    p.page.resize(pageWidth, pageHeight, 0xFFFFFF);
    p.text.clear();
    if (Dc* dc = dcOf(p.hdc)) {
        dc->surface = &p.page;
        dc->state.clip = Region(p.page.bounds());
    }
}

}  // namespace win

using namespace win;

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*)
{
    if (driver && strcasecmp(driver, "DISPLAY") == 0) return GetDC(0);
    // Entries of deleted DCs are dropped here. This shifts the ones behind them, so the loop below
    // has to set the surface of all the remaining DCs, not just the new one.
    std::erase_if(printers(), [](const PrinterDc& p) { return !dcOf(p.hdc); });
    printers().push_back(PrinterDc{});
    PrinterDc& p = printers().back();
    p.page.resize(pageWidth, pageHeight, 0xFFFFFF);
    p.hdc = makeDc(Dc::Printer, &p.page, Region(p.page.bounds()), 0, 0);
    // The page's pixels move with the vector; the DC is pointed at them again on use.
    for (PrinterDc& q : printers())
        if (Dc* dc = dcOf(q.hdc)) dc->surface = &q.page;
    return p.hdc;
}

int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p) return SP_ERROR;
    p->abort = proc;
    return 1;
}

int StartDoc(HDC hdc, const DOCINFO* info)
{
    PrinterDc* p = printerOf(hdc);
    if (!p) return SP_ERROR;
    PrintJob job;
    job.name = info && info->lpszDocName ? info->lpszDocName : "";
    printJobs().push_back(job);
    p->job = static_cast<int>(printJobs().size()) - 1;
    // Whatever was drawn before the job began is wiped and does not reach its first page.
    freshPage(*p);
    system().record("StartDoc", {job.name});
    // Job numbers start at 1, so the first job, at index 0, still returns a positive value.
    return p->job + 1;
}

int StartPage(HDC hdc)
{
    // Nothing to prepare: StartDoc and EndPage have already left a fresh page.
    return printerOf(hdc) ? 1 : SP_ERROR;
}

int EndPage(HDC hdc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p || p->job < 0) return SP_ERROR;
    // The page must be stored before freshPage clears its pixels and text.
    printJobs()[static_cast<size_t>(p->job)].pages.push_back(PrintedPage{p->page, p->text});
    freshPage(*p);
    // The abort procedure runs between pages; FALSE from it cancels the job.
    if (p->abort && !p->abort(hdc, 0)) {
        // The page just stored stays in the aborted job. With job at -1, a later EndPage or EndDoc
        // returns SP_ERROR until a new StartDoc.
        printJobs()[static_cast<size_t>(p->job)].aborted = true;
        p->job = -1;
        return SP_APPABORT;
    }
    return 1;
}

// Closes the job without adding a page: only EndPage stores one, so anything drawn since the last
// call is not in the job.
int EndDoc(HDC hdc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p || p->job < 0) return SP_ERROR;
    printJobs()[static_cast<size_t>(p->job)].ended = true;
    system().record("EndDoc", {printJobs()[static_cast<size_t>(p->job)].name, std::to_string(printJobs()[static_cast<size_t>(p->job)].pages.size())});
    p->job = -1;
    return 1;
}

int AbortDoc(HDC hdc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p || p->job < 0) return SP_ERROR;
    printJobs()[static_cast<size_t>(p->job)].aborted = true;
    p->job = -1;
    return 1;
}

int Escape(HDC hdc, int escape, int count, LPCSTR in, void* out)
{
    switch (escape) {
    case SETABORTPROC: {
        // The procedure travels in the input pointer, as the escape defined it.
        return SetAbortProc(hdc, reinterpret_cast<ABORTPROC>(const_cast<char*>(in)));
    }
    case STARTDOC: {
        std::string name(in ? in : "", in ? static_cast<size_t>(count > 0 ? count : 0) : 0);
        // Cuts the name at its first zero byte, since the count may include the terminator or
        // bytes after it. The string must outlive di, which only points into it.
        name = name.c_str();
        DOCINFO di{sizeof(DOCINFO), name.c_str(), nullptr};
        // The escape reports plain success, so the job number becomes 1.
        return StartDoc(hdc, &di) > 0 ? 1 : SP_ERROR;
    }
    case NEWFRAME: return EndPage(hdc);
    case ENDDOC: return EndDoc(hdc);
    case ABORTDOC: return AbortDoc(hdc);
    case QUERYESCSUPPORT: {
        // The code is read as two bytes, low one first, so the pointer needs no alignment: 0x0A,
        // 0x01 gives 266. A null pointer or a count below 2 gives 0.
        const int what = in && count >= 2 ? static_cast<int16_t>(static_cast<uint8_t>(in[0]) | (static_cast<uint8_t>(in[1]) << 8)) : 0;
        return what == SETABORTPROC || what == STARTDOC || what == NEWFRAME || what == ENDDOC || what == ABORTDOC ||
               what == GETPHYSPAGESIZE;
    }
    case GETPHYSPAGESIZE:
        if (out) {
            POINT p{static_cast<int16_t>(pageWidth), static_cast<int16_t>(pageHeight)};
            // Copied bytewise because the caller's buffer may not be aligned for a POINT.
            std::memcpy(out, &p, sizeof p);
        }
        return printerOf(hdc) ? 1 : SP_ERROR;
    default: return 0;
    }
}
