// Commands that every device type knows, and the copy and compare commands.
#include "cdb_layout.h"

// The save flag goes into byte 2 and not into byte 1 beside the LUN, so setSaveBit can be called
// again later without touching what layOutCdb wrote.
ScsiChangeDefinitionCdb::ScsiChangeDefinitionCdb(uint8_t lun, uint8_t definitionParameter,
                                                 uint8_t parameterDataLength, uint8_t save, uint8_t control)
    : ScsiCdb(10)
{
    // layOutCdb fills byte 0, the top three bits of byte 1 and the last byte, which is byte 9
    // here. The field writes that follow stay clear of those places.
    layOutCdb(*this, 0x40, lun, control);
    setSaveBit(save);
    // The mask keeps seven bits: a parameter of 0x83 is stored as 0x03, and bit 7 of byte 3 keeps
    // what it held.
    setCdbField(*this, 3, 0x7F, 0, definitionParameter);
    setByte(8, parameterDataLength);
}

void ScsiChangeDefinitionCdb::setSaveBit(uint8_t state)
{
    setBitState(state, 2, 0x01);
}

ScsiCompareCdb::ScsiCompareCdb(uint8_t lun, uint32_t parameterListLength, uint8_t pad, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x39, lun, control);
    setPadBit(pad);
    // The length takes bytes 3 to 5, so 0xFFFFFF is the largest value that fits.
    set3ByteDword(3, parameterListLength);
}

void ScsiCompareCdb::setPadBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

ScsiCopyCdb::ScsiCopyCdb(uint8_t lun, uint32_t parameterListLength, uint8_t pad, uint8_t control)
    : ScsiCdb(6)
{
    layOutCdb(*this, 0x18, lun, control);
    setPadBit(pad);
    // In this 6-byte block the length starts at byte 2, one byte earlier than in ScsiCompareCdb,
    // and ends just before the control byte.
    set3ByteDword(2, parameterListLength);
}

void ScsiCopyCdb::setPadBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

ScsiCopyVerifyCdb::ScsiCopyVerifyCdb(uint8_t lun, uint32_t parameterListLength, uint8_t pad, uint8_t byteCheck,
                                     uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x3A, lun, control);
    setPadBit(pad);
    setByteChkBit(byteCheck);
    set3ByteDword(3, parameterListLength);
}

void ScsiCopyVerifyCdb::setPadBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

void ScsiCopyVerifyCdb::setByteChkBit(uint8_t state)
{
    setBitState(state, 1, 0x02);
}

// The default asks LUN 0 for the standard data, page 0 with EVPD clear, and allows 36 bytes for
// the answer.
ScsiInquiryCdb::ScsiInquiryCdb() : ScsiInquiryCdb(0, 36, 0, 0) {}

ScsiInquiryCdb::ScsiInquiryCdb(uint8_t lun, uint8_t allocationLength, uint8_t pageCode, uint8_t evpd)
    : ScsiCdb(6)
{
    // The control byte is fixed at 0. A caller that needs another value writes it into the last
    // byte afterwards, as ScsiCdromDrive::cdromInquiry does.
    layOutCdb(*this, 0x12, lun, 0);
    setEvpdBit(evpd);
    setByte(2, pageCode);
    setByte(4, allocationLength);
}

void ScsiInquiryCdb::setEvpdBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

ScsiLogSelectCdb::ScsiLogSelectCdb(uint8_t lun, uint16_t parameterListLength, uint8_t pageControl,
                                   uint8_t parameterCodeReset, uint8_t saveParameters, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x4C, lun, control);
    setParameterCodeResetBit(parameterCodeReset);
    setSaveParametersBit(saveParameters);
    // Page control takes the top two bits of byte 2, so 1 becomes 0x40. A value of 5 also gives
    // 0x40, because the mask drops what does not fit.
    setCdbField(*this, 2, 0xC0, 6, pageControl);
    setWordM(7, parameterListLength);
}

void ScsiLogSelectCdb::setParameterCodeResetBit(uint8_t state)
{
    setBitState(state, 1, 0x02);
}

void ScsiLogSelectCdb::setSaveParametersBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

ScsiLogSenseCdb::ScsiLogSenseCdb(uint8_t lun, uint16_t allocationLength, uint16_t parameterPointer,
                                 uint8_t pageControl, uint8_t pageCode, uint8_t parameterPointerControl,
                                 uint8_t saveParameters, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x4D, lun, control);
    setBitState(parameterPointerControl, 1, 0x02);
    setBitState(saveParameters, 1, 0x01);
    // Byte 2 is shared, and each write keeps the bits outside its mask: page control 1 and page
    // code 0x0E give 0x4E in either order.
    setCdbField(*this, 2, 0xC0, 6, pageControl);
    setCdbField(*this, 2, 0x3F, 0, pageCode);
    setWordM(5, parameterPointer);
    setWordM(7, allocationLength);
}

