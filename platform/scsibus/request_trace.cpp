/*
 * Picks executed commands by address and copies just the used part of each 16-byte block, so
 * cdbLength must not exceed 16.
 */
#include "platform/scsibus/request_trace.h"

namespace scsibus {

std::vector<std::vector<uint8_t>> RequestTrace::cdbsOf(uint8_t adapter, uint8_t target, uint8_t lun) const
{
    std::vector<std::vector<uint8_t>> cdbs;
    for (const TraceEntry& e : entries_)
        if (e.srbCommand == 2 && e.adapter == adapter && e.target == target && e.lun == lun)
            cdbs.emplace_back(e.cdb.begin(), e.cdb.begin() + e.cdbLength);
    return cdbs;
}

}  // namespace scsibus
