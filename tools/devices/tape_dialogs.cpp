/*
 * Fills two dialogs from a tape drive: one with its block limits and type, one with the format of
 * the loaded tape. Both take the density code from a MODE SENSE block descriptor and look up its
 * meaning in the tables of tape_formats. The constructors just attach the controls; the drive is
 * first used in initialize.
 */
#include "tools/devices/tape_dialogs.h"

#include <string>

#include "scsi.h"
#include "tools/app_strings.h"
#include "tools/devices/field_texts.h"
#include "tools/devices/tape_formats.h"

namespace {

// The mode parameter header and one block descriptor.
constexpr uint32_t kModeSenseLength = 12;

// The zero defaults are also the answer to a failed request, and density code 0 leads to the
// unknown entries of both tables.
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
    // The descriptor follows the four byte header, so its density code is byte 4. The block length
    // is its last three bytes, high byte first: 0x00, 0x02, 0x00 gives 512.
    descriptor.densityCode = data.getByte(4);
    descriptor.blockLength = static_cast<uint32_t>(data.getByte(9)) << 16 | static_cast<uint32_t>(data.getByte(10)) << 8 |
                             data.getByte(11);
    return descriptor;
}

}  // namespace

// The first list holds the text items and the second the check box; initialize must use ids from
// the matching list.
TapeDriveInfoDlg::TapeDriveInfoDlg(zWindow* parent, zResId id, TapeDrive* drive)
    : ClosableInfoDialog(parent, id), drive_(drive), fields_(this, {100, 101, 102, 103}, {104})
{
    centerDialog();
}

void TapeDriveInfoDlg::initialize()
{
    // The limits start at zero so that they are defined even if the drive supplies none.
    uint32_t maximum = 0;
    uint16_t minimum = 0;
    drive_->tapeReadBlockLimits(maximum, minimum);
    fields_.setText(101, byteCountText(maximum));
    fields_.setText(102, byteCountText(minimum));
    // Checked when the block length can vary: limits of 1 and 65536 check it, 512 and 512 do not.
    fields_.setCheck(104, maximum != minimum);
    const BlockDescriptor descriptor = senseBlockDescriptor(*drive_);
    fields_.setText(103, byteCountText(descriptor.blockLength));
    fields_.setText(100, appString(tapeDriveTypeTextId(descriptor.densityCode)));
}

TapeMediaInfoDlg::TapeMediaInfoDlg(zWindow* parent, zResId id, TapeDrive* drive)
    : ClosableInfoDialog(parent, id), drive_(drive), fields_(this, {100, 101, 102, 103, 104, 105}, {106})
{
    centerDialog();
}

void TapeMediaInfoDlg::initialize()
{
    const BlockDescriptor descriptor = senseBlockDescriptor(*drive_);
    // Shows the code itself as a number, so a tape whose format is unknown can still be
    // identified.
    fields_.setText(105, std::to_string(descriptor.densityCode));
    const TapeFormat& format = tapeFormatOf(descriptor.densityCode);
    fields_.setText(100, format.widthMillimetres);
    fields_.setText(101, format.widthInches);
    fields_.setText(103, format.bitsPerMillimetre);
    fields_.setText(104, format.bitsPerInch);
    fields_.setText(102, format.tracks);
    uint16_t protectedFlag = 0;
    drive_->tapeWriteProtected(protectedFlag);
    fields_.setCheck(106, protectedFlag != 0);
}
