/*
 * Searches strings with std::regex in POSIX basic syntax. A pattern it can't compile is caught in
 * the constructor and leaves the status ILLEGAL, after which index() finds nothing.
 */
#include "platform/rwtools/rwcregexp.h"

RWCRegexp::RWCRegexp(const char* pattern)
{
    try {
        re_ = std::regex(pattern != nullptr ? pattern : "", std::regex::basic);
    } catch (const std::regex_error&) {
        status_ = ILLEGAL;
    }
}

size_t RWCRegexp::index(const RWCString& text, size_t* matchLength, size_t start) const
{
    std::cmatch m;
    if (status_ != OK || start > text.length() ||
        !std::regex_search(text.data() + start, text.data() + text.length(), m, re_))
        return RW_NPOS;
    if (matchLength != nullptr)
        *matchLength = static_cast<size_t>(m.length(0));
    // The position counts from `start`: "ab" sought in "abcab" from 1 is found at 2, giving 3.
    return start + static_cast<size_t>(m.position(0));
}
