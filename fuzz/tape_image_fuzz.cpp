// A tape image of any content: it opens or gives a reason; an opened one reads its records
// within the file, walks its marks both ways, and takes a new record and mark after any
// entry so that the image opens again with exactly that layout.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/scsibus/tape_image.h"

using scsibus::TapeEntry;
using scsibus::TapeImage;
using scsibus::TapeObject;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        fuzz::writeScratchFile("TAPE.tap", fuzz::asText(data, size));
    TapeImage tape;
    std::string error;
    if (!tape.open(path, false, error)) {
        fuzz::require(!error.empty());
        return 0;
    }
    std::vector<uint8_t> record(65536);
    const size_t count = tape.count();
    uint64_t previous = 0;
    for (size_t i = 0; i < std::min<size_t>(count, 512); ++i) {
        const TapeEntry e = tape.entry(i);
        fuzz::require(e.tapeOffset >= previous && e.fileOffset < size);
        previous = e.tapeOffset;
        if (e.kind == TapeObject::Record)
            tape.readRecord(e, record.data(), std::min<uint32_t>(e.length, static_cast<uint32_t>(record.size())));
        const size_t next = tape.nextMark(i);
        fuzz::require(next == TapeImage::kNoMark || (next >= i && next < count));
        const size_t before = tape.previousMark(i);
        fuzz::require(before == TapeImage::kNoMark || before < i);
        fuzz::require(tape.firstAtOrAfter(e.tapeOffset) <= i);
    }
    if (tape.writeProtected())
        return 0;

    const size_t keep = count / 2;
    const uint8_t block[512] = {0x5A};
    if (!tape.truncate(keep) || !tape.appendRecords(block, 1, sizeof block) || !tape.appendMark(TapeObject::Filemark))
        return 0;
    fuzz::require(tape.count() == keep + 2);
    tape.close();
    TapeImage again;
    fuzz::require(again.open(path, true, error));
    fuzz::require(again.count() == keep + 2);
    const TapeEntry written = again.entry(keep);
    fuzz::require(written.kind == TapeObject::Record && written.length == sizeof block);
    uint8_t back[sizeof block];
    fuzz::require(again.readRecord(written, back, sizeof back) && back[0] == 0x5A);
    fuzz::require(again.entry(keep + 1).kind == TapeObject::Filemark);
    return 0;
}
