#pragma once
// zTextStream: something text can be printed into; each print reaches put().
class zTextStream {
public:
    virtual ~zTextStream() = default;
    virtual void put(const char* text) = 0;
    // Formats into a 512-byte line (longer output is cut at a character boundary) and puts it.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    zTextStream& operator<<(const char* text);
    zTextStream& operator<<(long value);
};
