#pragma once
// The self test of SEND DIAGNOSTIC as every device kind of the program sends it: a device
// that rejects the request gets it again with the page format bit inverted, then also
// offline, then with the bit back as first sent; four commands at the most.
#include "scsi.h"

uint16_t sendSelfTest(ScsiDevice& device, ScsiSenseData& sense);
