#pragma once
// Keys as the PC keyboard BIOS reports them: ASCII in the low byte for character
// keys, the scan code in the high byte (low byte 0) for extended keys.
#include <cstdint>

namespace textui {

enum Key : uint16_t {
    kNoKey = 0,
    kBackspace = 0x08,
    kTab = 0x09,
    kEnter = 0x0D,
    kEsc = 0x1B,
    kSpace = 0x20,
    kShiftTab = 0x0F00,
    kF1 = 0x3B00,
    kHome = 0x4700,
    kUp = 0x4800,
    kPgUp = 0x4900,
    kLeft = 0x4B00,
    kRight = 0x4D00,
    kEnd = 0x4F00,
    kDown = 0x5000,
    kPgDn = 0x5100,
    kIns = 0x5200,
    kDel = 0x5300,
};

// The extended key of Alt with a letter (Alt-A is 1E00h); 0 for anything else.
uint16_t altKey(char letter);
// The letter of an Alt key, or 0.
char altLetter(uint16_t key);
bool isCharKey(uint16_t key);

struct Event {
    enum Kind : uint8_t { eNone, eKey, eMouse, eEnd };
    Kind kind = eNone;
    uint16_t key = 0;
    int row = 0, col = 0;   // mouse press position, 1-based screen cell

    static Event keyPress(uint16_t k) { return {eKey, k, 0, 0}; }
    static Event click(int r, int c) { return {eMouse, 0, r, c}; }
    static Event end() { return {eEnd, 0, 0, 0}; }
};

}  // namespace textui
