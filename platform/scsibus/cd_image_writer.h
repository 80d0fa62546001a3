#pragma once
// Makes small disc images in the format CdImage reads: audio tracks of generated tone,
// optionally after one data track that carries an ISO 9660 primary volume descriptor.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scsibus/cd_image.h"

namespace scsibus {

struct ToneTrack {
    uint32_t seconds = 2;
    uint32_t frequencyHz = 440;
};

// The shortest track the Red Book allows.
constexpr uint32_t kCdMinimumTrackSeconds = 4;

// The default PC's disc: three tones of the shortest length.
inline std::vector<ToneTrack> defaultTones()
{
    return {{kCdMinimumTrackSeconds, 440}, {kCdMinimumTrackSeconds, 550}, {kCdMinimumTrackSeconds, 660}};
}

struct ToneDiscSpec {
    std::vector<ToneTrack> tones;
    uint32_t dataSectors = 0;   // a MODE1/2352 first track of this many sectors; 0 for none
    std::string upc;            // 13 digits, written as the sheet's CATALOG; empty for none
    CdVolumeNames names;        // in the data track's volume descriptor, else in the side file
};

// Writes NAME.cue and NAME.bin (and NAME.cdinfo for names on an audio-only disc), where
// `cuePath` is NAME.cue. False with a message when a file cannot be written or the disc asked for is unusable.
bool writeToneDisc(const std::string& cuePath, const ToneDiscSpec& spec, std::string& error);

}  // namespace scsibus
