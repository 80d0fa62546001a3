#pragma once
// A SCSI-2 streaming tape drive on the bus. Its cartridge is the tape image the profile's Image
// names (no Image: an empty drive). The drive model comes from the profile: whether it knows
// setmarks, whether it answers the vendor eject command DFh, and how long a cartridge takes to
// become ready after it is inserted. Cartridges of density 11h and 15h address their blocks as
// physical 1024-byte blocks in 16-block frames whose last two blocks hold parity.
// The drive holds its cartridge's image only while the tape is away from its beginning (or
// being loaded): a drive at the beginning of its tape lets go of it after each command, so
// that the drive of another program on the PC can use the same cartridge meanwhile.
#include <cstdint>
#include <string>

#include "platform/scsibus/tape_image.h"
#include "platform/scsibus/target.h"

namespace scsibus {

class TapeTarget : public Target {
public:
    explicit TapeTarget(const pc::TargetProfile& profile);

    // Takes the cartridge out, every record of it on the host's storage, and puts the one at
    // `path` in (none when empty): the drive is not ready for the model's load time, then the
    // initiator is told of the change (6/28h). False when the image is no usable cartridge.
    bool changeCartridge(const std::string& path, std::string& error);
    bool hasCartridge() const { return !cartridgePath_.empty(); }
    std::string mediumImage() const override { return cartridgePath_; }
    bool changeMedium(const std::string& path, std::string& error) override { return changeCartridge(path, error); }
    // Where the tape stands: the entry index of the image (its count at the end of data).
    size_t position() const { return position_; }

private:
    void beginCommand() override;
    void endCommand() override;
    // Takes the cartridge's image; false while another program's drive holds it.
    bool hold(std::string& error);
    bool loading() const;
    bool ready(Sense& why) const override;
    bool framed() const;
    uint32_t blockAddress(size_t position) const;
    size_t positionOf(uint32_t address) const;
    bool nearEnd() const;
    bool writable(Request& request) const;

    void rewind(Request& request);
    void requestBlockAddress(Request& request);
    void readBlockLimits(Request& request);
    void read(Request& request);
    void readReverse(Request& request);
    void verify(Request& request);
    void recoverBufferedData(Request& request);
    void write(Request& request);
    void writeFilemarks(Request& request);
    void seekBlock(Request& request);
    void space(Request& request);
    void modeSense(Request& request);
    void modeSelect(Request& request);
    void erase(Request& request);
    void loadUnload(Request& request);
    void preventAllowRemoval(Request& request);
    void readPosition(Request& request);
    void vendorEject(Request& request);
    // The cartridge comes out of the drive, for every program on the PC.
    void putOut();

    enum class Pass : uint8_t { Read, Verify, Reverse };
    // READ, VERIFY and READ REVERSE: `count` blocks of the block length, or one record of
    // `count` bytes; `to` takes the data (null: nothing moves), `compare` the bytes to match.
    void transfer(Request& request, Pass pass, uint32_t count, bool fixed, bool sili, uint8_t* to,
                  const uint8_t* compare);
    void spaceMarks(Request& request, int32_t count, TapeObject mark);
    void spaceBlocks(Request& request, int32_t count);

    std::string cartridgePath_;   // the cartridge in the drive, held or not
    TapeImage image_;
    bool changePending_ = false;  // the initiator is told of the new cartridge once it is loaded
    bool loaded_ = false;
    bool removalPrevented_ = false;
    uint32_t readyTick_ = 0;
    size_t position_ = 0;
    uint32_t blockLength_ = 0;  // 0: variable-length records
};

}  // namespace scsibus
