/*
 * Builds a small CD image as a cue sheet plus one raw binary file. writeToneDisc checks the
 * request, then fills both files in step: sectors pass one at a time through a single buffer to
 * the binary, while a running sector position gives the sheet its index times. A data sector is
 * laid out by dataSector and wrapped by rawDataSector with header and error codes; a tone sector
 * is nothing but samples. The layout helpers rely on dataSector having cleared the memory, since
 * they skip fields that are zero.
 */
#include "platform/scsibus/cd_image_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/dos/clock.h"
#include "platform/dos/le_bytes.h"
#include "platform/scsibus/cd_sector_code.h"

namespace scsibus {

namespace {

// Four bytes a sample pair: 2352 / 4 = 588 per sector, and 588 * 75 sectors give 44100 a second.
constexpr uint32_t kSamplesPerSector = kCdRawSectorSize / 4;   // 16-bit stereo
constexpr uint32_t kSampleRate = kSamplesPerSector * kCdFramesPerSecond;
// The ISO 9660 volume: system area, primary descriptor, terminator, the little- and big-endian
// path tables and the (empty) root directory.
constexpr uint32_t kDescriptor = 16;
constexpr uint32_t kTerminator = 17;
constexpr uint32_t kLittleEndianPathTable = 18;
constexpr uint32_t kBigEndianPathTable = 19;
constexpr uint32_t kRootDirectory = 20;
constexpr uint32_t kVolumeSectors = 21;
// Eight fixed bytes, the root's one-byte name and a pad byte that keeps the entry even.
constexpr uint32_t kPathTableLength = 10;   // the root's entry alone
constexpr uint32_t kRootRecordLength = 34;

// Text longer than the field is cut and shorter text keeps the spaces laid down first; an empty
// text leaves a blank field.
void padded(uint8_t* out, const std::string& text, size_t width)
{
    std::memset(out, ' ', width);
    std::memcpy(out, text.data(), std::min(text.size(), width));
}

// Little-endian copy first, big-endian copy behind it: 2048 (0800h) becomes 00 08 08 00.
void bothEndian16(uint8_t* out, uint16_t v)
{
    out[0] = out[3] = static_cast<uint8_t>(v);
    out[1] = out[2] = static_cast<uint8_t>(v >> 8);
}

void bothEndian32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(v >> (8 * i));
        out[7 - i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void bigEndian32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[3 - i] = static_cast<uint8_t>(v >> (8 * i));
}

// A directory record of the root (or its "." and ".." entries, named 00h and 01h).
void rootRecord(uint8_t* out, uint8_t name, const dos::DateTime& now)
{
    out[0] = kRootRecordLength;
    bothEndian32(out + 2, kRootDirectory);
    bothEndian32(out + 10, kCdCookedSectorSize);
    // One byte holds the years since 1900, so 1995 is stored as 95.
    out[18] = static_cast<uint8_t>(now.year - 1900);
    out[19] = now.month;
    out[20] = now.day;
    out[21] = now.hour;
    out[22] = now.minute;
    out[23] = now.second;
    out[25] = 0x02;   // a directory
    bothEndian16(out + 28, 1);
    out[32] = 1;
    out[33] = name;
}

// A volume descriptor time: 16 digits, then the offset from GMT in quarter hours.
void descriptorTime(uint8_t* out, const dos::DateTime& now)
{
    char digits[24];
    // The remainders hold each number to its width, which gives exactly 14 digits, plus 00 for the
    // hundredths: the 16 that are copied.
    std::snprintf(digits, sizeof digits, "%04u%02u%02u%02u%02u%02u00", now.year % 10000u, now.month % 100u,
                  now.day % 100u, now.hour % 100u, now.minute % 100u, now.second % 100u);
    std::memcpy(out, digits, 16);
    out[16] = 0;
}

// The user data of data sector `sector`: the volume's structures, a recognisable pattern elsewhere.
void dataSector(uint32_t sector, uint32_t volumeSectors, const CdVolumeNames& names, const dos::DateTime& now,
                uint8_t* out)
{
    // Sectors 0 to 15 match no branch below and stay zero, as do the reserved fields of the
    // structures.
    std::memset(out, 0, kCdCookedSectorSize);
    if (sector == kDescriptor) {
        out[0] = 1;
        std::memcpy(out + 1, "CD001", 5);
        out[6] = 1;
        padded(out + 8, "", 32);
        padded(out + 40, names.volumeId, 32);
        bothEndian32(out + 80, volumeSectors);
        bothEndian16(out + 120, 1);            // volume set size
        bothEndian16(out + 124, 1);            // sequence number
        bothEndian16(out + 128, kCdCookedSectorSize);
        bothEndian32(out + 132, kPathTableLength);
        dos::putLeDword(out + 140, kLittleEndianPathTable);
        bigEndian32(out + 148, kBigEndianPathTable);
        rootRecord(out + 156, 0, now);
        padded(out + 190, "", 702 - 190);      // volume set, publisher, preparer, application
        padded(out + 702, names.copyrightFile, 37);
        padded(out + 739, names.abstractFile, 37);
        padded(out + 776, names.bibliographicFile, 37);
        descriptorTime(out + 813, now);        // created
        descriptorTime(out + 830, now);        // modified
        // Sixteen digit zeros mean no date; the seventeenth byte, the GMT offset, keeps its binary
        // zero from the clearing above.
        std::memset(out + 847, '0', 16);       // never expires
        std::memset(out + 864, '0', 16);       // effective at once
        out[881] = 1;
    } else if (sector == kTerminator) {
        out[0] = 0xFF;
        std::memcpy(out + 1, "CD001", 5);
        out[6] = 1;
    } else if (sector == kLittleEndianPathTable || sector == kBigEndianPathTable) {
        // The name length; the root's name is a zero byte, already there. The parent number 1
        // lands in byte 6 or byte 7, depending on the table's byte order.
        out[0] = 1;
        if (sector == kLittleEndianPathTable) {
            dos::putLeDword(out + 2, kRootDirectory);
            out[6] = 1;
        } else {
            bigEndian32(out + 2, kRootDirectory);
            out[7] = 1;
        }
    } else if (sector == kRootDirectory) {
        rootRecord(out, 0, now);
        rootRecord(out + kRootRecordLength, 1, now);
    } else if (sector > kRootDirectory) {
        for (uint32_t i = 0; i < kCdCookedSectorSize; i += 4) {
            // The multiplier is odd, so two sectors never share the word at a given offset, and
            // within a sector the offset makes each word different.
            uint32_t v = sector * 0x9E3779B1u ^ i;
            std::memcpy(out + i, &v, 4);
        }
    }
}

void rawDataSector(uint32_t sector, uint32_t volumeSectors, const CdVolumeNames& names, const dos::DateTime& now,
                   uint8_t* out)
{
    // The codes come last because they are computed over the header and user data already in the
    // buffer.
    cdRawHeader(sector, out);
    dataSector(sector, volumeSectors, names, now, out + 16);
    cdMode1ErrorCodes(out);
}

void toneSector(uint32_t frequency, uint32_t sampleIndex, uint8_t* out)
{
    for (uint32_t i = 0; i < kSamplesPerSector; ++i) {
        // The index counts from the start of the track, so the wave runs on across sector borders:
        // sector 75 starts at sample 44100, t = 1.
        double t = static_cast<double>(sampleIndex + i) / kSampleRate;
        auto v = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * frequency * t)));
        auto u = static_cast<uint16_t>(v);
        for (int channel = 0; channel < 2; ++channel) {
            out[4 * i + 2 * channel] = static_cast<uint8_t>(u);
            out[4 * i + 2 * channel + 1] = static_cast<uint8_t>(u >> 8);
        }
    }
}

