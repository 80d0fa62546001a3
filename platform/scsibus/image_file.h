#pragma once
// A media image on the host: opened once for the life of its device, locked against other
// programs meanwhile (shared when read-only, exclusive when written), written durably
// (a write returns once its bytes are on the host's storage), or, for a device that buffers
// its writes, made durable by `sync` and on closing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/scsibus/image_writeback.h"

namespace scsibus {

class ImageFile {
public:
    ImageFile() = default;
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    enum class Durability { eachWrite, onSync };
    // An image that grows at its end (a tape) has the host's room reserved ahead of its end;
    // one written in place keeps its never-written sectors sparse.
    enum class Growth { inPlace, atEnd };

    // Opens and locks `path`; a file the host does not let us write, or one without write
    // permission whoever asks, opens read-only.
    // On failure gives false with the reason, naming the file.
    bool open(const std::string& path, bool readOnly, std::string& error,
              Durability durability = Durability::eachWrite, Growth growth = Growth::inPlace);
    void close();
    // Puts every byte written so far on the host's storage.
    bool sync();
    // Starts the bytes written since the last call on their way to storage without waiting
    // (from a thread beside the device), so that a later `sync` has little left to do.
    void startWriteback();

    // Which file, and the state it is in: another program that changed it between two opens
    // changed its size or its times.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        uint64_t size = 0;
        int64_t modified = 0;   // nanoseconds
        int64_t changed = 0;
        bool operator==(const Identity&) const = default;
    };
    // The open file's; none when it cannot be told.
    std::optional<Identity> identity() const;
    // The file's as this program last closed it.
    const std::optional<Identity>& closedAs() const { return closedAs_; }

    bool isOpen() const { return fd_ >= 0; }
    bool readOnly() const { return readOnly_; }
    uint64_t size() const { return size_; }

    // Whole transfers only: false when the host could not move every byte.
    bool read(uint64_t offset, uint8_t* to, uint32_t count) const;
    bool write(uint64_t offset, const uint8_t* from, uint32_t count);
    // Cuts the file to `bytes`, durably.
    bool truncate(uint64_t bytes);

private:
    int fd_ = -1;
    bool readOnly_ = false;
    bool syncOnRequest_ = false;
    bool unsynced_ = false;   // bytes written since the last sync, with Durability::onSync
    uint64_t writebackFrom_ = 0;
    uint64_t writtenTo_ = 0;
    uint64_t size_ = 0;
    uint64_t reservedTo_ = 0;   // the host's blocks are in hand up to here
    bool reserving_ = false;    // for an image growing at its end, until the host could not reserve once
    bool reservedPastEnd_ = false;   // a reservation was asked for, whatever the host made of it
    std::unique_ptr<ImageWriteback> writeback_;   // made on the first `startWriteback`
    std::optional<Identity> closedAs_;
};

}  // namespace scsibus
