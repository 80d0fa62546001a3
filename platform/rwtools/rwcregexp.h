#pragma once
// The collection kit's regular expression, over the standard library's.
#include <cstddef>
#include <regex>

#include "platform/rwtools/rwcstring.h"

class RWCRegexp {
public:
    enum statVal { OK, ILLEGAL };

    explicit RWCRegexp(const char* pattern);

    statVal status() const { return status_; }
    // Index of the first match in `text` from `start`, its length in `matchLength`; RW_NPOS when none.
    size_t index(const RWCString& text, size_t* matchLength = nullptr, size_t start = 0) const;

private:
    std::regex re_;
    statVal status_ = OK;
};