// Index times count from the start of the binary file, so no lead-in offset is added: 800 frames
// give 00:10:50.
std::string msf(uint32_t frames)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", frames / 4500, frames / 75 % 60, frames % 75);
    return text;
}

}  // namespace

bool writeToneDisc(const std::string& cuePath, const ToneDiscSpec& spec, std::string& error)
{
    namespace fs = std::filesystem;
    if (spec.tones.empty() && spec.dataSectors == 0) {
        error = "a disc needs at least one track";
        return false;
    }
    // The data track takes one of the numbers: 99 tones alone pass, 99 tones behind a data track
    // do not.
    if (spec.tones.size() + (spec.dataSectors ? 1 : 0) > 99) {
        error = "a disc holds at most 99 tracks";
        return false;
    }
    if (spec.dataSectors != 0 && spec.dataSectors < kVolumeSectors) {
        error = "a data track needs at least " + std::to_string(kVolumeSectors) + " sectors";
        return false;
    }
    fs::path cue(cuePath);
    fs::path bin = fs::path(cue).replace_extension(".bin");
    std::ofstream binOut(bin, std::ios::binary | std::ios::trunc);
    std::ofstream cueOut(cue, std::ios::trunc);
    if (!binOut || !cueOut) {
        error = cuePath + ": cannot be written";
        return false;
    }
    if (!spec.upc.empty())
        cueOut << "CATALOG " << spec.upc << "\n";
    cueOut << "FILE \"" << bin.filename().string() << "\" BINARY\n";

    uint8_t sector[kCdRawSectorSize];
    // Read once, so that the volume's dates and the root records' dates agree in every sector.
    const dos::DateTime now = dos::clock().now();
    uint32_t position = 0;
    unsigned number = 1;
    if (spec.dataSectors != 0) {
        cueOut << "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
        for (uint32_t s = 0; s < spec.dataSectors; ++s) {
            rawDataSector(s, spec.dataSectors, spec.names, now, sector);
            binOut.write(reinterpret_cast<const char*>(sector), kCdRawSectorSize);
        }
        position = spec.dataSectors;
        ++number;
    }
    for (const ToneTrack& tone : spec.tones) {
        char header[64];
        std::snprintf(header, sizeof header, "  TRACK %02u AUDIO\n    INDEX 01 ", number++);
        cueOut << header << msf(position) << "\n";
        uint32_t sectors = tone.seconds * kCdFramesPerSecond;
        for (uint32_t s = 0; s < sectors; ++s) {
            toneSector(tone.frequencyHz, s * kSamplesPerSector, sector);
            binOut.write(reinterpret_cast<const char*>(sector), kCdRawSectorSize);
        }
        // The next track starts where this one ended: tones of 4 seconds take 300 sectors each and
        // start at 00:00:00, 00:04:00 and 00:08:00.
        position += sectors;
    }
    const CdVolumeNames& n = spec.names;
    bool anyName = !n.volumeId.empty() || !n.copyrightFile.empty() || !n.abstractFile.empty() ||
                   !n.bibliographicFile.empty();
    if (spec.dataSectors == 0 && anyName) {
        std::ofstream side(fs::path(cue).replace_extension(".cdinfo"), std::ios::trunc);
        side << "[Disc]\nVolumeId=" << n.volumeId << "\nCopyright=" << n.copyrightFile
             << "\nAbstract=" << n.abstractFile << "\nBibliographic=" << n.bibliographicFile << "\n";
        if (!side.flush()) {
            error = cuePath + ": side file cannot be written";
            return false;
        }
    }
    // Buffered bytes may fail only when they are written out; an earlier failed write also stays
    // in the stream state, so one test covers the loops above.
    binOut.flush();
    cueOut.flush();
    if (!binOut || !cueOut) {
        error = cuePath + ": writing failed";
        return false;
    }
    return true;
}

}  // namespace scsibus
