#pragma once
// The byte buffer beneath every request block, command block and record: in the heap,
// in conventional memory that a real-mode driver reaches, or a view on memory owned elsewhere.
#include <cstdint>

// Memory kinds of an owned buffer (bit 0); for a view, non-zero means a protected-mode far pointer.
constexpr uint16_t eConventionalMemory = 0;
constexpr uint16_t eHeapMemory = 1;

class ScsiData {
public:
    ScsiData();
    ScsiData(uint32_t length, uint16_t kind);
    // A view: with kind 0 `address` is real-mode segment:offset, reached through a selector of the
    // object's own; otherwise it is a protected-mode far pointer (selector:offset) used as it is.
    ScsiData(uint32_t length, uint32_t address, uint16_t kind);
    ScsiData(const ScsiData& other);
    ScsiData& operator=(const ScsiData& other);
    virtual ~ScsiData();

    virtual uint8_t getBcdByte(uint32_t offset) const;
    virtual uint8_t getByte(uint32_t offset) const;
    virtual uint16_t getWordI(uint32_t offset) const;
    virtual uint32_t getDwordI(uint32_t offset) const;
    virtual uint16_t getWordM(uint32_t offset) const;
    virtual uint32_t getDwordM(uint32_t offset) const;
    virtual void setBcdByte(uint32_t offset, uint8_t value);
    virtual void setByte(uint32_t offset, uint8_t value);
    virtual void setWordI(uint32_t offset, uint16_t value);
    virtual void setDwordI(uint32_t offset, uint32_t value);
    virtual void setWordM(uint32_t offset, uint16_t value);
    virtual void setDwordM(uint32_t offset, uint32_t value);
    virtual uint8_t validate() const;

    void setBits(uint32_t offset, uint8_t mask);
    void clrBits(uint32_t offset, uint8_t mask);

    uint32_t getLength() const { return length_; }
    uint16_t getMemoryKind() const { return kind_; }
    bool isExternal() const { return external_ != 0; }
    uint32_t getRealModeAddress() const { return realModeAddress_; }
    // Host pointer to the bytes; null when there is no buffer.
    uint8_t* getDataPointer() { return data_; }
    const uint8_t* getDataPointer() const { return data_; }

protected:
    void init();
    // Little-endian fields read or written directly, for blocks that redirect no accessor (request blocks).
    uint8_t byteAt(uint32_t offset) const { return inBounds(offset, 1) ? data_[offset] : 0; }
    void putByte(uint32_t offset, uint8_t value)
    {
        if (inBounds(offset, 1))
            data_[offset] = value;
    }
    uint32_t dwordAt(uint32_t offset) const
    {
        if (!inBounds(offset, 4))
            return 0;
        return static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
               (static_cast<uint32_t>(data_[offset + 2]) << 16) | (static_cast<uint32_t>(data_[offset + 3]) << 24);
    }
    void putDword(uint32_t offset, uint32_t value)
    {
        if (!inBounds(offset, 4))
            return;
        for (uint32_t i = 0; i < 4; ++i)
            data_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    // True when `count` bytes at `offset` lie inside the buffer.
    bool inBounds(uint32_t offset, uint32_t count) const
    {
        return data_ != nullptr && offset <= length_ && count <= length_ - offset;
    }

private:
    void copyFrom(const ScsiData& other);
    void viewRealMode(uint32_t address);
    void release();

    uint8_t external_ = 0;
    uint16_t kind_ = eConventionalMemory;
    uint16_t selector_ = 0;          // the selector of a viewed real-mode address
    uint32_t length_ = 0;
    uint32_t realModeAddress_ = 0;
    uint32_t farPointer_ = 0;        // selector:offset of the bytes; 0 for the heap
    uint8_t* data_ = nullptr;
    // Small heap buffers (command blocks, sense bytes) live in the object itself.
    static constexpr uint32_t kInlineLength = 24;
    uint8_t inline_[kInlineLength];
};

// Inline, so that blocks checking the buffers they carry pay no call for it.
inline uint8_t ScsiData::validate() const
{
    if (length_ == 0 && (realModeAddress_ != 0 || data_ != nullptr))
        return 1;
    if (length_ != 0 && (kind_ & 1) != 0 && realModeAddress_ != 0)
        return 1;
    if (length_ != 0 && data_ == nullptr)
        return 2;
    return 0;
}
