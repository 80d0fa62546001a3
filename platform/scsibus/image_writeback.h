#pragma once
// Starts the bytes written to a media image on their way to the host's storage from a thread
// of its own. Starting writeback costs the host as much work as the writes themselves; done
// beside the device, the device goes on writing while the host prepares what it already has.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace scsibus {

class ImageWriteback {
public:
    explicit ImageWriteback(int fd);
    // Waits for the range in hand; the file stays open.
    ~ImageWriteback();
    ImageWriteback(const ImageWriteback&) = delete;
    ImageWriteback& operator=(const ImageWriteback&) = delete;

    // Asks for [from, to) to be started; ranges asked before it was taken are joined.
    void start(uint64_t from, uint64_t to);
    // Returns once every range asked for has been started.
    void wait();

private:
    void run();

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t from_ = 0;
    uint64_t to_ = 0;   // nothing asked while from_ == to_
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace scsibus
