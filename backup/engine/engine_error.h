#pragma once
// The 16-bit result of every engine, device, catalog and file function; 0 is success.
#include <cstdint>

using EngineErrorCode = uint16_t;

constexpr EngineErrorCode eEngineOk = 0;
constexpr EngineErrorCode eBadHandle = 17;
constexpr EngineErrorCode eAccessDenied = 18;
constexpr EngineErrorCode eFileExists = 19;
constexpr EngineErrorCode eInvalidArgument = 40;
constexpr EngineErrorCode eTooManyOpenFiles = 41;
constexpr EngineErrorCode eUnexpectedRecord = 63;
constexpr EngineErrorCode eEndOfRecords = 157;
constexpr EngineErrorCode eDosFileInfo = 216;           // "ERR_DOS_FILE_INFO"
constexpr EngineErrorCode eDosDiskFull = 261;           // "ERR_DOS_DISK_FULL"
constexpr EngineErrorCode eDosGeneralError = 273;       // "ERR_DOS_GENERAL_ERROR"
constexpr EngineErrorCode eFileNotFound = 278;          // also the end of a file
