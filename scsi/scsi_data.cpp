#include "dpmi.h"

#include "platform/dos/arena.h"
#include "platform/dos/dpmi_memory.h"

#include <cstring>
#include <new>

ScsiData::ScsiData() : length_(16)
{
    init();
}

ScsiData::ScsiData(uint32_t length, uint16_t kind) : kind_(kind), length_(length)
{
    init();
}

ScsiData::ScsiData(uint32_t length, uint32_t address, uint16_t kind) : external_(1), kind_(kind), length_(length)
{
    if (kind == 0) {
        viewRealMode(address);
    } else {
        // A far pointer view borrows its address and allocates no selector, so release() has
        // nothing to free for it.
        farPointer_ = address;
        data_ = dos::hostPointer(address, length);
    }
}

ScsiData::ScsiData(const ScsiData& other) : external_(other.external_), kind_(other.kind_), length_(other.length_)
{
    copyFrom(other);
}

ScsiData& ScsiData::operator=(const ScsiData& other)
{
    if (this == &other)
        return *this;
    // An owned heap buffer of the same length takes the bytes in place: releasing it and
    // allocating it again would end in the same state.
    if (external_ == 0 && other.external_ == 0 && (kind_ & 1) != 0 && (other.kind_ & 1) != 0 &&
        length_ == other.length_ && data_ != nullptr && other.data_ != nullptr) {
        kind_ = other.kind_;
        std::memcpy(data_, other.data_, length_);
        return *this;
    }
    // Must run before the fields change: release() reads the old external_, kind_, data_,
    // farPointer_ and selector_ to know what to free.
    release();
    external_ = other.external_;
    kind_ = other.kind_;
    length_ = other.length_;
    selector_ = 0;
    realModeAddress_ = 0;
    farPointer_ = 0;
    // viewRealMode() returns early when it gets no selector, and a stale pointer would then
    // survive.
    data_ = nullptr;
    copyFrom(other);
    return *this;
}

ScsiData::~ScsiData()
{
    release();
}

void ScsiData::init()
{
    data_ = nullptr;
    realModeAddress_ = 0;
    farPointer_ = 0;
    if (length_ == 0)
        return;
    if ((kind_ & 1) != 0) {
        // A short buffer makes data_ point into this very object, so copies need their own init()
        // rather than the pointer.
        data_ = length_ <= kInlineLength ? inline_ : new (std::nothrow) uint8_t[length_];
    } else {
        const uint32_t block = GlobalDosAlloc(length_);
        if (block != 0) {
            // The segment is in the high word and the selector in the low one: 0x12340087 gives
            // real-mode address 1234:0000 and selector 0x0087.
            realModeAddress_ = block & 0xFFFF0000u;
            farPointer_ = dos::makeFarPointer(static_cast<uint16_t>(block), 0);
            // The block's selector maps exactly the block, so its bytes are reached directly.
            data_ = dos::arena().atRealMode(realModeAddress_, length_);
        }
    }
    if (data_ != nullptr)
        std::memset(data_, 0, length_);
}

void ScsiData::copyFrom(const ScsiData& other)
{
    if (external_ == 0) {
        init();
        if (data_ != nullptr && other.data_ != nullptr)
            std::memcpy(data_, other.data_, length_);
    } else if (kind_ != 0) {
        farPointer_ = other.farPointer_;
        data_ = other.data_;
    } else {
        // The copy allocates its own selector, so each object frees just the one it holds.
        viewRealMode(other.realModeAddress_);
    }
}

void ScsiData::viewRealMode(uint32_t address)
{
    realModeAddress_ = address;
    selector_ = AllocSelector(0);
    if (selector_ == 0)
        return;
    // Segment times 16 plus offset: 0x12340010 gives 0x12340 + 0x10 = 0x12350.
    SetSelectorBase(selector_, dos::linearFromRealMode(address));
    SetSelectorLimit(selector_, length_);
    farPointer_ = dos::makeFarPointer(selector_, 0);
    data_ = dos::hostPointer(farPointer_, length_);
}

void ScsiData::release()
{
    // The fields keep their old values afterwards, so a caller that lives on must reset them, as
    // operator= does.
    if (external_ == 0) {
        if (data_ == nullptr)
            return;
        if ((kind_ & 1) != 0) {
            if (data_ != inline_)
                delete[] data_;
        }
        else
            GlobalDosFree(static_cast<uint16_t>(farPointer_ >> 16));
    } else if (selector_ != 0) {
        FreeSelector(selector_);
    }
}

uint8_t ScsiData::getBcdByte(uint32_t offset) const
{
    const uint8_t value = getByte(offset);
    // 0x42 gives 2 + 10 * 4 = 42.
    return static_cast<uint8_t>((value & 0x0F) + 10 * (value >> 4));
}

uint8_t ScsiData::getByte(uint32_t offset) const
{
    return byteAt(offset);
}

uint16_t ScsiData::getWordI(uint32_t offset) const
{
    if (!inBounds(offset, 2))
        return 0;
    return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
}

uint32_t ScsiData::getDwordI(uint32_t offset) const
{
    return dwordAt(offset);
}

uint16_t ScsiData::getWordM(uint32_t offset) const
{
    if (!inBounds(offset, 2))
        return 0;
    return static_cast<uint16_t>((getByte(offset) << 8) | getByte(offset + 1));
}

uint32_t ScsiData::getDwordM(uint32_t offset) const
{
    // Checking all four bytes first avoids a value built from one valid word and one zero.
    if (!inBounds(offset, 4))
        return 0;
    return (static_cast<uint32_t>(getWordM(offset)) << 16) | getWordM(offset + 2);
}

void ScsiData::setBcdByte(uint32_t offset, uint8_t value)
{
    // Fits 0 to 99: 42 gives 2 + 16 * 4 = 0x42, but 100 would put 10 in the high digit.
    setByte(offset, static_cast<uint8_t>(value % 10 + 16 * (value / 10)));
}

void ScsiData::setByte(uint32_t offset, uint8_t value)
{
    putByte(offset, value);
}

void ScsiData::setWordI(uint32_t offset, uint16_t value)
{
    if (!inBounds(offset, 2))
        return;
    data_[offset] = static_cast<uint8_t>(value);
    data_[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void ScsiData::setDwordI(uint32_t offset, uint32_t value)
{
    putDword(offset, value);
}

void ScsiData::setWordM(uint32_t offset, uint16_t value)
{
    if (!inBounds(offset, 2))
        return;
    setByte(offset, static_cast<uint8_t>(value >> 8));
    setByte(offset + 1, static_cast<uint8_t>(value));
}

void ScsiData::setDwordM(uint32_t offset, uint32_t value)
{
    if (!inBounds(offset, 4))
        return;
    setByte(offset, static_cast<uint8_t>(value >> 24));
    setByte(offset + 1, static_cast<uint8_t>(value >> 16));
    setByte(offset + 2, static_cast<uint8_t>(value >> 8));
    setByte(offset + 3, static_cast<uint8_t>(value));
}

void ScsiData::setBits(uint32_t offset, uint8_t mask)
{
    if (inBounds(offset, 1))
        setByte(offset, static_cast<uint8_t>(getByte(offset) | mask));
}

void ScsiData::clrBits(uint32_t offset, uint8_t mask)
{
    if (inBounds(offset, 1))
        setByte(offset, static_cast<uint8_t>(getByte(offset) & ~mask));
}
