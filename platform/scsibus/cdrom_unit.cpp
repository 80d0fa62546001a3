/*
 * Keeps the drive's state without a timer: while audio plays, the head position is worked out from
 * the clock whenever it is needed. headLocation, seek, audioState, stop and resume call advance
 * first, which brings head_ and state_ up to date and ends a finished play. play and resume set
 * the start tick that advance measures from.
 */
#include "platform/scsibus/cdrom_unit.h"

#include "platform/dos/clock.h"

namespace scsibus {

CdromUnit::CdromUnit() = default;

bool CdromUnit::insert(const std::string& cuePath, std::string& error)
{
    if (locked_) {
        error = "the drive's door is locked";
        return false;
    }
    std::unique_ptr<CdImage> disc = CdImage::open(cuePath, error);
    if (!disc)
        return false;
    // Reached only with a usable image, so a failed insert leaves the old disc and its play alone.
    disc_ = std::move(disc);
    trayOpen_ = false;
    state_ = AudioState::Idle;
    head_ = 0;
    playStart_ = playEnd_ = 0;
    changed();
    return true;
}

bool CdromUnit::eject()
{
    if (locked_)
        return false;
    trayOpen_ = true;
    state_ = AudioState::Idle;
    head_ = 0;
    if (disc_) {
        disc_.reset();
        changed();
    }
    return true;
}

void CdromUnit::changed()
{
    ++generation_;
    if (discChanged_)
        discChanged_();
}

void CdromUnit::advance()
{
    if (state_ != AudioState::Playing)
        return;
    // Unsigned 32-bit subtraction gives the right distance even when the tick counter has wrapped.
    uint64_t elapsed = static_cast<uint32_t>(dos::clock().tickCount() - startTick_);
    uint64_t position = playStart_ + elapsed * kCdFramesPerSecond / 1000;
    if (position >= playEnd_) {
        head_ = playEnd_;
        state_ = AudioState::Idle;
    } else {
        head_ = static_cast<uint32_t>(position);
    }
}

uint32_t CdromUnit::headLocation()
{
    advance();
    return head_;
}

void CdromUnit::seek(uint32_t sector)
{
    advance();
    state_ = AudioState::Idle;
    head_ = sector;
}

AudioState CdromUnit::audioState()
{
    advance();
    return state_;
}

bool CdromUnit::play(uint32_t start, uint32_t count)
{
    if (!disc_ || start > disc_->leadOut() || count > disc_->leadOut() - start)
        return false;
    head_ = start;
    playStart_ = start;
    playEnd_ = start + count;
    state_ = count == 0 ? AudioState::Idle : AudioState::Playing;
    startTick_ = dos::clock().tickCount();
    return true;
}

void CdromUnit::stop()
{
    advance();
    if (state_ == AudioState::Playing) {
        state_ = AudioState::Paused;
        // A resumed play counts from here: started at 1000 and paused after 2000 ticks, it goes on
        // from 1150.
        playStart_ = head_;
    } else if (state_ == AudioState::Paused) {
        state_ = AudioState::Idle;
    }
}

bool CdromUnit::resume()
{
    advance();
    if (state_ != AudioState::Paused)
        return false;
    state_ = AudioState::Playing;
    startTick_ = dos::clock().tickCount();
    return true;
}

}  // namespace scsibus
