// A CD of any content: a CUE sheet, its side file and its BIN file, given in that order. The
// image opens or gives a reason; an opened one has tracks in order within the disc, and
// every sector of the disc reads, cooked and raw, without leaving its buffer.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/scsibus/cd_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string_view> pieces = fuzz::splitInput(data, size, 3);
    const std::string cue = fuzz::writeScratchFile("DISC.cue", pieces[0]);
    fuzz::writeScratchFile("DISC.cdinfo", pieces[1]);
    fuzz::writeScratchFile("DISC.bin", pieces[2]);

    std::string error;
    const std::unique_ptr<scsibus::CdImage> disc = scsibus::CdImage::open(cue, error);
    if (!disc) {
        fuzz::require(!error.empty());
        return 0;
    }
    fuzz::require(!disc->tracks().empty() && disc->firstTrack() <= disc->lastTrack());
    uint32_t next = 0;
    for (const scsibus::CdTrack& track : disc->tracks()) {
        fuzz::require(track.start >= next && track.start <= disc->leadOut());
        next = track.start;
        fuzz::require(disc->track(track.number) == &track);
    }
    // Every sector up to a bound, so a long silent pregap keeps a run short.
    uint8_t sector[scsibus::kCdRawSectorSize];
    const uint32_t last = std::min<uint32_t>(disc->leadOut(), 4096);
    for (uint32_t s = 0; s <= last; ++s) {
        disc->readCooked(s, sector);
        disc->readRaw(s, sector);
        disc->trackAt(s);
    }
    return 0;
}
