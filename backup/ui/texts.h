#pragma once
// The program's texts: string-table loading, the "@1" to "@6" placeholders, captions from
// the table, the parts of a DOS path and a path shortened to a pixel width.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rwtools/rwcstring.h"
#include "platform/win/types.h"

// The text in one shared 256-byte buffer that the next load overwrites; null when the
// program's table has no such text.
const char* loadText(uint16_t number);
// The text, or the empty string when the table has none.
void loadTextString(uint16_t number, RWCString& text);

// Replaces the first "@digit" of the text by the argument (by nothing when it is null).
int replacePlaceholder(RWCString& text, int digit, const char* argument);
// "@1", "@2", "@3" in that order, each in the text as the earlier ones left it.
void fillPlaceholders(RWCString& text, const char* a1, const char* a2 = nullptr, const char* a3 = nullptr);
void fillPlaceholders(RWCString& text, const char* a1, const char* a2, const char* a3, const char* a4,
                      const char* a5, const char* a6);

// The window's caption becomes the text (empty when the table has none).
void setWindowTextId(HWND window, uint16_t number);

// The part after the last "\\", and the path up to and with that "\\".
RWCString fileNamePart(const RWCString& path);
RWCString directoryPart(const RWCString& path);

// A byte count as "%ld bytes", or in Kb or Mb with a fraction of sixteenths ("1.5 Kb").
std::string formatSize(uint32_t bytes);

// The path, or a form with "..." for leading folders that fits the width in the context.
RWCString shortenPath(const RWCString& path, HDC dc, int width);
// The same into a caller's buffer of `size` bytes, always terminated.
void shortenPath(const char* path, HDC dc, int width, char* buffer, size_t size);
