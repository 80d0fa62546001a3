// An optical cartridge image of any content: it opens or gives a reason; an opened one reads,
// writes and takes history marks only inside its image, and what it writes reads back.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/scsibus/optical_cartridge.h"

using scsibus::OpticalCartridge;
using scsibus::SectorResult;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The image goes through a real scratch file because the cartridge opens by path.
    const std::string path =
        fuzz::writeScratchFile("DISK.opt", fuzz::asText(data, size));
    OpticalCartridge cartridge;
    std::string error;
    if (!cartridge.open(path, error, {scsibus::CartridgeClass::Rewritable, 128, 512, false})) {
        fuzz::require(!error.empty());
        return 0;
    }
    const uint32_t sectors = cartridge.sectorCount();
    std::vector<uint8_t> buffer(cartridge.sectorSize());
    // The cap of 256 keeps a run short when an image holds far more sectors. Results are ignored
    // here, since a sector may fail to read and only staying inside the buffers counts.
    for (uint32_t s = 0; s < std::min<uint32_t>(sectors, 256); ++s) {
        cartridge.read(s, buffer.data());
        uint8_t mark[scsibus::kHistoryMarkLength];
        cartridge.markAt(s, mark);
    }
    // Sectors count from 0, so the count itself is the first number past the end.
    fuzz::require(cartridge.read(sectors, buffer.data()) == SectorResult::OutOfRange);

    std::fill(buffer.begin(), buffer.end(), uint8_t{0xA5});
    const uint32_t at = cartridge.nextAvailable();
    // A refused write is accepted; the read-back is demanded only after Ok on a cartridge that is
    // not write-once.
    if (cartridge.write(at, buffer.data()) == SectorResult::Ok && !cartridge.isWorm()) {
        std::vector<uint8_t> back(buffer.size());
        fuzz::require(cartridge.read(at, back.data()) == SectorResult::Ok && back == buffer);
    }
    fuzz::require(cartridge.write(sectors, buffer.data()) == SectorResult::OutOfRange);

    scsibus::HistoryMarkInfo info;
    info.type = 1;
    for (int i = 0; i < 3; ++i)
        if (cartridge.writeHistoryMark(info) == SectorResult::Ok)
            fuzz::require(cartridge.currentMarkSector() < sectors && cartridge.isWritten(cartridge.currentMarkSector()));
    cartridge.switchHistoryMark(cartridge.initialHistoryMarkSector() - 1);
    // The length shrinks near the end: with 100 sectors and a start of 98 it is 2, not 4.
    cartridge.zero(at, std::min<uint32_t>(sectors - at, 4));
    cartridge.erase();
    return 0;
}
