#pragma once
// The drives of the source list with their tag boxes, icons and labels (options panel).
#include <cstdint>
#include <memory>

#include "backup/ui/item_drawing.h"
#include "uikit/owner_lists.h"

class DriveEntry;
class DriveList;

class DriveListBox : public zOwnerListBox {
public:
    DriveListBox(zDialogFrame* dialog, int id, bool onlyTagged, DriveList* list);
    DriveListBox(zWindow* parent, zSizer* sizer, ulong style, int id, bool onlyTagged, DriveList* list);
    ~DriveListBox() override;

    // Lists the drives and selects the current one; repaints at once or later.
    void fill(bool repaintNow);
    void setDriveList(DriveList* list);
    DriveList* getDriveList() const { return driveList; }
    DriveEntry* getSelectedDrive();
    // Whether the mouse is over the selected item's tag box.
    bool hitTagBox();
    // 0 no drive, 1 every drive, 2 some drives selected (1 for an empty list).
    uint16_t getAllDrivesTagState();
    // 1 selects, 0 deselects everything under every loaded root.
    void setAllDrivesTagState(uint16_t state);

    // The tag state a drive shows: its root's test when loaded (stored back), else 1
    // when its tag state is not 0.
    static uint16_t driveTagState(DriveEntry* drive);
    // The drive's text: its label lower-cased, or a network drive's connection name.
    static std::string driveText(DriveEntry* drive);

    int onDrawItem(zEvent* event) override;
    int onMeasureItem(zEvent* event) override;
    int dispatch(zEvent* event) override;

private:
    void init();

    DriveList* driveList;
    bool onlyTagged;
    std::unique_ptr<ImageStrip> icons;
    std::unique_ptr<ImageStrip> tagBoxes;
};
