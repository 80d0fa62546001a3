#include "tools/devices/tape_dialogs.h"

#include <cstdio>

#include "scsi.h"
#include "tools/app_strings.h"
#include "tools/devices/field_texts.h"
#include "tools/devices/tape_formats.h"

namespace {

// The mode parameter header and one block descriptor.
constexpr uint32_t kModeSenseLength = 12;

struct BlockDescriptor {
    uint8_t densityCode = 0;
    uint32_t blockLength = 0;
};

// A failed MODE SENSE reads as a zeroed descriptor.
BlockDescriptor senseBlockDescriptor(TapeDrive& drive)
{
    ScsiData data(kModeSenseLength, eConventionalMemory);
    BlockDescriptor descriptor;
    if (drive.tapeModeSense(data, 0, 0, 0) != eScsiSuccess)
        return descriptor;
    descriptor.densityCode = data.getByte(4);
    descriptor.blockLength = static_cast<uint32_t>(data.getByte(9)) << 16 | static_cast<uint32_t>(data.getByte(10)) << 8 |
                             data.getByte(11);
    return descriptor;
}

}  // namespace

TapeDriveInfoDlg::TapeDriveInfoDlg(zWindow* parent, zResId id, TapeDrive* drive)
    : InfoDialog(parent, id),
      drive_(drive),
      driveType_(std::make_unique<AppStaticText>(this, 100)),
      maximumBlock_(std::make_unique<AppStaticText>(this, 101)),
      minimumBlock_(std::make_unique<AppStaticText>(this, 102)),
      currentBlock_(std::make_unique<AppStaticText>(this, 103)),
      variableBlocks_(std::make_unique<AppCheckBox>(this, 104))
{
    centerDialog();
}

TapeDriveInfoDlg::~TapeDriveInfoDlg() = default;

void TapeDriveInfoDlg::initialize()
{
    uint32_t maximum = 0;
    uint16_t minimum = 0;
    drive_->tapeReadBlockLimits(maximum, minimum);
    maximumBlock_->text(byteCountText(maximum).c_str());
    minimumBlock_->text(byteCountText(minimum).c_str());
    variableBlocks_->check(maximum != minimum);
    const BlockDescriptor descriptor = senseBlockDescriptor(*drive_);
    currentBlock_->text(byteCountText(descriptor.blockLength).c_str());
    driveType_->text(appString(tapeDriveTypeTextId(descriptor.densityCode)).c_str());
}

TapeMediaInfoDlg::TapeMediaInfoDlg(zWindow* parent, zResId id, TapeDrive* drive)
    : InfoDialog(parent, id),
      drive_(drive),
      widthMillimetres_(std::make_unique<AppStaticText>(this, 100)),
      widthInches_(std::make_unique<AppStaticText>(this, 101)),
      tracks_(std::make_unique<AppStaticText>(this, 102)),
      bitsPerMillimetre_(std::make_unique<AppStaticText>(this, 103)),
      bitsPerInch_(std::make_unique<AppStaticText>(this, 104)),
      densityCode_(std::make_unique<AppStaticText>(this, 105)),
      writeProtected_(std::make_unique<AppCheckBox>(this, 106))
{
    centerDialog();
}

TapeMediaInfoDlg::~TapeMediaInfoDlg() = default;

void TapeMediaInfoDlg::initialize()
{
    const BlockDescriptor descriptor = senseBlockDescriptor(*drive_);
    char text[8];
    std::snprintf(text, sizeof text, "%d", descriptor.densityCode);
    densityCode_->text(text);
    const TapeFormat& format = tapeFormatOf(descriptor.densityCode);
    widthMillimetres_->text(format.widthMillimetres);
    widthInches_->text(format.widthInches);
    bitsPerMillimetre_->text(format.bitsPerMillimetre);
    bitsPerInch_->text(format.bitsPerInch);
    tracks_->text(format.tracks);
    uint16_t protectedFlag = 0;
    drive_->tapeWriteProtected(protectedFlag);
    writeProtected_->check(protectedFlag != 0);
}
