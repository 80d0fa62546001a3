/*
 * Shows what a CD-ROM drive, its driver and the CD-ROM extensions report, one dialog for each
 * group of values. A constructor hands its item ids to the common base, which binds them; nothing
 * is requested until initialize is called, so the caller must do both. Each initialize sends its
 * requests through drive_, turns the answers into text or check states and stores them by item id.
 * The dialogs keep a plain pointer to the drive, which therefore has to live at least until
 * initialize has returned.
 */
#include "tools/devices/cdrom_info_dialogs.h"

#include "cdioctl.h"
#include "platform/dlls/busgate/cdrom_calls.h"
#include "tools/app_strings.h"
#include "tools/device_texts.h"
#include "tools/devices/command_status_texts.h"
#include "tools/devices/field_texts.h"

namespace {

constexpr uint16_t kNoneText = 11127;
constexpr uint16_t kHighSierraText = 13737;
constexpr uint16_t kIsoText = 13738;
constexpr uint16_t kUnknownFormatText = 13739;
constexpr uint16_t kDriverVersionFormat = 13740;
constexpr uint16_t kTavikCdxVersionFormat = 13741;
constexpr uint16_t kMscdexVersionFormat = 13742;
constexpr uint32_t kNameBufferSize = 256;
constexpr uint32_t kSenseKeyCounters = 16;

// A file name of the disc, or "none" when it is empty or only blanks.
std::string fileNameText(const char* name)
{
    // The first character that is not a blank decides, and then the whole name is returned with
    // its blanks: " A" stays " A", while three blanks become the "none" text.
    for (const char* c = name; *c != '\0'; ++c)
        if (*c != ' ')
            return name;
    return appString(kNoneText);
}

}  // namespace

CdromInfoDialog::CdromInfoDialog(zWindow* parent, zResId id, ScsiCdromDrive* drive, bool centred,
                                 std::initializer_list<int> texts, std::initializer_list<int> boxes)
    : ClosableInfoDialog(parent, id), drive_(drive), fields_(this, texts, boxes)
{
    if (centred)
        centerDialog();
}

CdromMediaInfoDlg::CdromMediaInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, true, {100, 101, 102, 103, 104, 105, 106, 107})
{
}

void CdromMediaInfoDlg::initialize()
{
    uint32_t sectorSize = 0;
    uint32_t volumeSize = 0;
    drive_->ioctlSectorSize(sectorSize);
    drive_->ioctlVolumeSize(volumeSize);
    fields_.setText(100, byteCountText(sectorSize));
    fields_.setText(101, withSeparators(volumeSize));
    // The capacity is worked out in 32 bits, which is enough for a CD: 333,000 sectors of 2048
    // bytes make 681,984,000 bytes.
    fields_.setText(102, byteCountText(volumeSize * sectorSize));
    // The format the extensions read from the disc's volume descriptor.
    uint8_t format = 0;
    // The format value counts only when the call returned 1. Without that check the preset 0 would
    // be shown as High Sierra.
    const bool known = drive_->cdxCdromFormat(format) == 1;
    fields_.setText(103, appString(!known ? kUnknownFormatText : format == 0 ? kHighSierraText : kIsoText));
    // Room for the 13 digits of a disc's catalogue number and the terminating zero. The zeroed
    // array reads as an empty string when nothing is written to it, and that selects the "none"
    // text below.
    char upc[14] = {};
    drive_->ioctlGetUpcCode(upc);
    fields_.setText(104, upc[0] != '\0' ? std::string(upc) : appString(kNoneText));
    char name[kNameBufferSize] = {};
    drive_->getCopyrightFileName(name);
    fields_.setText(105, fileNameText(name));
    name[0] = '\0';
    drive_->getAbstractFileName(name);
    fields_.setText(106, fileNameText(name));
    name[0] = '\0';
    drive_->getBibliographicFileName(name);
    fields_.setText(107, fileNameText(name));
}

CdromDriverInfoDlg::CdromDriverInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, true, {100, 101, 102, 103})
{
}

void CdromDriverInfoDlg::initialize()
{
    fields_.setText(100, withSeparators(_MSCDEXNUMCDROMDRIVES()));
    CdromExtendedStatus status;
    uint8_t major = 0, minor = 0, revision = 0;
    // The record keeps the major version as 30 + version: a driver that did not answer
    // reads as version 0.00, not as the 226 of an empty record.
    if (drive_->ioctlDriverStatus(status) == 1)
        status.getDriverVersion(major, minor, revision);
    fields_.setText(101, appFormat(kDriverVersionFormat, major, minor, revision));
    drive_->getMscdexVersion(major, minor);
    fields_.setText(102, appFormat(kMscdexVersionFormat, major, minor));
    drive_->getTavikCdxVersion(major, minor);
    fields_.setText(103, appFormat(kTavikCdxVersionFormat, major, minor));
}

CdromSupportInfoDlg::CdromSupportInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, true, {}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109})
{
}

