#pragma once
// What every command class shares: the common layout and the form test of the commands
// that come in 6-, 10- and 12-byte forms.
#include "scsicdb.h"

// Opcode in byte 0, LUN in bits 5-7 of byte 1, control byte in the last byte.
void layOutCdb(ScsiCdb& cdb, uint8_t opcode, uint8_t lun, uint8_t control);

// 6, 10 or 12 when the block's length and opcode agree on that form, else 0. An opcode of 0
// stands for a form the command does not have.
uint8_t cdbForm(const ScsiCdb& cdb, uint8_t opcode6, uint8_t opcode10, uint8_t opcode12);

// 1 when any bit of the mask is set in the byte, else 0.
uint8_t cdbBit(const ScsiCdb& cdb, uint32_t offset, uint8_t mask);

// A field of `mask` bits starting at bit `shift`, written without touching the byte's other bits.
void setCdbField(ScsiCdb& cdb, uint32_t offset, uint8_t mask, uint8_t shift, uint8_t value);
