// Direct-access READ, WRITE and SEEK: the 6-byte forms with a 21-bit block address and an
// 8-bit transfer length, the 10- and 12-byte forms with 32-bit addresses and the flag bits.
#include "cdb_layout.h"

namespace {

constexpr uint8_t kRead6 = 0x08, kRead10 = 0x28, kRead12 = 0xA8;
constexpr uint8_t kWrite6 = 0x0A, kWrite10 = 0x2A, kWrite12 = 0xAA;
constexpr uint8_t kWriteVerify10 = 0x2E, kWriteVerify12 = 0xAE;
constexpr uint8_t kSeek6 = 0x0B, kSeek10 = 0x2B;

constexpr uint8_t kDisablePageOut = 0x10;
constexpr uint8_t kForceUnitAccess = 0x08;
constexpr uint8_t kEraseBypass = 0x04;
constexpr uint8_t kRelativeAddressing = 0x01;

// Chooses the opcode by command length; a length other than 6, 10 or 12 gives 0.
uint8_t opcodeFor(uint8_t length, uint8_t opcode6, uint8_t opcode10, uint8_t opcode12)
{
    switch (length) {
    case 6:
        return opcode6;
    case 10:
        return opcode10;
    case 12:
        return opcode12;
    default:
        return 0;
    }
}

// The form is worked out from the command itself on every access and is not stored, so changing
// the opcode also changes how the fields are read.
uint8_t readForm(const ScsiCdb& cdb)
{
    return cdbForm(cdb, kRead6, kRead10, kRead12);
}

uint8_t writeForm(const ScsiCdb& cdb)
{
    const uint8_t form = cdbForm(cdb, kWrite6, kWrite10, kWrite12);
    // Write-and-verify commands share the field layout of plain writes, but have no 6-byte opcode,
    // hence the 0.
    return form != 0 ? form : cdbForm(cdb, 0, kWriteVerify10, kWriteVerify12);
}

uint32_t getBlockAddressOf(const ScsiCdb& cdb, uint8_t form)
{
    switch (form) {
    case 6:
        // The upper three bits of byte 1 are not part of the address. Bytes 0x61, 0x23, 0x45 give
        // 0x012345.
        return (static_cast<uint32_t>(cdb.getByte(1) & 0x1F) << 16) | cdb.getWordM(2);
    case 10:
    case 12:
        return cdb.getDwordM(2);
    default:
        return 0;
    }
}

void setBlockAddressOf(ScsiCdb& cdb, uint8_t form, uint32_t value)
{
    switch (form) {
    case 6:
        // Only five bits of byte 1 belong to the address, so a 6-byte command reaches block
        // 0x1FFFFF at most.
        setCdbField(cdb, 1, 0x1F, 0, static_cast<uint8_t>(value >> 16));
        cdb.setWordM(2, static_cast<uint16_t>(value));
        break;
    case 10:
    case 12:
        cdb.setDwordM(2, value);
        break;
    default:
        break;
    }
}

uint32_t getTransferLengthOf(const ScsiCdb& cdb, uint8_t form)
{
    switch (form) {
    case 6:
        // The raw byte is returned: 0, which SCSI defines as 256 blocks for 6-byte reads and
        // writes, comes back as 0.
        return cdb.getByte(4);
    case 10:
        return cdb.getWordM(7);
    case 12:
        return cdb.getDwordM(6);
    default:
        return 0;
    }
}

void setTransferLengthOf(ScsiCdb& cdb, uint8_t form, uint32_t value)
{
    switch (form) {
    case 6:
        // The value is cut to the field: 300 blocks would be stored as 44 here, and 65536 as 0 in
        // the 10-byte form.
        cdb.setByte(4, static_cast<uint8_t>(value));
        break;
    case 10:
        cdb.setWordM(7, static_cast<uint16_t>(value));
        break;
    case 12:
        // The 12-byte form keeps its length in bytes 6 to 9, so the full 32 bits fit.
        cdb.setDwordM(6, value);
        break;
    default:
        break;
    }
}

// The flag bits exist in the 10- and 12-byte forms only.
uint8_t getFlagOf(const ScsiCdb& cdb, uint8_t form, uint8_t mask)
{
    return form == 10 || form == 12 ? cdbBit(cdb, 1, mask) : 0;
}

void setFlagOf(ScsiCdb& cdb, uint8_t form, uint8_t mask, uint8_t state)
{
    // In a 6-byte command these bits are part of the block address: mask 0x08 in byte 1 is address
    // bit 19. Writing a flag there would move the request to another block, so the call is
    // ignored.
    if (form == 10 || form == 12)
        cdb.setBitState(state, 1, mask);
}

}  // namespace

// The length parameter has 16 bits even for the 12-byte form; 70000 blocks have to be set through
// setTransferLength() afterwards.
ScsiReadCdb::ScsiReadCdb(uint8_t length, uint32_t blockAddress, uint16_t transferLength, uint8_t disablePageOut,
                         uint8_t forceUnitAccess, uint8_t relativeAddressing, uint8_t lun, uint8_t control)
    : ScsiCdb(length)
{
    // The opcode goes in first because every setter below looks up the form from it.
    setByte(0, opcodeFor(length, kRead6, kRead10, kRead12));
    setDisablePageOutBit(disablePageOut);
    setForceUnitAccessBit(forceUnitAccess);
    setRelativeAddressingBit(relativeAddressing);
    setBlockAddress(blockAddress);
    setTransferLength(transferLength);
    // Passing back the opcode from byte 0 keeps the command chosen above.
    layOutCdb(*this, getByte(0), lun, control);
}

