#pragma once
// The error numbers of the period's C library, which the system's code compares
// against. Every failing call of the DOS file layer leaves one of these in errno;
// host errors with no counterpart are folded into the nearest of them.
namespace dos {

constexpr int eNoEnt = 2;      // no such file or directory
constexpr int eIo = 5;         // input/output error
constexpr int eBadF = 9;       // bad handle
constexpr int eNoMem = 12;
constexpr int eAcces = 13;     // access denied, sharing violation, read-only
constexpr int eExist = 17;
constexpr int eXDev = 18;      // rename across drives
constexpr int eInval = 22;
constexpr int eMFile = 24;     // too many open files
constexpr int eFBig = 27;      // a file of 4 GiB or more
constexpr int eNoSpc = 28;

// Folds a host errno into the period's set.
int periodErrno(int hostErrno);

// Sets errno and returns -1, the usual failure of the C library's calls.
int fail(int periodError);

}  // namespace dos

namespace dos {

// Error codes of the DOS calls themselves (the _dos_ functions return these).
constexpr unsigned kDosFileNotFound = 2;
constexpr unsigned kDosPathNotFound = 3;
constexpr unsigned kDosTooManyOpen = 4;
constexpr unsigned kDosAccessDenied = 5;
constexpr unsigned kDosInvalidHandle = 6;
constexpr unsigned kDosInvalidData = 13;
constexpr unsigned kDosNoMoreFiles = 18;
constexpr unsigned kDosNotReady = 21;

}  // namespace dos