void CdromSupportInfoDlg::initialize()
{
    ScsiInquiryData inquiry;
    drive_->cdromInquiry(inquiry, 0, 0, 0);
    uint32_t status = 0;
    uint16_t caps = 0;
    drive_->ioctlDeviceStatus(status);
    drive_->ioctlTavikDriveCapabilities(caps);
    // The shift binds tighter than the mask, so bit n is moved down to bit 0 and then tested: for
    // a word of 0x208, bits 3 and 9 give true.
    const auto bit = [](uint32_t word, unsigned n) { return (word >> n & 1u) != 0; };
    // In SCSI inquiry data the top bit of byte 1 marks a removable medium. The other boxes come
    // from two separate words, the device status and the drive capabilities, so a bit number means
    // nothing without its word.
    fields_.setCheck(100, (inquiry.getByte(1) & 0x80) != 0);
    fields_.setCheck(101, bit(status, 3));
    fields_.setCheck(102, bit(status, 9));
    fields_.setCheck(103, bit(status, 7));
    fields_.setCheck(104, bit(caps, 2));
    fields_.setCheck(105, bit(caps, 1));
    fields_.setCheck(106, bit(status, 2));
    fields_.setCheck(107, bit(status, 5));
    fields_.setCheck(108, bit(status, 12));
    fields_.setCheck(109, bit(caps, 5));
}

CdromKeySummaryDlg::CdromKeySummaryDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, true,
                      {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115})
{
}

void CdromKeySummaryDlg::initialize()
{
    // Sixteen counters of two bytes each, indexed by sense key. Key 0, no sense, has no field: key
    // 1 is read at offset 2 into item 101, and key 15 at offset 30 into item 115.
    ScsiData counters(2 * kSenseKeyCounters, eConventionalMemory);
    drive_->ioctlGetSenseKeyCounters(counters);
    for (uint32_t key = 1; key < kSenseKeyCounters; ++key)
        fields_.setText(static_cast<int>(100 + key), withSeparators(counters.getWordI(2 * key)));
}

CdromErrorInfoDlg::CdromErrorInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, true, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111})
{
}

void CdromErrorInfoDlg::initialize()
{
    CdromExtendedStatus status;
    drive_->ioctlDriverStatus(status);
    struct Box {
        int textItem;
        uint16_t commandStatus;
        uint8_t senseKey;
        uint8_t senseCode;
    };
    // The first box takes the current SCSI status and the second the last error. Their bases, 100
    // and 106, lead to items 103 to 105 and 109 to 111 for the hexadecimal values.
    Box boxes[2] = {{100, 0, 0, 0}, {106, 0, 0, 0}};
    status.getCurrentScsiStatus(boxes[0].commandStatus, boxes[0].senseKey, boxes[0].senseCode);
    status.getLastScsiError(boxes[1].commandStatus, boxes[1].senseKey, boxes[1].senseCode);
    // Each box: status, key and code texts at +3..+5, their explanations at +0 and +1.
    for (const Box& b : boxes) {
        // The command status is 16 bits wide and can need more than two digits: 515 is shown as
        // "203h", and its explanation is string 13650.
        fields_.setText(b.textItem + 3, hexByteText(b.commandStatus));
        fields_.setText(b.textItem + 4, hexByteText(b.senseKey));
        fields_.setText(b.textItem + 5, hexByteText(b.senseCode));
        fields_.setText(b.textItem, appString(commandStatusTextId(b.commandStatus)));
        fields_.setText(b.textItem + 1, appString(senseKeyTextId(b.senseKey)));
    }
}

CdromDriveInfoDlg::CdromDriveInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive)
    : CdromInfoDialog(parent, id, drive, false, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109})
{
}

void CdromDriveInfoDlg::initialize()
{
    fields_.setText(106, numberText(drive_->getAspiHostAdapterNumber()));
    fields_.setText(107, numberText(drive_->getScsiId()));
    fields_.setText(108, numberText(drive_->getScsiLun()));

    ScsiInquiryData inquiry;
    ScsiSenseData sense;
    // The allocation length tells the drive how many bytes it may return, so it is taken from the
    // record that receives them. It is a single byte in the command, hence the cast. The zeros ask
    // for the standard inquiry data and not for a vital product data page.
    drive_->scsiInquiry(ScsiInquiryCdb(drive_->getScsiLun(), static_cast<uint8_t>(inquiry.getLength()), 0, 0), sense,
                        inquiry);
    char text[64];
    fields_.setText(100, inquiry.getProductId(text));
    fields_.setText(101, inquiry.getVendorId(text));
    fields_.setText(102, inquiry.getRevisionLevel(text));
    // The low five bits are the device type, 5 for a CD-ROM drive; the upper three are a qualifier
    // and must be masked off before the lookup.
    fields_.setText(103, getPeripheralTypeText(inquiry.getByte(0) & 0x1F, text, sizeof text));
    // Versions 1 and 2 get a text; other values, such as the 0 of an unfilled record, leave the
    // field empty.
    const uint8_t version = inquiry.getByte(2) & 0x07;
    fields_.setText(109, version == 1 || version == 2 ? getAnsiVersionText(version, text, sizeof text) : "");

    uint32_t volumeSize = 0;
    uint32_t sectorSize = 0;
    drive_->ioctlVolumeSize(volumeSize);
    drive_->ioctlSectorSize(sectorSize);
    fields_.setText(104, byteCountText(volumeSize * sectorSize));
    CdromExtendedStatus status;
    drive_->ioctlDriverStatus(status);
    fields_.setText(105, numberText(status.getTavikDriveType()));
}
