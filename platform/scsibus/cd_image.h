#pragma once
// A CD as a user keeps it: a CUE sheet naming one BIN file with its data and audio tracks,
// and an optional side file (the CUE path with ".cdinfo" in place of ".cue") for what a CUE
// sheet cannot say. Format in cd_image.md. Positions are sector numbers from 00:02:00 (HSG).
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/cd_addresses.h"

namespace scsibus {

constexpr uint32_t kCdRawSectorSize = 2352;
constexpr uint32_t kCdCookedSectorSize = 2048;
using dos::kCdFramesPerSecond;
using dos::kCdLeadInFrames;

// Track control nibble in the high bits, as the device-driver requests carry it.
constexpr uint8_t kCdControlDataTrack = 0x40;
constexpr uint8_t kCdControlCopyPermitted = 0x20;

enum class CdTrackMode : uint8_t {
    Audio,         // AUDIO: 2352-byte frames of 16-bit stereo samples
    Mode1Cooked,   // MODE1/2048: only the user data is in the file
    Mode1Raw,      // MODE1/2352: sync, header, 2048 bytes of data, error codes
    Mode2Raw,      // MODE2/2352: read as form 1 (user data at byte 24)
};

struct CdTrack {
    uint8_t number = 1;
    CdTrackMode mode = CdTrackMode::Audio;
    uint8_t control = 0;     // kCdControlDataTrack for data tracks
    uint32_t start = 0;      // HSG sector of INDEX 01
    uint32_t length = 0;     // sectors up to the next track or the lead-out
    uint64_t fileOffset = 0; // byte offset of the start in the BIN file
    uint32_t fileSectors = 0; // sectors the BIN holds; the rest of `length` is a pregap of silence
    uint32_t sectorSize = kCdRawSectorSize;

    bool isAudio() const { return mode == CdTrackMode::Audio; }
};

// Names of the ISO 9660 primary volume descriptor that the extensions report.
struct CdVolumeNames {
    std::string volumeId;
    std::string copyrightFile;
    std::string abstractFile;
    std::string bibliographicFile;
};

class CdImage {
public:
    // Reads the CUE sheet, its side file when there is one, and opens the BIN read-only.
    // Null with "path:line: what" in `error` when the sheet or the BIN is unusable.
    static std::unique_ptr<CdImage> open(const std::string& cuePath, std::string& error);

    const std::string& cuePath() const { return cuePath_; }
    const std::vector<CdTrack>& tracks() const { return tracks_; }
    uint8_t firstTrack() const { return tracks_.front().number; }
    uint8_t lastTrack() const { return tracks_.back().number; }
    // HSG sector of the lead-out: the number of sectors on the disc.
    uint32_t leadOut() const { return leadOut_; }
    // The track that holds `sector`, or null past the lead-out.
    const CdTrack* trackAt(uint32_t sector) const;
    const CdTrack* track(uint8_t number) const;

    // 13 decimal digits, or empty when the disc has none.
    const std::string& upc() const { return upc_; }
    // From the side file, else from the primary volume descriptor of the first data track.
    const CdVolumeNames& volumeNames() const { return names_; }

    // 2048 bytes of user data of a data sector; false for audio sectors or outside the disc.
    bool readCooked(uint32_t sector, uint8_t* out);
    // The 2352 bytes of a sector as a drive reads it raw (a cooked track gets sync and header).
    bool readRaw(uint32_t sector, uint8_t* out);

private:
    CdImage() = default;
    bool readFile(uint64_t offset, uint8_t* out, uint32_t count);
    void namesFromVolumeDescriptor();

    std::string cuePath_;
    std::string binPath_;
    std::ifstream bin_;
    uint64_t binSize_ = 0;
    std::vector<CdTrack> tracks_;
    uint32_t leadOut_ = 0;
    std::string upc_;
    CdVolumeNames names_;
};

// Red Book minutes, seconds, frames of an HSG sector, and back, as the CD-ROM extensions convert them.
using dos::cdMsfOf;
using dos::cdSectorOf;
uint8_t cdBcd(unsigned value);
// The 16 bytes that open a raw mode-1 sector: sync, BCD address of `sector`, mode 1.
void cdRawHeader(uint32_t sector, uint8_t* out);
// A 13-digit UPC as 7 BCD bytes, the last low nibble 0.
void cdUpcBytes(const std::string& upc, uint8_t* out);

}  // namespace scsibus
