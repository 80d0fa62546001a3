#pragma once
// The 16-bit result of every engine, device, catalog and file function; 0 is success.
#include <cstdint>

using EngineErrorCode = uint16_t;

constexpr EngineErrorCode eEngineOk = 0;
constexpr EngineErrorCode eInvalidFileBlock = 1;        // "ERR_INVALID_FILE_BLOCK"
constexpr EngineErrorCode eEccCorrectionFailure = 5;    // "ERR_ECC_CORRECTION_FAILURE"
constexpr EngineErrorCode eBadHandle = 17;
constexpr EngineErrorCode eAccessDenied = 18;
constexpr EngineErrorCode eFileExists = 19;
constexpr EngineErrorCode eInvalidArgument = 40;
constexpr EngineErrorCode eTooManyOpenFiles = 41;
constexpr EngineErrorCode eInvalidDirBlock = 46;        // "ERR_INVALID_DIR_BLOCK"
constexpr EngineErrorCode eUnexpectedRecord = 63;
constexpr EngineErrorCode eInvalidTape = 156;           // "ERR_INVALID_TAPE"
constexpr EngineErrorCode eEndOfRecords = 157;
constexpr EngineErrorCode eInvalidBlockSize = 177;      // "ERR_INVALID_BLOCK_SIZE"
constexpr EngineErrorCode eParitySetup = 179;           // frame parity could not be set up
constexpr EngineErrorCode eDosFileInfo = 216;           // "ERR_DOS_FILE_INFO"
constexpr EngineErrorCode eDosDiskFull = 261;           // "ERR_DOS_DISK_FULL"
constexpr EngineErrorCode eDosGeneralError = 273;       // "ERR_DOS_GENERAL_ERROR"
constexpr EngineErrorCode eFileNotFound = 278;          // also the end of a file
