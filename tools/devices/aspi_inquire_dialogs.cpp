/*
 * Fills three dialogs, each derived from the one before, with the answer to an ASPI host adapter
 * inquiry. The caller constructs a dialog, sets the adapter number and then calls initialize; a
 * derived initialize runs its base's first and then sends an inquiry of its own for the further
 * items. The constructors bind those items in the shared fields_, and a value set for an unbound
 * item is dropped. Each step of the spin button selects another SCSI id and asks the manager again
 * for its options.
 */
#include "tools/devices/aspi_inquire_dialogs.h"

#include <cstdio>
#include <iterator>

#include "aspisrb.h"
#include "tools/app_strings.h"
#include "tools/aspi_requests.h"

namespace {

enum : int {
    kNumberItem = 101,
    kManagerItem = 102,
    kScsiIdItem = 103,
    kAdapterNameItem = 104,
    kBiosLabelItem = 105,
    kSegmentItem = 106,
    kSpinItem = 107,
    kSpinLabelItem = 108,
    kSlowItem = 109,
    kDisconnectItem = 110,
    kAutoSenseItem = 111,
    kDmaChannelItem = 112,
    kDmaSpeedItem = 113,
    kIrqItem = 114,
    kPortItem = 115,
    kFirstSwitchItem = 116,
};

constexpr uint16_t kSpinPeriod = 150;
constexpr uint16_t kSpinLabelFormat = 11135;
constexpr uint16_t kBiosLabelText = 13509;
constexpr uint16_t kNoBiosText = 13510;
constexpr int16_t kHighestId = 7;
constexpr int kSwitches = 5;   // floppy, disconnect, lun scan, parity, synchronous negotiation

// Indexed by byte 42 of the inquiry, so the order must stay as it is although it does not rise:
// code 3 gives 10.0 MB/s and code 4 gives 5.7 MB/s. Codes from 5 up leave the field empty.
const char* const kDmaSpeeds[] = {"5.0 MB/s", "6.7 MB/s", "8.0 MB/s", "10.0 MB/s", "5.7 MB/s"};

}  // namespace

AspiInquireDlg::AspiInquireDlg(zWindow* parent, zResId id)
    : ClosableInfoDialog(parent, id), fields_(this, {kNumberItem, kManagerItem, kScsiIdItem, kAdapterNameItem})
{
    centerDialog();
}

void AspiInquireDlg::initialize()
{
    // adapter_ is 0 until setHostAdapterNumber is called, so without that call the dialog
    // describes adapter 0.
    AspiHostInquirySrb srb(adapter_);
    sendAspiRequest(srb);
    char text[32];
    std::snprintf(text, sizeof text, "%d", adapter_);
    fields_.setText(kNumberItem, text);
    std::snprintf(text, sizeof text, "%d", srb.getByte(9));
    fields_.setText(kScsiIdItem, text);
    fields_.setText(kAdapterNameItem, srb.getHostAdapterName(text));
    fields_.setText(kManagerItem, srb.getAspiManagerName(text));
}

RV3300InquireDlg::RV3300InquireDlg(zWindow* parent, zResId id)
    : AspiInquireDlg(parent, id), spin_(std::make_unique<zDorvexSpinButton>(this, kSpinItem, kSpinPeriod))
{
    for (int item : {kSegmentItem, kSpinLabelItem})
        fields_.addText(this, item);
    for (int item : {kSlowItem, kDisconnectItem, kAutoSenseItem})
        fields_.addCheck(this, item);
    spin_->setCycleNotify(this, &RV3300InquireDlg::changeOptions);
    // A null event moves nothing; it writes the label for id 0 and sets the boxes, which must be
    // bound by now.
    changeOptions(nullptr);
}

void RV3300InquireDlg::initialize()
{
    AspiInquireDlg::initialize();
    AspiHostInquirySrb srb(adapter_);
    sendAspiRequest(srb);
    if (srb.isTavikHost()) {
        char text[16];
        std::snprintf(text, sizeof text, "%Xh", srb.getWordI(42));
        setHostSegment(text);
    }
    // The construction showed the options before the adapter was known.
    checkOptions();
}

