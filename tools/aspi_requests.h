#pragma once
// Requests the program sends straight to the ASPI manager, each waited for: any request block,
// and a standard INQUIRY of one address.
#include <cstdint>

class AspiSrbHeader;
class ScsiData;

constexpr uint8_t eSrbDone = 0x01;
constexpr uint8_t eSrbInvalid = 0x80;
constexpr uint32_t eInquiryLength = 36;

// Sends the block and waits for its status byte; 80h (invalid, nothing sent) without a manager.
uint8_t sendAspiRequest(AspiSrbHeader& srb);
// A standard INQUIRY (allocation length 36) to the address; the 36 data bytes are copied into
// `data` whatever the outcome, so a failed command leaves what the zero-filled buffer held.
uint8_t inquireAddress(uint8_t host, uint8_t id, uint8_t lun, ScsiData& data);
