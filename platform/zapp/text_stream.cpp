/*
 * Turns formatted text, strings and numbers into calls of put(); a null string is put as an empty
 * one, and the operators return the stream for chaining.
 */
#include "platform/zapp/text_stream.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void zTextStream::printf(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    put(line);
}

zTextStream& zTextStream::operator<<(const char* text)
{
    put(text ? text : "");
    return *this;
}

zTextStream& zTextStream::operator<<(long value)
{
    put(std::to_string(value).c_str());
    return *this;
}
