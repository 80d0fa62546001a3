// Sequential-access commands: LOCATE, and the commands the tape drive's operations fill.
#include "cdb_layout.h"

ScsiLocateCdb::ScsiLocateCdb(uint8_t blockType, uint8_t changePartition, uint8_t immediate, uint32_t blockAddress,
                             uint8_t partition, uint8_t lun, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x2B, lun, control);
    setBitState(blockType, 1, 0x04);
    setBitState(changePartition, 1, 0x02);
    setBitState(immediate, 1, 0x01);
    // The address takes bytes 3 to 6, one byte later than in the block commands, so
    // layOutBlockRange would not fit here.
    setDwordM(3, blockAddress);
    setByte(8, partition);
}

ScsiTestUnitReadyCdb::ScsiTestUnitReadyCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    // Opcode 0 is a real command here, yet cdbForm treats 0 as no command and would answer 0 for
    // this block.
    layOutCdb(*this, 0x00, lun, control);
}

ScsiRewindCdb::ScsiRewindCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x01, lun, control);
}

ScsiRequestBlockAddressCdb::ScsiRequestBlockAddressCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x02, lun, control);
}

// The constructor leaves this byte alone, so a caller that expects an answer sets the length
// before sending.
void ScsiRequestBlockAddressCdb::setAllocationLength(uint8_t value)
{
    setByte(4, value);
}

ScsiReadBlockLimitsCdb::ScsiReadBlockLimitsCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x05, lun, control);
}

ScsiSeqReadCdb::ScsiSeqReadCdb(uint8_t lun, uint8_t control) : ScsiSeqReadCdb(0x08, lun, control) {}

// Takes the opcode as an argument so that ScsiReadReverseCdb (0x0F) and ScsiRecoverBufferedDataCdb
// (0x14) can share the read layout and its setters.
ScsiSeqReadCdb::ScsiSeqReadCdb(uint8_t opcode, uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, opcode, lun, control);
}

// The flag decides the unit of the transfer length: blocks when set, bytes when clear. Change the
// two together.
void ScsiSeqReadCdb::setFixedBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

void ScsiSeqReadCdb::setSiliBit(uint8_t state)
{
    setBitState(state, 1, 0x02);
}

void ScsiSeqReadCdb::setTransferLength(uint32_t value)
{
    // The length occupies bytes 2 to 4, so 0xFFFFFF is the largest value the block can carry.
    set3ByteDword(2, value);
}

uint32_t ScsiSeqReadCdb::getTransferLength() const
{
    return get3ByteDword(2);
}

ScsiSeqWriteCdb::ScsiSeqWriteCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x0A, lun, control);
}

void ScsiSeqWriteCdb::setFixedBit(uint8_t state)
{
    // As with reads, this flag decides whether the transfer length counts blocks or bytes.
    setBitState(state, 1, 0x01);
}

void ScsiSeqWriteCdb::setTransferLength(uint32_t value)
{
    set3ByteDword(2, value);
}

uint32_t ScsiSeqWriteCdb::getTransferLength() const
{
    return get3ByteDword(2);
}

ScsiSeekBlockCdb::ScsiSeekBlockCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x0C, lun, control);
}

void ScsiSeekBlockCdb::setBlockAddress(uint32_t value)
{
    set3ByteDword(2, value);
}

ScsiReadReverseCdb::ScsiReadReverseCdb(uint8_t lun, uint8_t control) : ScsiSeqReadCdb(0x0F, lun, control) {}

ScsiWriteFilemarksCdb::ScsiWriteFilemarksCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x10, lun, control);
}

void ScsiWriteFilemarksCdb::setSetmarkBit(uint8_t state)
{
    setBitState(state, 1, 0x02);
}

void ScsiWriteFilemarksCdb::setImmediateBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

void ScsiWriteFilemarksCdb::setCount(uint32_t value)
{
    set3ByteDword(2, value);
}

ScsiSpaceCdb::ScsiSpaceCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x11, lun, control);
}

void ScsiSpaceCdb::setCode(uint8_t code)
{
    // The code replaces bits 0 to 2 only, so it can be changed on a finished block without losing
    // the LUN in bits 5 to 7.
    setCdbField(*this, 1, 0x07, 0, code);
}

void ScsiSpaceCdb::setCount(int32_t value)
{
    // A negative count moves backwards. The mask keeps the low 24 bits of its two's complement
    // form: -3 becomes 0xFFFFFD. Counts from -8388608 to 8388607 keep their sign.
    set3ByteDword(2, static_cast<uint32_t>(value) & 0xFFFFFFu);
}

ScsiSeqVerifyCdb::ScsiSeqVerifyCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x13, lun, control);
}

void ScsiSeqVerifyCdb::setImmediateBit(uint8_t state)
{
    setBitState(state, 1, 0x04);
}

void ScsiSeqVerifyCdb::setByteCompareBit(uint8_t state)
{
    setBitState(state, 1, 0x02);
}

// The verification length counts blocks when this bit is set and bytes when it is clear.
void ScsiSeqVerifyCdb::setFixedBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

void ScsiSeqVerifyCdb::setVerificationLength(uint32_t value)
{
    set3ByteDword(2, value);
}

ScsiRecoverBufferedDataCdb::ScsiRecoverBufferedDataCdb(uint8_t lun, uint8_t control)
    : ScsiSeqReadCdb(0x14, lun, control)
{
}

ScsiSeqEraseCdb::ScsiSeqEraseCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x19, lun, control);
}

void ScsiSeqEraseCdb::setImmediateBit(uint8_t state)
{
    // Immediate is bit 1 here and bit 0 in ScsiWriteFilemarksCdb and ScsiLoadUnloadCdb, so the
    // masks cannot be copied between classes.
    setBitState(state, 1, 0x02);
}

void ScsiSeqEraseCdb::setLongBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

ScsiLoadUnloadCdb::ScsiLoadUnloadCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x1B, lun, control);
}

void ScsiLoadUnloadCdb::setImmediateBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

void ScsiLoadUnloadCdb::setEndOfTapeBit(uint8_t state)
{
    setBitState(state, 4, 0x04);
}

void ScsiLoadUnloadCdb::setRetensionBit(uint8_t state)
{
    // ScsiStartStopUnitCdb uses this same bit of opcode 0x1B for load/eject, so the meaning
    // depends on the device type.
    setBitState(state, 4, 0x02);
}

void ScsiLoadUnloadCdb::setLoadBit(uint8_t state)
{
    setBitState(state, 4, 0x01);
}

ScsiPreventAllowRemovalCdb::ScsiPreventAllowRemovalCdb(uint8_t lun, uint8_t control) : ScsiCdb(6)
{
    layOutCdb(*this, 0x1E, lun, control);
}

void ScsiPreventAllowRemovalCdb::setPreventBit(uint8_t state)
{
    setBitState(state, 4, 0x01);
}

ScsiReadPositionCdb::ScsiReadPositionCdb(uint8_t lun, uint8_t control) : ScsiCdb(10)
{
    // A 10-byte block, unlike most tape commands here, with no fields beyond the common layout.
    layOutCdb(*this, 0x34, lun, control);
}

ScsiJvcTapeEjectCdb::ScsiJvcTapeEjectCdb(uint8_t lun) : ScsiCdb(6)
{
    layOutCdb(*this, 0xDF, lun, 0);
}
