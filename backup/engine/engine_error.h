#pragma once
// The 16-bit result of every engine, device, catalog and file function; 0 is success.
#include <cstdint>

using EngineErrorCode = uint16_t;

constexpr EngineErrorCode eEngineOk = 0;
constexpr EngineErrorCode eInvalidFileBlock = 1;        // "ERR_INVALID_FILE_BLOCK"
constexpr EngineErrorCode eIncorrectByteCount = 3;      // "ERR_INCORRECT_BYTE_COUNT"
constexpr EngineErrorCode eEccCorrectionFailure = 5;    // "ERR_ECC_CORRECTION_FAILURE"
constexpr EngineErrorCode eNextVolumeToRead = 7;        // the set continues on the next medium
constexpr EngineErrorCode eDataEndedEarly = 9;          // the end of the recorded data came unexpectedly
constexpr EngineErrorCode eFileDataComplete = 12;
constexpr EngineErrorCode eAskReplace = 13;
constexpr EngineErrorCode ePassOverFile = 14;
constexpr EngineErrorCode eMediumChanged = 16;
constexpr EngineErrorCode eBadHandle = 17;
constexpr EngineErrorCode eAccessDenied = 18;
constexpr EngineErrorCode eFileExists = 19;
constexpr EngineErrorCode eErrEod = 20;                 // "ERR_EOD"
constexpr EngineErrorCode eProbableCarryOver = 23;      // "ERR_PROBABLE_CARRY_OVER"
constexpr EngineErrorCode eBlankBehindMark = 25;        // blank tape behind a mark, older format
constexpr EngineErrorCode eSkippingMarks = 26;          // "ERR_SKIPPING_MARKS"
constexpr EngineErrorCode eBlankMedium = 31;            // "SUCCESS_BLANK_TAPE"
constexpr EngineErrorCode ePositionBehind = 32;
constexpr EngineErrorCode eNoMediaPresent = 33;         // "ERR_NO_MEDIA_PRESENT"
constexpr EngineErrorCode eMediumFull = 37;
constexpr EngineErrorCode eInvalidArgument = 40;
constexpr EngineErrorCode eTooManyOpenFiles = 41;
constexpr EngineErrorCode eNoClosingHeader = 42;
constexpr EngineErrorCode eSetEnded = 44;
constexpr EngineErrorCode eInvalidDirBlock = 46;        // "ERR_INVALID_DIR_BLOCK"
constexpr EngineErrorCode eUnexpectedRecord = 63;
constexpr EngineErrorCode eInvalidTape = 156;           // "ERR_INVALID_TAPE"
constexpr EngineErrorCode eEndOfRecords = 157;
constexpr EngineErrorCode eSeeking = 165;               // "ERR_SEEKING"
constexpr EngineErrorCode eInvalidBlockSize = 177;      // "ERR_INVALID_BLOCK_SIZE"
constexpr EngineErrorCode eErrWritingTape = 176;        // "ERR_WRITING_TAPE"
constexpr EngineErrorCode eParitySetup = 179;           // frame parity could not be set up
constexpr EngineErrorCode eErrReadingTape = 181;        // "ERR_READING_TAPE"
constexpr EngineErrorCode eCompareFailure = 211;
constexpr EngineErrorCode eDosFileRead = 214;           // "ERR_DOS_FILE_READ"
constexpr EngineErrorCode eDosFileWrite = 215;          // "ERR_DOS_FILE_WRITE"
constexpr EngineErrorCode eDosFileInfo = 216;           // "ERR_DOS_FILE_INFO"
constexpr EngineErrorCode eDosMkdir = 217;              // "ERR_DOS_MKDIR"
constexpr EngineErrorCode eDosDiskFull = 261;           // "ERR_DOS_DISK_FULL"
constexpr EngineErrorCode eDosDriveNotReady = 268;      // "ERR_DOS_DRIVE_NOT_READY"
constexpr EngineErrorCode eDosGeneralError = 273;       // "ERR_DOS_GENERAL_ERROR"
constexpr EngineErrorCode eFileBusy = 277;              // held open by another program
constexpr EngineErrorCode eFileNotFound = 278;          // also the end of a file
constexpr EngineErrorCode eSwapFile = 774;              // a swap or map file, never backed up
constexpr EngineErrorCode eNoFileObject = 1024;
constexpr EngineErrorCode eUnsafeName = 1025;           // a name from a medium that would leave its destination
constexpr EngineErrorCode eNameTooLong = 1026;          // a path longer than its record field
constexpr EngineErrorCode eNotRegularFile = 1027;       // a link, FIFO, socket or device, never backed up