uint32_t ScsiReadCdb::getBlockAddress() const
{
    return getBlockAddressOf(*this, readForm(*this));
}

void ScsiReadCdb::setBlockAddress(uint32_t value)
{
    setBlockAddressOf(*this, readForm(*this), value);
}

uint32_t ScsiReadCdb::getTransferLength() const
{
    return getTransferLengthOf(*this, readForm(*this));
}

void ScsiReadCdb::setTransferLength(uint32_t value)
{
    setTransferLengthOf(*this, readForm(*this), value);
}

// The result is 0 for a 6-byte read, which has no such flag; the other flag getters behave alike.
uint8_t ScsiReadCdb::getDisablePageOutBit() const
{
    return getFlagOf(*this, readForm(*this), kDisablePageOut);
}

void ScsiReadCdb::setDisablePageOutBit(uint8_t state)
{
    setFlagOf(*this, readForm(*this), kDisablePageOut, state);
}

uint8_t ScsiReadCdb::getForceUnitAccessBit() const
{
    return getFlagOf(*this, readForm(*this), kForceUnitAccess);
}

void ScsiReadCdb::setForceUnitAccessBit(uint8_t state)
{
    setFlagOf(*this, readForm(*this), kForceUnitAccess, state);
}

uint8_t ScsiReadCdb::getRelativeAddressingBit() const
{
    return getFlagOf(*this, readForm(*this), kRelativeAddressing);
}

void ScsiReadCdb::setRelativeAddressingBit(uint8_t state)
{
    setFlagOf(*this, readForm(*this), kRelativeAddressing, state);
}

ScsiWriteCdb::ScsiWriteCdb(uint8_t length, uint32_t blockAddress, uint16_t transferLength, uint8_t disablePageOut,
                           uint8_t forceUnitAccess, uint8_t relativeAddressing, uint8_t eraseBypass, uint8_t lun,
                           uint8_t control)
    : ScsiCdb(length)
{
    // Only plain write opcodes are chosen here. The accessors also accept the two write-and-verify
    // opcodes if byte 0 is changed later.
    setByte(0, opcodeFor(length, kWrite6, kWrite10, kWrite12));
    setDisablePageOutBit(disablePageOut);
    setForceUnitAccessBit(forceUnitAccess);
    setRelativeAddressingBit(relativeAddressing);
    // Ignored for a 6-byte write, like the three flags before it, so the address set next is not
    // disturbed.
    setEraseBypassBit(eraseBypass);
    setBlockAddress(blockAddress);
    setTransferLength(transferLength);
    layOutCdb(*this, getByte(0), lun, control);
}

uint32_t ScsiWriteCdb::getBlockAddress() const
{
    return getBlockAddressOf(*this, writeForm(*this));
}

void ScsiWriteCdb::setBlockAddress(uint32_t value)
{
    setBlockAddressOf(*this, writeForm(*this), value);
}

uint32_t ScsiWriteCdb::getTransferLength() const
{
    return getTransferLengthOf(*this, writeForm(*this));
}

// How much of the value survives depends on the form: 8 bits with 6 bytes, 16 with 10, 32 with 12.
void ScsiWriteCdb::setTransferLength(uint32_t value)
{
    setTransferLengthOf(*this, writeForm(*this), value);
}

uint8_t ScsiWriteCdb::getDisablePageOutBit() const
{
    return getFlagOf(*this, writeForm(*this), kDisablePageOut);
}

void ScsiWriteCdb::setDisablePageOutBit(uint8_t state)
{
    setFlagOf(*this, writeForm(*this), kDisablePageOut, state);
}

uint8_t ScsiWriteCdb::getForceUnitAccessBit() const
{
    return getFlagOf(*this, writeForm(*this), kForceUnitAccess);
}

void ScsiWriteCdb::setForceUnitAccessBit(uint8_t state)
{
    setFlagOf(*this, writeForm(*this), kForceUnitAccess, state);
}

uint8_t ScsiWriteCdb::getRelativeAddressingBit() const
{
    return getFlagOf(*this, writeForm(*this), kRelativeAddressing);
}

void ScsiWriteCdb::setRelativeAddressingBit(uint8_t state)
{
    setFlagOf(*this, writeForm(*this), kRelativeAddressing, state);
}

uint8_t ScsiWriteCdb::getEraseBypassBit() const
{
    return getFlagOf(*this, writeForm(*this), kEraseBypass);
}

// Bit 0x04 of byte 1 is offered for writes only; ScsiReadCdb has no counterpart.
void ScsiWriteCdb::setEraseBypassBit(uint8_t state)
{
    setFlagOf(*this, writeForm(*this), kEraseBypass, state);
}

ScsiSeekCdb::ScsiSeekCdb(uint8_t length, uint32_t blockAddress, uint8_t lun, uint8_t control) : ScsiCdb(length)
{
    // Only lengths 6 and 10 have a seek opcode here. It has to be in place before
    // setBlockAddress(), which derives the form from it.
    setByte(0, opcodeFor(length, kSeek6, kSeek10, 0));
    setBlockAddress(blockAddress);
    layOutCdb(*this, getByte(0), lun, control);
}

uint32_t ScsiSeekCdb::getBlockAddress() const
{
    return getBlockAddressOf(*this, cdbForm(*this, kSeek6, kSeek10, 0));
}

void ScsiSeekCdb::setBlockAddress(uint32_t value)
{
    // A 6-byte seek keeps 21 address bits and a 10-byte one all 32, so distant blocks need the
    // longer form.
    setBlockAddressOf(*this, cdbForm(*this, kSeek6, kSeek10, 0), value);
}
