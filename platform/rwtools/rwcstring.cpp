/*
 * Edits, compares and searches text held in one std::string. Searches and comparisons that ignore
 * case work on lowercased copies from folded(), which keep the length, so an index found in a copy
 * fits the original.
 */
#include "platform/rwtools/rwcstring.h"

#include <algorithm>
#include <cctype>

#include "platform/rwtools/rwcregexp.h"

namespace {

std::string folded(const std::string& text)
{
    std::string out = text;
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

int RWCString::compareTo(const RWCString& other, caseCompare cmp) const
{
    const int c = cmp == exact ? text_.compare(other.text_) : folded(text_).compare(folded(other.text_));
    // std::string::compare promises only a sign, so the result is reduced to -1, 0 or 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

RWCString& RWCString::operator+=(const RWCString& other)
{
    text_ += other.text_;
    return *this;
}

RWCString& RWCString::append(const char* text, size_t length)
{
    // Takes exactly `length` bytes, so the text needs no terminator and may contain zero bytes.
    text_.append(text, length);
    return *this;
}

RWCString& RWCString::prepend(const RWCString& other)
{
    text_.insert(0, other.text_);
    return *this;
}

size_t RWCString::index(const RWCString& pattern, size_t start, caseCompare cmp) const
{
    if (cmp == exact)
        return text_.find(pattern.text_, start);
    return folded(text_).find(folded(pattern.text_), start);
}

size_t RWCString::index(const RWCRegexp& re, size_t* matchLength, size_t start) const
{
    return re.index(*this, matchLength, start);
}

RWCString RWCString::operator()(size_t start, size_t length) const
{
    // substr would throw for a start past the end. A length that is too great is cut: "abc" from 1
    // for 9 gives "bc".
    if (start >= text_.size())
        return RWCString();
    return RWCString(text_.substr(start, length));
}

RWCString& RWCString::replace(size_t start, size_t length, const RWCString& with)
{
    // A start equal to the length appends `with`; a greater one changes nothing, where std::string
    // would throw.
    if (start <= text_.size())
        text_.replace(start, length, with.text_);
    return *this;
}

void RWCString::toUpper()
{
    std::transform(text_.begin(), text_.end(), text_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

void RWCString::toLower()
{
    text_ = folded(text_);
}

RWCString operator+(const RWCString& a, const RWCString& b)
{
    RWCString sum = a;
    sum += b;
    return sum;
}

int RWCollectableString::compareTo(const RWCollectable* other) const
{
    const auto* s = dynamic_cast<const RWCollectableString*>(other);
    // Null and objects of other classes give 1, so they never count as equal to a string.
    if (s == nullptr)
        return 1;
    // The qualified name reaches the text comparison, which this override hides.
    return RWCString::compareTo(*s);
}
