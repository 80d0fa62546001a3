#pragma once
// Code page 437, the PC's character set, as Unicode: the terminal host and the
// screen snapshots show the cells' characters through it.
#include <cstdint>
#include <string>

namespace textui {

char32_t cp437ToUnicode(uint8_t ch);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace textui
