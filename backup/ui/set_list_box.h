#pragma once
// The backup sets of the catalog folder, two lines each: name, then date and time.
#include <cstdint>
#include <memory>
#include <vector>

#include "backup/ui/item_drawing.h"
#include "uikit/owner_lists.h"

class BackupDevice;
class CatalogDirectory;
class CatalogFile;
class DriveListBox;

// A set found on a disk: the tape date and time that name its identity.
struct FoundDiskSet {
    uint16_t tapeDate = 0;
    uint16_t tapeTime = 0;
};

class SetListBox : public zOwnerListBox {
public:
    SetListBox(zDialogFrame* dialog, int id, CatalogDirectory* catalogs);
    SetListBox(zDialogFrame* dialog, int id, CatalogDirectory* catalogs, BackupDevice* filter,
               const std::vector<FoundDiskSet>* found);
    SetListBox(zWindow* parent, zSizer* sizer, ulong style, int id, CatalogDirectory* catalogs);
    ~SetListBox() override;

    // With a filter device only the sets on its loaded medium (or among the found sets).
    void fill(BackupDevice* filter, bool rescan);
    void refill();
    CatalogFile* getSelectedSet();
    void selectSet(CatalogFile* set);
    // The box then shows the drives' tag state on the selected set's tag box.
    void setDriveListBox(DriveListBox* box) { driveListBox = box; }
    bool hitTagBox();

    int onDrawItem(zEvent* event) override;
    int onMeasureItem(zEvent* event) override;
    int dispatch(zEvent* event) override;

private:
    void init();
    bool passesFilter(CatalogFile* set) const;

    CatalogDirectory* catalogs;
    BackupDevice* filter = nullptr;
    const std::vector<FoundDiskSet>* found = nullptr;
    DriveListBox* driveListBox = nullptr;
    HFONT font;
    std::unique_ptr<ImageStrip> media;
    std::unique_ptr<ImageStrip> tagBoxes;
};
