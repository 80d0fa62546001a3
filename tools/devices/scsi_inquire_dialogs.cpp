/*
 * Shows what a SCSI device says of itself in its INQUIRY record. The caller sets the address and
 * then calls initialize, which asks the device, cuts the record into texts and writes them to the
 * dialog's controls. The SCSI-2 dialog builds on this and adds check boxes driven by a table of
 * byte and mask pairs.
 */
#include "tools/devices/scsi_inquire_dialogs.h"

#include <cstdio>

#include "dpmi.h"
#include "tools/app_strings.h"
#include "tools/aspi_requests.h"
#include "tools/device_texts.h"

namespace {

constexpr uint16_t kCaptionFormat = 11017;

// Text fields by item id, and the INQUIRY bytes behind the SCSI-2 check boxes (items 106-115).
enum : int { kPeripheralItem = 101, kVendorItem = 102, kProductItem = 103, kRevisionItem = 104, kAnsiItem = 105 };
// Box i has item id 106 + i and shows entry i of kBoxBits, so the table, kBoxes and the dialog
// template must change together.
constexpr int kFirstBoxItem = 106;

// A box is checked when any bit under the mask is set, which matters for the masks of several
// bits. Byte 7 equal to 0x12 checks synchronous transfer (item 111) and command queuing (item
// 113).
struct BoxBit {
    uint8_t byte;
    uint8_t mask;
};
constexpr BoxBit kBoxBits[] = {
    {1, 0x80},   // removable media
    {7, 0x80},   // relative addressing
    {7, 0x20},   // wide bus 16
    {7, 0x40},   // wide bus 32
    {2, 0x38},   // ECMA-111 version
    {7, 0x10},   // synchronous transfer
    {7, 0x08},   // linked commands
    {7, 0x02},   // command queuing
    {7, 0x01},   // soft reset
    {2, 0xC0},   // ISO version
};

// Copies `count` bytes of the record from `offset` into a terminated text.
void copyField(const ScsiData& data, uint32_t offset, uint32_t count, char* out)
{
    // The output needs room for count + 1 characters. Padding spaces are copied along, as INQUIRY
    // texts are filled up to their fixed length.
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<char>(data.getByte(offset + i));
    out[count] = '\0';
}

}  // namespace

Scsi1InquireDlg::Scsi1InquireDlg(zWindow* parent, zResId id)
    : ClosableInfoDialog(parent, id),
      peripheralType_(std::make_unique<AppStaticText>(this, kPeripheralItem)),
      vendorId_(std::make_unique<AppStaticText>(this, kVendorItem)),
      productId_(std::make_unique<AppStaticText>(this, kProductItem)),
      revisionLevel_(std::make_unique<AppStaticText>(this, kRevisionItem)),
      ansiVersion_(std::make_unique<AppStaticText>(this, kAnsiItem))
{
    centerDialog();
}

Scsi1InquireDlg::~Scsi1InquireDlg() = default;

// Sends nothing itself; initialize reads the address, which is 0, 0, 0 until set.
void Scsi1InquireDlg::setScsiAddress(unsigned char host, unsigned char id, unsigned char lun)
{
    host_ = host;
    id_ = id;
    lun_ = lun;
}

void Scsi1InquireDlg::inquire(ScsiData& data) const
{
    inquireAddress(host_, id_, lun_, data);
}

void Scsi1InquireDlg::initialize()
{
    ScsiData data(eInquiryLength, eConventionalMemory);
    inquire(data);
    // Only the type in the low five bits is wanted here; the qualifier above it is masked off.
    setPeripheralIdText(data.getByte(0) & 0x1F);
    setAnsiVersionText(data.getByte(2) & 0x07);
    // Sized for the longest field, the 16 characters of the product name, and its terminator.
    // Vendor (8 bytes from 8), product (16 from 16) and revision (4 from 32) share it in turn,
    // filling the record to byte 35.
    char field[17];
    copyField(data, 8, 8, field);
    setVendorIdText(field);
    copyField(data, 16, 16, field);
    setProductIdText(field);
    copyField(data, 32, 4, field);
    setRevisionLevelText(field);
    text(appFormat(kCaptionFormat, host_, id_, lun_).c_str());
}

void Scsi1InquireDlg::setPeripheralIdText(uint8_t type)
{
    // The buffer ends with this call, so the text goes to the control before returning.
    char text[64];
    peripheralType_->text(getPeripheralTypeText(type, text, sizeof text));
}

void Scsi1InquireDlg::setAnsiVersionText(uint8_t version)
{
    char text[64];
    ansiVersion_->text(getAnsiVersionText(version, text, sizeof text));
}

void Scsi1InquireDlg::setVendorIdText(char* text) { vendorId_->text(text); }

void Scsi1InquireDlg::setProductIdText(char* text) { productId_->text(text); }

void Scsi1InquireDlg::setRevisionLevelText(char* text) { revisionLevel_->text(text); }

// The base constructor has already attached the five text items, so just the boxes are added.
Scsi2InquireDlg::Scsi2InquireDlg(zWindow* parent, zResId id) : Scsi1InquireDlg(parent, id)
{
    for (int i = 0; i < kBoxes; ++i)
        boxes_[i] = std::make_unique<AppCheckBox>(this, kFirstBoxItem + i);
}

Scsi2InquireDlg::~Scsi2InquireDlg() = default;

void Scsi2InquireDlg::initialize()
{
    // The base fills texts and caption but keeps no record, so the device is asked a second time
    // for the capability bits.
    Scsi1InquireDlg::initialize();
    ScsiData data(eInquiryLength, eConventionalMemory);
    inquire(data);
    for (int i = 0; i < kBoxes; ++i)
        boxes_[i]->check((data.getByte(kBoxBits[i].byte) & kBoxBits[i].mask) != 0);
}
