/*
 * Reads and writes command block fields most significant byte first, the order SCSI uses, over a
 * heap-kind ScsiData buffer that starts zeroed.
 */
#include "scsicdb.h"

ScsiCdb::ScsiCdb(uint32_t length) : ScsiData(length, eHeapMemory) {}

uint32_t ScsiCdb::getDword(uint32_t offset) const
{
    return getDwordM(offset);
}

uint16_t ScsiCdb::getWord(uint32_t offset) const
{
    return getWordM(offset);
}

void ScsiCdb::setWord(uint32_t offset, uint16_t value)
{
    setWordM(offset, value);
}

void ScsiCdb::setDword(uint32_t offset, uint32_t value)
{
    setDwordM(offset, value);
}

void ScsiCdb::setBitState(uint8_t state, uint32_t offset, uint8_t mask)
{
    // Only 1 sets the mask's bits; 0, 2 or 255 clears them.
    if (state == 1)
        setBits(offset, mask);
    else
        clrBits(offset, mask);
}

void ScsiCdb::set3ByteDword(uint32_t offset, uint32_t value)
{
    if (!inBounds(offset, 3))
        return;
    // 0x00123456 is stored as 12 34 56; bits above 24 are dropped.
    setByte(offset, static_cast<uint8_t>(value >> 16));
    setWordM(offset + 1, static_cast<uint16_t>(value));
}

uint32_t ScsiCdb::get3ByteDword(uint32_t offset) const
{
    if (!inBounds(offset, 3))
        return 0;
    return static_cast<uint32_t>(getByte(offset)) * 65536u + getWordM(offset + 1);
}
