#pragma once
// The error detection and correction code of a raw mode-1 CD sector: the EDC over sync, header
// and user data, then the P and Q parity of the Reed-Solomon product code, as a drive checks
// them when it reads the sector raw.
#include <cstdint>

namespace scsibus {

// Fills bytes 2064 to 2351 of the 2352-byte sector `raw`, whose first 2064 bytes (sync, header,
// user data) are in place.
void cdMode1ErrorCodes(uint8_t* raw);

}  // namespace scsibus
