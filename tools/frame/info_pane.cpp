/*
 * Paints the whole information pane on each draw: background, emblem, double bevel, the current
 * device's values and address, a block with mode, log file, date and time, and the boxed device
 * icon. Labels come from appString, and values are read afresh from currentDevice, gAppPreferences
 * and logFile, so the pane has to be invalidated when one of these changes. Positions are worked
 * out from text heights and widths, so a font must be selected before the measuring that depends
 * on it.
 */
#include "tools/frame/info_pane.h"

#include <string>

#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/date_time_texts.h"
#include "tools/device_texts.h"

namespace {

constexpr int kPaneBitmap = 13222;
constexpr int kGap = 5;

const COLORREF kBackground = RGB(192, 192, 192);

struct PaneLine {
    std::string label;
    std::string value;
};

// Measures in whatever font the display holds at the moment, so the caller selects the font it
// will draw with first.
int textWidth(zDisplay* d, const std::string& text) { return d->getTextExtent(text.c_str()).cx; }

}  // namespace

ScsiInfoPane::ScsiInfoPane(zWindow* parent, zSizer* sizer)
    : zPane(parent, sizer, WS_VISIBLE),
      normalFont_(std::make_unique<zFont>("MS Sans Serif", 7, 16, FW_NORMAL)),
      headingFont_(std::make_unique<zFont>("MS Sans Serif", 7, 16, 800, true))
{
}

ScsiInfoPane::~ScsiInfoPane() = default;

// Grey on the top and left and white on the bottom and right give the sunken look. GDI lines leave
// out their end point, so the grey stroke runs to bottom + 1 to cover the lower left corner. The
// white stroke starts on the upper right corner and repaints that pixel.
void ScsiInfoPane::drawBevel(zDisplay* d, zRect r)
{
    zPen grey(zColor(128, 128, 128));
    zPen white(zColor(255, 255, 255));
    d->pen(&grey);
    d->moveTo(r.right(), r.top());
    d->lineTo(r.left(), r.top());
    d->lineTo(r.left(), r.bottom() + 1);
    d->pen(&white);
    d->moveTo(r.right(), r.top());
    d->lineTo(r.right(), r.bottom());
    d->lineTo(r.left(), r.bottom());
    // Clears the pen while both local pens still exist, so the display is not left pointing at a
    // destroyed object.
    d->pen(nullptr);
}

int ScsiInfoPane::draw(zDrawEvt*)
{
    zDisplay* d = canvas();
    d->lock();
    const zRect c = clientRect();
    zBrush background{zColor(kBackground)};
    d->fill(c, &background);
    zBitmap emblem(kPaneBitmap);
    d->bitmap(&emblem, c.right() - 20 - emblem.width(), c.bottom() - 20 - emblem.height());
    drawBevel(d, zRect(c.left() + 10, c.top() + 10, c.right() - 10, c.bottom() - 10));
    drawBevel(d, zRect(c.left() + 12, c.top() + 12, c.right() - 12, c.bottom() - 12));
    d->backMode(TRANSPARENT);
    d->backColor(zColor(kBackground));

    d->font(normalFont_.get());
    const int th = d->getTextMetrics().tmHeight;
    // Labels on the left are right-aligned at x0 + labelWidth_, so label 13801 begins 15 pixels
    // right of x0, and a wider label would reach further left.
    labelWidth_ = static_cast<uint16_t>(textWidth(d, appString(13801)) + 15);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    const int x0 = iconWidth + 75;
    const std::string hostLabel = appString(11147);
    const int rightColumn = c.right() - 20 - textWidth(d, hostLabel) - 75 - 10;

    d->font(headingFont_.get());
    d->text(30, 30, appString(11144).c_str());
    // The address heading ends at the right column.
    const std::string addressHeading = appString(13811);
    d->text(rightColumn - textWidth(d, addressHeading), 30, addressHeading.c_str());
    d->font(normalFont_.get());

    AppDevice* device = currentDevice;
    char text[eAppTextSize];
    const bool host = device != nullptr && device->getIconId() == eIconHostAdapter;
    // The getters share the one text buffer. This works because the initializers run in order and
    // each result is stored in a std::string before the next getter overwrites the buffer. Without
    // a device the labels still appear, with empty values.
    const PaneLine left[] = {
        {appString(11146), device ? device->getScsiDeviceName(text) : ""},
        {appString(host ? 13802 : 11157), device ? device->getScsiVendorId(text) : ""},
        {appString(13801), device ? device->getScsiProductId(text) : ""},
        {appString(13810), device ? getPeripheralTypeText(device->getScsiDeviceType(), text, sizeof text) : ""},
    };
    const PaneLine right[] = {
        {hostLabel, device ? std::to_string(device->getAspiHostAdapterNumber()) : ""},
        {appString(11148), device ? std::to_string(device->getScsiId()) : ""},
        {appString(11149), device ? std::to_string(device->getScsiLun()) : ""},
    };
    // With a text height of 16 the device rows stand at 56, 77, 98 and 119. The loop leaves y at
    // 140, lastDeviceLine steps back to 119, the next heading lands at 167 and its first row at
    // 193.
    const int firstLine = 40 + th;
    int y = firstLine;
    for (size_t i = 0; i < std::size(left); ++i, y += th + kGap) {
        d->text(x0 + labelWidth_ - textWidth(d, left[i].label), y, (left[i].label + left[i].value).c_str());
        if (i < std::size(right))
            d->text(c.right() - 20 - textWidth(d, right[i].label) - 75 - 20, y,
                    (right[i].label + right[i].value).c_str());
    }
    const int lastDeviceLine = y - (th + kGap);

    const int headingY = lastDeviceLine + 3 * th;
    d->font(headingFont_.get());
    d->text(30, headingY, appString(11150).c_str());
    d->font(normalFont_.get());
    const PaneLine other[] = {
        {appString(11154), appString(gAppPreferences.getMode() == 0 ? 11155 : 11156)},
        {appString(11153), logFile.isValid() ? logFile.fullName() : appString(11127)},
        {appString(11151), todayLongDateText()},
        {appString(11152), currentTimeText()},
    };
    // Places the log file label at x 45; the other three labels end at the same column as it does.
    const int otherLabelEnd = textWidth(d, appString(11153)) + 15 + 30;
    y = headingY + 10 + th;
    for (const PaneLine& l : other) {
        d->text(otherLabelEnd - textWidth(d, l.label), y, (l.label + l.value).c_str());
        y += th + kGap;
    }

    const int boxTop = firstLine + 5;
    const zRect box(30, boxTop, 30 + iconWidth + 40, boxTop + iconHeight + 40);
    drawBevel(d, box);
    drawBevel(d, zRect(box.left() + 2, box.top() + 2, box.right() - 2, box.bottom() - 2));
    if (device != nullptr) {
        zIcon icon(device->getIconId());
        d->icon(&icon, box.left() + 20, box.top() + 20);
    }
    d->font(nullptr);
    d->unlock();
    return 1;
}
