#pragma once
// The virtual printer: documents of pages kept as images and as the text drawn on them.
#include <string>
#include <vector>

#include "platform/win/system.h"

namespace win {

struct PrintedPage {
    Surface image;
    std::vector<std::string> text;   // every string drawn on the page, in order
};

struct PrintJob {
    std::string name;
    std::vector<PrintedPage> pages;
    bool ended = false;
    bool aborted = false;
};

// Documents printed so far, oldest first.
std::vector<PrintJob>& printJobs();
// A page of the printer: 8.5 x 11 inches at 150 dots per inch.
constexpr int pageWidth = 1275;
constexpr int pageHeight = 1650;
// Forgets every job and printer DC; a fresh machine (reset) starts without them.
void forgetPrinters();
// Called by text output on printer DCs.
void notePrintedText(HDC hdc, const std::string& text);

}  // namespace win
