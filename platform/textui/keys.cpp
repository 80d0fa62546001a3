/*
 * Converts letters to Alt key codes and back through one scan code table, so both directions
 * agree.
 */
#include "platform/textui/keys.h"

namespace textui {

namespace {
// Scan codes of the letter keys A..Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
}

uint16_t altKey(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return 0;
    return static_cast<uint16_t>(kLetterScan[letter - 'A'] << 8);
}

char altLetter(uint16_t key) {
    // Character keys carry ASCII in the low byte and are turned away first: 1E00h gives 'A', while
    // 1E61h gives 0.
    if ((key & 0xFF) != 0) return 0;
    for (int i = 0; i < 26; ++i)
        if (key >> 8 == kLetterScan[i]) return static_cast<char>('A' + i);
    return 0;
}

bool isCharKey(uint16_t key) { return key >= 0x20 && key <= 0xFF; }

}  // namespace textui
