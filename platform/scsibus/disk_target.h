#pragma once
// A direct-access disk whose blocks are a raw image file, block 0 at offset 0.
#include <cstdint>

#include "platform/scsibus/image_file.h"
#include "platform/scsibus/target.h"

namespace scsibus {

class DiskTarget : public Target {
public:
    explicit DiskTarget(const pc::TargetProfile& profile);

    uint64_t blockCount() const { return blocks_; }

private:
    bool ready(Sense& why) const override;

    void read6(Request& request);
    void read10(Request& request);
    void write6(Request& request);
    void write10(Request& request);
    void readCapacity(Request& request);

    void read(Request& request, uint32_t block, uint32_t count);
    void write(Request& request, uint32_t block, uint32_t count);
    bool inRange(Request& request, uint32_t block, uint32_t count) const;

    ImageFile image_;
    uint32_t blockSize_;
    uint64_t blocks_ = 0;
};

}  // namespace scsibus
