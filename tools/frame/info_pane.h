#pragma once
// The information pane of the main frame: the current device's name, vendor, product, type
// and SCSI address with its icon, and the mode, log file, date and time.
#include <memory>

#include "platform/zapp/zapp.h"

class ScsiInfoPane : public zPane {
public:
    ScsiInfoPane(zWindow* parent, zSizer* sizer);
    ~ScsiInfoPane() override;
    int draw(zDrawEvt* event) override;
    // A sunken edge of one pixel around the rectangle.
    void drawBevel(zDisplay* display, zRect rect);

private:
    std::unique_ptr<zFont> normalFont_;
    std::unique_ptr<zFont> headingFont_;
    uint16_t labelWidth_ = 0;
};
