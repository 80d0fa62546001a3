#pragma once
// Small file classes of the tools program: File over a C library stream, and Log, the text
// log that is only ever appended to.
#include <cstdint>
#include <cstdio>

constexpr int eFileNameSize = 128;

class File {
public:
    File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    // Parses the name into a fully qualified path; 2 when it cannot be parsed (the name stays).
    uint16_t setName(const char* name);
    // mode 0 read, 1 create new, 2 read and write, 3 append, 4 truncate; kind 0 text, 1 binary.
    // -2 when already open, 19 for a bad mode, the C library's error number when the open
    // fails, else 0.
    int16_t open(int mode, int kind);
    int16_t close();
    int16_t commit();
    // Copies the full name into `out` (eFileNameSize bytes).
    void getFullName(char* out) const;
    const char* fullName() const { return name_; }
    int16_t write(const void* data, unsigned n, unsigned& written);
    int16_t read(void* data, unsigned n, unsigned& got);
    int16_t seekToEnd();
    int16_t seekToStart();
    int16_t seekTo(long position);
    long position() const;
    // Deletes the named file; the C library's error number or 0.
    int16_t remove();
    bool isValid() const { return stream_ != nullptr; }

protected:
    FILE* stream() const { return stream_; }

private:
    FILE* stream_ = nullptr;
    char name_[eFileNameSize] = {};
};

class Log : public File {
public:
    Log();
    ~Log() override;
    // Appends the text, with a line feed when asked for and the text holds none; the first
    // error number or 0.
    int16_t writeln(const char* text, int addNewline);
};
