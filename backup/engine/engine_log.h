#pragma once
// Text files written a line at a time, and the operation log with its time prefix.
#include <cstdint>

#include "backup/engine/engine_file.h"

class EngineLog : public EngineFile {
public:
    EngineLog() = default;
    explicit EngineLog(const char* name) : EngineFile(name) {}

    // Appends `text`; with `lineFlag` a line feed follows unless the text has one.
    virtual int write(const char* text, int lineFlag);
    // 12 at the end of the file.
    int readLine(char* buffer, int size);
};

class OperationLog : public EngineLog {
public:
    OperationLog() = default;
    explicit OperationLog(const char* name) : EngineLog(name) {}

    void setTimeStamps(uint16_t flag) { timeStamps_ = flag; }
    uint16_t getTimeStamps() const { return timeStamps_; }

    // With the flag set the text follows "HH:MM:SS| "; no line end is added, whatever
    // the line flag says.
    int write(const char* text, int lineFlag) override;
    // The text, a blank and a line feed.
    int writeLine(const char* text);
    // One whole line with the time prefix whatever the flag says; null gives an empty line.
    int writeStampedLine(const char* text);

private:
    uint16_t timeStamps_ = 0;
};
