/*
 * Folds letters with plain range tests on its own copy of the text, so the C library's locale has
 * no effect.
 */
#include "platform/dos/text_case.h"

namespace dos {

std::string upperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace dos
