/*
 * Declares a disk target whose command handlers decode a request and share one read and one write
 * path over the image. Handlers are private, since the constructor registers them by opcode.
 */
#pragma once
// A direct-access disk whose blocks are a raw image file, block 0 at offset 0.
#include <cstdint>

#include "platform/scsibus/disk_unit_state.h"
#include "platform/scsibus/image_file.h"
#include "platform/scsibus/target.h"

namespace scsibus {

class DiskTarget : public Target {
public:
    explicit DiskTarget(const pc::TargetProfile& profile);

private:
    // Answers for the medium first, then leaves the rest to spinning().
    bool ready(Sense& why) const override;

    void read6(Request& request);
    void read10(Request& request);
    void write6(Request& request);
    void write10(Request& request);
    void readCapacity(Request& request);

    // Here `count` is in blocks and already decoded, so 0 means none.
    void read(Request& request, uint32_t block, uint32_t count);
    void write(Request& request, uint32_t block, uint32_t count);
    // When this returns false the check condition is already set, so the caller just returns.
    bool inRange(Request& request, uint32_t block, uint32_t count) const;

    // The further SCSI-2 direct-access commands (disk_commands.cpp).
    void addScsi2Commands();
    bool spinning(Sense& why) const;
    void read12(Request& request);
    void write12(Request& request);
    void seek6(Request& request);
    void seek10(Request& request);
    void verify10(Request& request);
    void writeAndVerify10(Request& request);
    void modeSense6(Request& request);
    void modeSense10(Request& request);
    void modeSense(Request& request, bool tenByte, uint32_t allocation);
    void modeSelect6(Request& request);
    void modeSelect10(Request& request);
    void modeSelect(Request& request, bool tenByte, uint32_t length);
    void startStopUnit(Request& request);
    void preventAllowRemoval(Request& request);

    ImageFile image_;
    uint32_t blockSize_;
    // Whole blocks in the image; stays 0 when it cannot be opened.
    uint64_t blocks_ = 0;
    DiskUnitState state_;
};

}  // namespace scsibus
