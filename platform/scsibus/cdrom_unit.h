#pragma once
// One CD-ROM drive of the simulated PC: tray, door lock, the disc in it and its audio play.
// The SCSI target and the DOS CD-ROM device driver both work on the same unit, so a disc
// inserted, a door locked or a play started through one is what the other sees.
// Audio runs on the PC's clock at 75 sectors a second.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/scsibus/cd_image.h"

namespace scsibus {

enum class AudioState : uint8_t { Idle, Playing, Paused };

class CdromUnit {
public:
    CdromUnit();

    // Loads the disc of a CUE sheet and closes the tray. False with a message when the image
    // is unusable or the door is locked; the drive then keeps what it had.
    bool insert(const std::string& cuePath, std::string& error);
    // Opens the tray and takes the disc out; false when the door is locked.
    bool eject();
    void closeTray() { trayOpen_ = false; }
    bool trayOpen() const { return trayOpen_; }
    bool locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }

    bool hasDisc() const { return disc_ != nullptr; }
    CdImage* disc() { return disc_.get(); }
    // Counts every insert and eject; each side compares it with the one it saw last.
    uint32_t discGeneration() const { return generation_; }
    // Called on every insert and eject (the SCSI target raises its unit attention).
    void onDiscChange(std::function<void()> listener) { discChanged_ = std::move(listener); }

    // The sector under the head; while playing it moves with the clock.
    uint32_t headLocation();
    void seek(uint32_t sector);
    AudioState audioState();
    // Plays `count` sectors from `start`; false when there is no disc or the range passes the lead-out.
    bool play(uint32_t start, uint32_t count);
    // Playing pauses (the resume point is kept); paused stops.
    void stop();
    // Continues a paused play; false when nothing is paused.
    bool resume();
    // Start of the last play (or of the next resume) and its end, as HSG sectors.
    uint32_t playStart() const { return playStart_; }
    uint32_t playEnd() const { return playEnd_; }

    // Input channel and volume of each of the four output channels.
    struct Channel {
        uint8_t input;
        uint8_t volume;
    };
    const std::array<Channel, 4>& channels() const { return channels_; }
    void setChannels(const std::array<Channel, 4>& channels) { channels_ = channels; }

private:
    void advance();

    void changed();

    std::unique_ptr<CdImage> disc_;
    std::function<void()> discChanged_;
    bool trayOpen_ = false;
    bool locked_ = false;
    uint32_t generation_ = 0;
    uint32_t head_ = 0;
    AudioState state_ = AudioState::Idle;
    uint32_t playStart_ = 0;
    uint32_t playEnd_ = 0;
    uint32_t startTick_ = 0;   // clock tick at which playing from playStart_ began
    std::array<Channel, 4> channels_{{{0, 255}, {1, 255}, {2, 0}, {3, 0}}};
};

}  // namespace scsibus
