/*
 * Writes and reads the parts of a command block that the command classes have in common, keeping
 * neighbouring bits intact.
 */
#include "cdb_layout.h"

void layOutCdb(ScsiCdb& cdb, uint8_t opcode, uint8_t lun, uint8_t control)
{
    cdb.setByte(0, opcode);
    setCdbField(cdb, 1, 0xE0, 5, lun);
    // An empty block has no last byte, and length minus one would not be a valid index.
    if (cdb.getLength() > 0)
        cdb.setByte(cdb.getLength() - 1, control);
}

uint8_t cdbForm(const ScsiCdb& cdb, uint8_t opcode6, uint8_t opcode10, uint8_t opcode12)
{
    const uint8_t opcode = cdb.getByte(0);
    if (opcode == 0)
        return 0;
    switch (cdb.getLength()) {
    case 6:
        return opcode == opcode6 ? 6 : 0;
    case 10:
        return opcode == opcode10 ? 10 : 0;
    case 12:
        return opcode == opcode12 ? 12 : 0;
    default:
        return 0;
    }
}

uint8_t cdbBit(const ScsiCdb& cdb, uint32_t offset, uint8_t mask)
{
    return (cdb.getByte(offset) & mask) != 0 ? 1 : 0;
}

void setCdbField(ScsiCdb& cdb, uint32_t offset, uint8_t mask, uint8_t shift, uint8_t value)
{
    // Writing 2 with mask 0xE0 and shift 5 over 0x13 gives 0x53.
    const uint8_t kept = cdb.getByte(offset) & static_cast<uint8_t>(~mask);
    cdb.setByte(offset, static_cast<uint8_t>(kept | ((value << shift) & mask)));
}
