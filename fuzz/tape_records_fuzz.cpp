// Tape records as they come off a tape: every parser on any block, and what a parser accepts
// must build again into a record that parses to the same; frames must pass the parity check
// without reading or writing outside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backup/engine/file_record.h"
#include "backup/engine/media_info.h"
#include "backup/engine/tape_record_format.h"

namespace {

constexpr size_t kBlock = 1024;

void require(bool condition) {
    if (!condition) std::abort();
}

bool sameFile(const FileRecordData& a, const FileRecordData& b) {
    return std::memcmp(a.bytes(), b.bytes(), FileRecordData::kSize) == 0;
}

void parseRecord(TapeRecordFormat& format, const uint8_t* record) {
    format.recordType(record);

    MediaInfo media;
    format.readTapeHeader(record, media, 512, 0x13);
    format.readSetHeader(record, media);

    DriveRecordData drive;
    format.readDriveRecord(record, drive);

    uint8_t rebuilt[2 * kBlock];
    uint32_t used = 0;
    std::string path;
    if (format.readDirectoryRecord(record, path) == 0 && path.find('\0') == std::string::npos &&
        (path.empty() || path.back() != '\\')) {
        require(format.writeDirectoryRecord(rebuilt, used, path.c_str(), 512) == 0);
        std::string again;
        require(format.readDirectoryRecord(rebuilt, again) == 0 && again == path);
    }

    FileRecordData file;
    if (format.readFileRecord(record, file) == 0) {
        require(format.writeFileRecord(rebuilt, used, file, 512) == 0);
        FileRecordData again;
        require(format.readFileRecord(rebuilt, again) == 0 && sameFile(file, again));
    }

    uint32_t copied = 0;
    if (format.readFileEndRecord(record, file, copied) == 0) {
        require(format.writeFileEndRecord(rebuilt, used, file, copied, 512) == 0);
        FileRecordData again;
        uint32_t copiedAgain = 0;
        require(format.readFileEndRecord(rebuilt, again, copiedAgain) == 0 &&
                sameFile(file, again) && copied == copiedAgain);
    }

    uint32_t position = 0;
    format.readContinuationRecord(record, position, file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TapeRecordFormat format;

    // Readers get whole blocks from the device; shorter input is padded with zeros.
    uint8_t record[kBlock] = {};
    std::memcpy(record, data, size < kBlock ? size : kBlock);
    parseRecord(format, record);

    uint8_t frame[TapeRecordFormat::kFrameSize] = {};
    std::memcpy(frame, data, size < sizeof frame ? size : sizeof frame);
    format.eccCheck(frame);

    // Parity just written always checks, and the check leaves the data alone.
    std::memcpy(frame, data, size < sizeof frame ? size : sizeof frame);
    uint8_t written[TapeRecordFormat::kFrameDataSize];
    std::memcpy(written, frame, sizeof written);
    require(format.eccEncode(512, frame + TapeRecordFormat::kFrameDataSize, frame) == 0);
    require(format.eccCheck(frame) == 0);
    require(std::memcmp(frame, written, sizeof written) == 0);
    return 0;
}
