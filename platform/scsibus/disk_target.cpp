/*
 * Serves the basic read, write and capacity commands of a disk from its image. The constructor
 * opens the image, counts its blocks and registers the handlers. The 6- and 10-byte handlers only
 * decode block and count; the shared read and write check readiness, range and a zero count, in
 * that order, before bytes move. An image failure becomes a check condition that carries the
 * transfer's first block.
 */
#include "platform/scsibus/disk_target.h"

namespace scsibus {

namespace {

// The block number has 21 bits: the low five of byte 1 above the word at byte 2. With byte 1 = 21h
// and the word 0010h, the mask leaves 01h and the block is 10010h.
uint32_t sixByteBlock(const Request& r)
{
    return static_cast<uint32_t>(r.cdbByte(1) & 0x1F) << 16 | r.cdbWord(2);
}

// In the 6-byte forms a length of 0 means 256 blocks.
uint32_t sixByteCount(const Request& r)
{
    return r.cdbByte(4) == 0 ? 256u : r.cdbByte(4);
}

}  // namespace

DiskTarget::DiskTarget(const pc::TargetProfile& profile) : Target(profile), blockSize_(profile.blockSize)
{
    std::string error;
    if (!image_.open(profile.image, profile.readOnly, error)) {
        setProblem(error);
    } else {
        // The division drops a partial block at the end: 1300 bytes in blocks of 512 give 2.
        blocks_ = image_.size() / blockSize_;
        if (blocks_ == 0) {
            setProblem(profile.image + ": smaller than one block of " + std::to_string(blockSize_) + " bytes");
            // Closing makes ready() report a missing medium, so a disk without blocks is treated
            // like one whose image failed to open.
            image_.close();
        }
    }
    handle(opcode::kRead6, &DiskTarget::read6);
    handle(opcode::kRead10, &DiskTarget::read10);
    handle(opcode::kWrite6, &DiskTarget::write6);
    handle(opcode::kWrite10, &DiskTarget::write10);
    handle(opcode::kReadCapacity, &DiskTarget::readCapacity);
    addScsi2Commands();
}

bool DiskTarget::ready(Sense& why) const
{
    if (!image_.isOpen()) {
        why = kMediumNotPresent;
        return false;
    }
    return spinning(why);
}

bool DiskTarget::inRange(Request& request, uint32_t block, uint32_t count) const
{
    // The sum needs 64 bits: block FFFFFFFFh plus a count of 1 would wrap to 0 in 32 bits and
    // pass.
    if (static_cast<uint64_t>(block) + count <= blocks_)
        return true;
    Sense s = kLbaOutOfRange;
    s.informationValid = true;
    s.information = block;
    request.checkCondition(s);
    return false;
}

void DiskTarget::read6(Request& request)
{
    read(request, sixByteBlock(request), sixByteCount(request));
}

void DiskTarget::read10(Request& request)
{
    // Unlike the 6-byte form, a count of 0 here stays 0 and moves nothing.
    read(request, request.cdbDword(2), request.cdbWord(7));
}

void DiskTarget::write6(Request& request)
{
    write(request, sixByteBlock(request), sixByteCount(request));
}

void DiskTarget::write10(Request& request)
{
    write(request, request.cdbDword(2), request.cdbWord(7));
}

void DiskTarget::read(Request& request, uint32_t block, uint32_t count)
{
    if (!requireReady(request) || !inRange(request, block, count) || count == 0)
        return;
    uint32_t granted = 0;
    uint8_t* to = request.dataIn(count * blockSize_, granted);
    // Only the granted bytes are read, which need not be the whole transfer.
    if (granted && !image_.read(static_cast<uint64_t>(block) * blockSize_, to, granted)) {
        Sense s = kUnrecoveredReadError;
        s.informationValid = true;
        s.information = block;
        request.checkCondition(s);
    }
}

void DiskTarget::write(Request& request, uint32_t block, uint32_t count)
{
    if (!requireReady(request) || !inRange(request, block, count) || count == 0)
        return;
    // Tested after the zero count, so an empty write to a read-only image ends without an error.
    if (image_.readOnly()) {
        request.checkCondition(kWriteProtected);
        return;
    }
    const uint8_t* from = request.dataOut(count * blockSize_);
    if (!from)
        return;
    // The image may fail partway, so blocks of this transfer may already have changed when the
    // error is reported.
    if (!image_.write(static_cast<uint64_t>(block) * blockSize_, from, count * blockSize_)) {
        Sense s = kWriteError;
        s.informationValid = true;
        s.information = block;
        request.checkCondition(s);
    }
}

void DiskTarget::readCapacity(Request& request)
{
    if (!requireReady(request))
        return;
    // Needs at least one block, or the subtraction would wrap; blocks_ is 0 only for an image the
    // constructor left closed.
    const uint64_t last = blocks_ - 1;
    const uint32_t lastBlock = last > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(last);
    // Both values go high byte first: 1000 blocks of 512 bytes give 00 00 03 E7 00 00 02 00.
    const uint8_t data[8] = {
        static_cast<uint8_t>(lastBlock >> 24), static_cast<uint8_t>(lastBlock >> 16),
        static_cast<uint8_t>(lastBlock >> 8),  static_cast<uint8_t>(lastBlock),
        static_cast<uint8_t>(blockSize_ >> 24), static_cast<uint8_t>(blockSize_ >> 16),
        static_cast<uint8_t>(blockSize_ >> 8),  static_cast<uint8_t>(blockSize_),
    };
    request.sendData(data, sizeof data);
}

}  // namespace scsibus
