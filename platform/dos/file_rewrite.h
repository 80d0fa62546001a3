#pragma once
// One read-modify-write of a whole host file. Every rewrite of a file in a folder holds
// that folder's lock from the read to the rename, so two programs saving at once each
// see the other's result; the new contents go to a uniquely named copy beside the file,
// are synced and read back, then renamed over it with the old file's mode and owner.
// A kill at any moment leaves the old file or the new one, never a mix; a copy left by
// a killed rewrite is removed by the next rewrite of that file.
#include <string>

namespace dos {

class FileRewrite {
public:
    enum class State {
        missing,      // no such file: a rewrite creates it
        readable,     // read whole into text()
        readOnly,     // no write permission bit: never replaced, whoever runs the program
        unreadable,   // a directory, or a file that cannot be opened or read
        noLock,       // the folder cannot be opened or locked
    };

    // Takes the lock and reads the file (a host path).
    explicit FileRewrite(std::string path);
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    State state() const { return state_; }
    // True when commit() may replace the file.
    bool writable() const { return state_ == State::missing || state_ == State::readable; }
    const std::string& text() const { return text_; }

    // Publishes `bytes` as the file's whole contents; false, with the file as it was and no
    // copy left behind, when anything fails (error() says what).
    bool commit(const std::string& bytes);
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why);
    void removeStaleCopies() const;

    std::string path_, folder_, name_;
    int folderFd_ = -1;
    State state_ = State::noLock;
    std::string text_;
    std::string error_;
    unsigned mode_ = 0;
    int uid_ = -1, gid_ = -1;
};

}  // namespace dos
