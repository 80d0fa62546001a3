#include "platform/scsibus/cd_image_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace scsibus {

namespace {

constexpr uint32_t kSamplesPerSector = kCdRawSectorSize / 4;   // 16-bit stereo
constexpr uint32_t kSampleRate = kSamplesPerSector * kCdFramesPerSecond;
constexpr uint32_t kVolumeDescriptorSectors = 18;              // system area, descriptor, terminator

void padded(uint8_t* out, const std::string& text, size_t width)
{
    std::memset(out, ' ', width);
    std::memcpy(out, text.data(), std::min(text.size(), width));
}

void bothEndian32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(v >> (8 * i));
        out[7 - i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// The user data of data sector `sector`: the descriptors at 16 and 17, a recognisable pattern elsewhere.
void dataSector(uint32_t sector, uint32_t volumeSectors, const CdVolumeNames& names, uint8_t* out)
{
    std::memset(out, 0, kCdCookedSectorSize);
    if (sector == 16) {
        out[0] = 1;
        std::memcpy(out + 1, "CD001", 5);
        out[6] = 1;
        padded(out + 8, "", 32);
        padded(out + 40, names.volumeId, 32);
        bothEndian32(out + 80, volumeSectors);
        out[120] = 1, out[123] = 1;            // volume set size 1, both byte orders
        out[124] = 1, out[127] = 1;            // sequence number 1
        out[128] = 0x00, out[129] = 0x08, out[130] = 0x08, out[131] = 0x00;   // 2048-byte blocks
        padded(out + 318, "", 702 - 318);
        padded(out + 702, names.copyrightFile, 37);
        padded(out + 739, names.abstractFile, 37);
        padded(out + 776, names.bibliographicFile, 37);
        out[881] = 1;
    } else if (sector == 17) {
        out[0] = 0xFF;
        std::memcpy(out + 1, "CD001", 5);
        out[6] = 1;
    } else if (sector > 17) {
        for (uint32_t i = 0; i < kCdCookedSectorSize; i += 4) {
            uint32_t v = sector * 0x9E3779B1u ^ i;
            std::memcpy(out + i, &v, 4);
        }
    }
}

void rawDataSector(uint32_t sector, uint32_t volumeSectors, const CdVolumeNames& names, uint8_t* out)
{
    std::memset(out, 0, kCdRawSectorSize);
    cdRawHeader(sector, out);
    dataSector(sector, volumeSectors, names, out + 16);
}

void toneSector(uint32_t frequency, uint32_t sampleIndex, uint8_t* out)
{
    for (uint32_t i = 0; i < kSamplesPerSector; ++i) {
        double t = static_cast<double>(sampleIndex + i) / kSampleRate;
        auto v = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * frequency * t)));
        auto u = static_cast<uint16_t>(v);
        for (int channel = 0; channel < 2; ++channel) {
            out[4 * i + 2 * channel] = static_cast<uint8_t>(u);
            out[4 * i + 2 * channel + 1] = static_cast<uint8_t>(u >> 8);
        }
    }
}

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
    if (spec.tones.size() + (spec.dataSectors ? 1 : 0) > 99) {
        error = "a disc holds at most 99 tracks";
        return false;
    }
    if (spec.dataSectors != 0 && spec.dataSectors < kVolumeDescriptorSectors) {
        error = "a data track needs at least 18 sectors";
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
    uint32_t position = 0;
    unsigned number = 1;
    if (spec.dataSectors != 0) {
        cueOut << "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
        for (uint32_t s = 0; s < spec.dataSectors; ++s) {
            rawDataSector(s, spec.dataSectors, spec.names, sector);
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
    binOut.flush();
    cueOut.flush();
    if (!binOut || !cueOut) {
        error = cuePath + ": writing failed";
        return false;
    }
    return true;
}

}  // namespace scsibus
