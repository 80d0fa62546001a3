#pragma once
// 8.3 names: which host names pass as they are, the stable short names of those
// that do not, and DOS's own wildcard matching of search patterns.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/text_case.h"

namespace dos {

// True when `name` is a valid 8.3 name once upper-cased: 1-8 name characters,
// optionally a dot and 1-3 extension characters, all from DOS's set.
bool isShortName(std::string_view name);
bool isShortNameChar(char c);

// The DOS names of the entries of one directory, index for index. Valid names pass
// upper-cased; the first of names equal but for case keeps it. Every other name gets
// "XXhhhh~n.EXT": two characters of its own, four hex digits of a hash of the whole
// host name and a digit, so it stays the same whatever else the directory holds.
std::vector<std::string> shortNames(const std::vector<std::string>& hostNames);

// DOS's matching of a search pattern ("*.*", "A?.TXT") against an 8.3 name.
bool matchesPattern(const std::string& pattern, const std::string& shortName);

}  // namespace dos
