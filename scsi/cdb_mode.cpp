// MODE SELECT and MODE SENSE in their 6- and 10-byte forms.
#include "cdb_layout.h"

namespace {

// The length field: byte 4 of the 6-byte form, bytes 7-8 of the 10-byte form.
uint16_t getModeLength(const ScsiCdb& cdb, uint8_t opcode6, uint8_t opcode10)
{
    switch (cdbForm(cdb, opcode6, opcode10, 0)) {
    case 6:
        return cdb.getByte(4);
    case 10:
        return cdb.getWordM(7);
    // A block whose length and opcode disagree reads as 0, which a caller cannot tell from a
    // stored length of 0.
    default:
        return 0;
    }
}

void setModeLength(ScsiCdb& cdb, uint8_t opcode6, uint8_t opcode10, uint16_t value)
{
    switch (cdbForm(cdb, opcode6, opcode10, 0)) {
    case 6:
        // The 6-byte form has one byte for the length, so only the low eight bits survive: 300
        // (0x12C) is stored as 0x2C, which is 44.
        cdb.setByte(4, static_cast<uint8_t>(value));
        break;
    case 10:
        cdb.setWordM(7, value);
        break;
    default:
        break;
    }
}

constexpr uint8_t kModeSelect6 = 0x15;
constexpr uint8_t kModeSelect10 = 0x55;
constexpr uint8_t kModeSense6 = 0x1A;
constexpr uint8_t kModeSense10 = 0x5A;

}  // namespace

ScsiModeSelectCdb::ScsiModeSelectCdb(uint8_t length, uint8_t lun, uint16_t parameterListLength,
                                     uint8_t pageFormat, uint8_t savePages, uint8_t control)
    : ScsiCdb(length)
{
    // Any length other than 6 gets the 10-byte opcode. With a length of 12, cdbForm then finds no
    // matching form and the length field stays unwritten.
    layOutCdb(*this, length == 6 ? kModeSelect6 : kModeSelect10, lun, control);
    setPageFormatBit(pageFormat);
    setSaveParametersBit(savePages);
    // This has to come after layOutCdb, because setModeLength finds the field by the opcode
    // already in byte 0.
    setParameterLength(parameterListLength);
}

void ScsiModeSelectCdb::setPageFormatBit(uint8_t state)
{
    setBitState(state, 1, 0x10);
}

void ScsiModeSelectCdb::setSaveParametersBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

uint16_t ScsiModeSelectCdb::getParameterLength() const
{
    return getModeLength(*this, kModeSelect6, kModeSelect10);
}

void ScsiModeSelectCdb::setParameterLength(uint16_t value)
{
    setModeLength(*this, kModeSelect6, kModeSelect10, value);
}

ScsiModeSenseCdb::ScsiModeSenseCdb(uint8_t length, uint8_t lun, uint16_t allocationLength, uint8_t pageControl,
                                   uint8_t pageCode, uint8_t disableBlockDescriptors, uint8_t control)
    : ScsiCdb(length)
{
    layOutCdb(*this, length == 6 ? kModeSense6 : kModeSense10, lun, control);
    setDbdBit(disableBlockDescriptors);
    setCdbField(*this, 2, 0xC0, 6, pageControl);
    // Page code 0x3F is the largest that fits; higher bits are dropped and do not spill into page
    // control.
    setCdbField(*this, 2, 0x3F, 0, pageCode);
    // As in ScsiModeSelectCdb, the opcode must be in place before the length can be stored.
    setAllocationLength(allocationLength);
}

void ScsiModeSenseCdb::setDbdBit(uint8_t state)
{
    setBitState(state, 1, 0x08);
}

uint16_t ScsiModeSenseCdb::getAllocationLength() const
{
    return getModeLength(*this, kModeSense6, kModeSense10);
}

void ScsiModeSenseCdb::setAllocationLength(uint16_t value)
{
    setModeLength(*this, kModeSense6, kModeSense10, value);
}