void RV3300InquireDlg::setHostSegment(char* text)
{
    fields_.setText(kSegmentItem, text);
}

int RV3300InquireDlg::changeOptions(zEvent* event)
{
    // The cycle's high word names the arrow: 0 the increase arrow, 1 the decrease arrow.
    if (event)
        scsiId_ = static_cast<int16_t>(scsiId_ + (event->hiParam2() == 0 ? 1 : -1));
    // One step past an end wraps: an increase from 7 gives 8 and then 0, a decrease from 0 gives
    // -1 and then 7. This needs the signed type, and it keeps the id passed to getOption within 0
    // to 7.
    if (scsiId_ < 0) scsiId_ = kHighestId;
    if (scsiId_ > kHighestId) scsiId_ = 0;
    fields_.setText(kSpinLabelItem, appFormat(kSpinLabelFormat, scsiId_));
    checkOptions();
    return 1;
}

void RV3300InquireDlg::checkOptions()
{
    AspiHostInquirySrb srb(adapter_);
    sendAspiRequest(srb);
    const uint8_t options = srb.getOption(static_cast<uint32_t>(scsiId_));
    fields_.setCheck(kSlowItem, (options & 0x01) != 0);
    fields_.setCheck(kDisconnectItem, (options & 0x04) != 0);
    fields_.setCheck(kAutoSenseItem, (options & 0x08) != 0);
}

TavikAspiInquireDlg::TavikAspiInquireDlg(zWindow* parent, zResId id) : RV3300InquireDlg(parent, id)
{
    for (int item : {kBiosLabelItem, kDmaChannelItem, kDmaSpeedItem, kIrqItem, kPortItem})
        fields_.addText(this, item);
    for (int i = 0; i < kSwitches; ++i)
        fields_.addCheck(this, kFirstSwitchItem + i);
}

void TavikAspiInquireDlg::initialize()
{
    RV3300InquireDlg::initialize();
    AspiHostInquirySrb srb(adapter_);
    sendAspiRequest(srb);
    char text[32];
    fields_.setText(kBiosLabelItem, appString(kBiosLabelText));
    const uint32_t bios = srb.getBiosBaseAddress();
    if (bios != 0)
        std::snprintf(text, sizeof text, "%lXh", static_cast<unsigned long>(bios));
    else
        std::snprintf(text, sizeof text, "%s", appString(kNoBiosText).c_str());
    // Overwrites the segment that the base's initialize may have put in the same item, so it has
    // to come after that call.
    setHostSegment(text);

    // One byte holds two settings, the DMA channel in the low four bits and the IRQ in the high
    // four: 0xB5 is channel 5 and IRQ 11.
    const uint8_t dma = srb.getByte(47);
    std::snprintf(text, sizeof text, "%d", dma & 0x0F);
    fields_.setText(kDmaChannelItem, text);
    const uint8_t speed = srb.getByte(42);
    fields_.setText(kDmaSpeedItem, speed < std::size(kDmaSpeeds) ? kDmaSpeeds[speed] : "");
    std::snprintf(text, sizeof text, "%dh", (dma >> 4) & 0x0F);
    fields_.setText(kIrqItem, text);
    std::snprintf(text, sizeof text, "%dh", srb.getPortAddress());
    fields_.setText(kPortItem, text);

    const uint8_t flags = srb.getByte(49);
    const uint8_t board = srb.getByte(46) & 0x0F;
    // Boards 4 and 5 show disconnect as off whatever the bit says: 0x80 in byte 48 with 0x24 in
    // byte 46 gives board 4 and no tick.
    const bool disconnect = (srb.getByte(48) & 0x80) != 0 && board != 4 && board != 5;
    // The order is that of items 116 to 120 and not of the bits: flags of 0xA0 tick the first and
    // the last box.
    const bool states[] = {(flags & 0x80) != 0, disconnect, (flags & 0x40) != 0, (flags & 0x10) != 0,
                           (flags & 0x20) != 0};
    for (int i = 0; i < kSwitches; ++i)
        fields_.setCheck(kFirstSwitchItem + i, states[i]);
}
