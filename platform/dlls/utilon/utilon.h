#pragma once
// Utilon, the outside utility DLL: padded and centred texts, numbers with thousands
// separators, file and volume checks, and dates and times after the Windows international
// settings (WIN.INI [intl]).
//
// Date numbers are days since 1 January 1 of the Gregorian calendar, so they order dates;
// kBadDate stands for a text that is no date. Time numbers are seconds since midnight.
//
// Pictures. A date picture holds d/dd (day), ddd/dddd (weekday name), m/mm (month number;
// M/MM too), mmm/mmmm (month name), yy/yyyy; a time picture h/hh (12-hour), H/HH (24-hour),
// m/mm, s/ss and tt (the AM/PM text); every other character stands as it is. One letter
// gives the number without a leading zero, two letters with it. The `padded` argument of the
// writers turns a one-letter field into a blank-padded one of two places (so columns line up).
//
// Every writer writes a zero-terminated text into `out` (at least 128 bytes) and returns it.
#include <cstdint>

constexpr uint32_t kBadDate = 0xFFFFFFFFu;

// Texts.
char* PADCH(char* out, const char* text, char fill, int width);      // text, then fill up to width
char* CENTERCH(char* out, const char* text, char fill, int width);   // an odd remainder's extra fill goes right
char* LEFTPAD(char* out, const char* text, int width);               // blanks, then text, to width
int STRCHPOS(const char* text, char c);                              // first position of c, or -1
char* STRCHINSERT(char* text, char c, int position);                 // c inserted before position
char* COMMAIZE(char* out, uint32_t value);                           // "1,234,567" with the sThousand separator

// Files and volumes (DOS paths of the simulated PC).
int EXISTFILE(const char* dosPath);                                  // nonzero when the file exists
char* GETVOLUMELABEL(char* out, char driveLetter);                   // empty when the drive has none

// Dates.
int VALIDDATE(int day, int month, int year);                         // nonzero for a date of the calendar
uint32_t DMYTODATE(int day, int month, int year);                    // kBadDate when not valid
void DATETODMY(uint32_t date, int* day, int* month, int* year);
uint32_t TODAY();                                                    // the simulated PC's date
uint32_t DATESTRINGTODATE(const char* picture, const char* text);    // kBadDate when the text is no date of the picture
int DATESTRINGTODMY(const char* picture, const char* text, int* day, int* month, int* year);   // 1 when it is
char* DATETODATESTRING(char* out, const char* picture, uint32_t date, int padded);
char* DMYTODATESTRING(char* out, const char* picture, int day, int month, int year, int padded);
char* TODAYSTRING(char* out, const char* picture, int padded);

// Times.
uint32_t HMSTOTIME(int hour, int minute, int second);
char* TIMETOTIMESTRING(char* out, const char* picture, uint32_t time, int padded);
char* CURRENTTIMESTRING(char* out, const char* picture, int padded);

// The international pictures: short date (sShortDate), long date (sLongDate) and the time
// picture built from iTime, sTime and iTLZero. The flags are kept for the callers' sake.
char* INTERNATIONALDATE(char* picture, int flags);
char* INTERNATIONALLONGDATE(char* picture, int flags, int reserved);
char* INTERNATIONALTIME(char* picture, int flags);