ScsiReadBufferCdb::ScsiReadBufferCdb(uint8_t lun, uint8_t mode, uint8_t bufferId, uint32_t bufferOffset,
                                     uint32_t allocationLength, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x3C, lun, control);
    // LUN and mode share byte 1: LUN 2 adds 0x40 and mode 5 adds 0x05. A plain setByte here would
    // wipe the LUN that layOutCdb placed.
    setCdbField(*this, 1, 0x07, 0, mode);
    setByte(2, bufferId);
    set3ByteDword(3, bufferOffset);
    set3ByteDword(6, allocationLength);
}

ScsiWriteBufferCdb::ScsiWriteBufferCdb(uint8_t lun, uint8_t mode, uint8_t bufferId, uint32_t bufferOffset,
                                       uint32_t parameterListLength, uint8_t control)
    : ScsiCdb(10)
{
    layOutCdb(*this, 0x3B, lun, control);
    setCdbField(*this, 1, 0x07, 0, mode);
    setByte(2, bufferId);
    set3ByteDword(3, bufferOffset);
    set3ByteDword(6, parameterListLength);
}

ScsiReceiveDiagnosticCdb::ScsiReceiveDiagnosticCdb(uint8_t lun, uint16_t allocationLength, uint8_t control)
    : ScsiCdb(6)
{
    layOutCdb(*this, 0x1C, lun, control);
    setWordM(3, allocationLength);
}

ScsiSendDiagnosticCdb::ScsiSendDiagnosticCdb(uint8_t lun, uint16_t parameterListLength, uint8_t pageFormat,
                                             uint8_t selfTest, uint8_t deviceOffline, uint8_t unitOffline,
                                             uint8_t control)
    : ScsiCdb(6)
{
    layOutCdb(*this, 0x1D, lun, control);
    // The four flags together cover 0x17 of byte 1; bit 3 is not written.
    setPageFormatBit(pageFormat);
    setSelfTestBit(selfTest);
    setDeviceOfflineBit(deviceOffline);
    setUnitOfflineBit(unitOffline);
    setWordM(3, parameterListLength);
}

void ScsiSendDiagnosticCdb::setPageFormatBit(uint8_t state)
{
    setBitState(state, 1, 0x10);
}

void ScsiSendDiagnosticCdb::setSelfTestBit(uint8_t state)
{
    setBitState(state, 1, 0x04);
}

void ScsiSendDiagnosticCdb::setDeviceOfflineBit(uint8_t state)
{
    setBitState(state, 1, 0x02);
}

void ScsiSendDiagnosticCdb::setUnitOfflineBit(uint8_t state)
{
    setBitState(state, 1, 0x01);
}

namespace {

// RESERVE and RELEASE share byte 1: 3rdPty in bit 4, the third party's id in bits 1-3, extent in bit 0.
void layOutReservation(ScsiCdb& cdb, uint8_t extent, uint8_t thirdParty, uint8_t thirdPartyDeviceId,
                       uint8_t reservationId)
{
    cdb.setBitState(thirdParty, 1, 0x10);
    // The id is shifted before it is masked, so 5 becomes 0x0A, and with both flags set the low
    // five bits read 0x1B. An id of 8 loses its only set bit and is stored as 0.
    setCdbField(cdb, 1, 0x0E, 1, thirdPartyDeviceId);
    cdb.setBitState(extent, 1, 0x01);
    cdb.setByte(2, reservationId);
}

}  // namespace

// LUN and control come last here, while most commands take the LUN first. The arguments are all
// uint8_t, so the compiler accepts them in a wrong order.
ScsiReleaseCdb::ScsiReleaseCdb(uint8_t extent, uint8_t thirdParty, uint8_t thirdPartyDeviceId,
                               uint8_t reservationId, uint8_t lun, uint8_t control)
    : ScsiCdb(6)
{
    layOutCdb(*this, 0x17, lun, control);
    layOutReservation(*this, extent, thirdParty, thirdPartyDeviceId, reservationId);
}

ScsiReserveCdb::ScsiReserveCdb(uint8_t extent, uint8_t thirdParty, uint8_t thirdPartyDeviceId,
                               uint8_t reservationId, uint16_t extentListLength, uint8_t lun, uint8_t control)
    : ScsiCdb(6)
{
    layOutCdb(*this, 0x16, lun, control);
    layOutReservation(*this, extent, thirdParty, thirdPartyDeviceId, reservationId);
    setWordM(3, extentListLength);
}
