#pragma once
// The operation report: an output text stream into a DOS file (CR LF line ends), or into
// nowhere (a catalog rebuild's).
#include <string>

#include "platform/zapp/text_stream.h"

class ReportStream : public zTextStream {
public:
    ReportStream() = default;
    ~ReportStream() override;
    ReportStream(const ReportStream&) = delete;
    ReportStream& operator=(const ReportStream&) = delete;

    // Creates or empties the file; false when it cannot be written, and the stream then
    // takes text without keeping it.
    bool open(const std::string& dosPath);
    void close();
    bool isOpen() const { return handle_ >= 0; }
    void put(const char* text) override;
    // Writes go straight to the file; nothing is held back.
    void flush() {}

private:
    int handle_ = -1;
};
