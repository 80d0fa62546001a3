/*
 * Wraps std::string in a value class that also passes as a C string. RWCollectableString joins it
 * to RWCollectable and overrides compareTo, so collections order and match such objects by their
 * text instead of by address.
 */
#pragma once
// The collection kit's string, and its collectable form.
#include <cstddef>
#include <string>

#include "platform/rwtools/rwcollectable.h"

// Declared only, because rwcregexp.h itself includes this header.
class RWCRegexp;

class RWCString {
public:
    enum caseCompare { exact, ignoreCase };

    RWCString() = default;
    // Copies the text, and null becomes the empty string. The constructor is implicit, so a
    // literal can be passed wherever an RWCString is expected.
    RWCString(const char* text) : text_(text != nullptr ? text : "") {}
    RWCString(const std::string& text) : text_(text) {}

    const char* data() const { return text_.c_str(); }
    // The pointer holds only until the string is changed or destroyed.
    operator const char*() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    size_t length() const { return text_.size(); }
    // True for any empty text: a string made from null can't be told from one made from "".
    bool isNull() const { return text_.empty(); }

    int compareTo(const RWCString& other, caseCompare cmp = exact) const;
    bool operator==(const RWCString& other) const { return text_ == other.text_; }

    RWCString& operator+=(const RWCString& other);
    RWCString& append(const char* text, size_t length);
    RWCString& prepend(const RWCString& other);

    // Index of `pattern` from `start`, or RW_NPOS.
    size_t index(const RWCString& pattern, size_t start = 0, caseCompare cmp = exact) const;
    // Index of the first match of `re` from `start` (its length in `matchLength`), or RW_NPOS.
    size_t index(const RWCRegexp& re, size_t* matchLength, size_t start = 0) const;
    bool contains(const RWCString& pattern, caseCompare cmp = exact) const { return index(pattern, 0, cmp) != npos; }

    RWCString operator()(size_t start, size_t length) const;
    RWCString& replace(size_t start, size_t length, const RWCString& with);
    void toUpper();
    void toLower();

    static constexpr size_t npos = std::string::npos;

private:
    std::string text_;
};

// The same value as std::string::npos, so index() can return the result of find() unchanged.
constexpr size_t RW_NPOS = RWCString::npos;

RWCString operator+(const RWCString& a, const RWCString& b);

class RWCollectableString : public RWCollectable, public RWCString {
public:
    RWCollectableString() = default;
    RWCollectableString(const char* text) : RWCString(text) {}

    int compareTo(const RWCollectable* other) const override;
};
