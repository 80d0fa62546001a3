#pragma once
// GANTRY.SLB, the string library beside the program from which every screen text comes
// by number. Layout: an index of 16-bit little-endian offsets at byte 2n (0xFFFF for a
// missing string), each text one line ended by a newline; "@9", "@8" and "@7" in a
// text stand for a double quote, a newline and a tab.
#include <cstdint>
#include <cstdio>
#include <string>

// Opens the library beside the program; the handle stays open for the program's life.
FILE* OpenStringLibrary(const char* programPath);
void CloseStringLibrary();
FILE* StringLibraryFile();

// The text of string n in the one result buffer (overwritten by every read), or NULL.
const char* ReadLibraryString(FILE* file, int n);
// The text of string n of the open library; the empty text for a missing one.
const char* LibraryString(int n);
std::string& ExpandLibraryEscapes(std::string& text);
