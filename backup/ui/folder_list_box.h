#pragma once
// The directory tree of the current drive with tree lines, tag boxes and folder icons.
#include <cstdint>
#include <memory>

#include "backup/ui/item_drawing.h"
#include "uikit/owner_lists.h"

class DirectoryNode;
class DriveEntry;
class DriveList;

class FolderListBox : public zOwnerListBox {
public:
    FolderListBox(zWindow* parent, zSizer* sizer, ulong style, int id, DriveEntry* drive, DriveList* list);
    ~FolderListBox() override;

    void setDrive(DriveEntry* drive, DriveList* list);
    // The root and its children, scrolled to the top.
    void fill();
    DriveEntry* getDrive() const { return drive; }
    DirectoryNode* getSelectedDirectory();

    void expandOneLevel();
    void expandBranch();
    void expandAll();
    void collapseBranch();
    // A double click: expand one level, or collapse when the children are shown.
    void toggleExpand();
    // Selects (true) or deselects the focused node and everything below it.
    void tagBranch(bool select);
    void tagRoot(bool select);
    bool hitTagBox();
    // Repaints the node's item and those of all its ancestors.
    void repaintPath(DirectoryNode* node);

    int onDrawItem(zEvent* event) override;
    int onMeasureItem(zEvent* event) override;
    int dispatch(zEvent* event) override;

private:
    int indexOf(DirectoryNode* node);
    DirectoryNode* nodeAt(int index);
    void removeDeeper(int index);
    int insertChildren(int index, bool recursive);
    void noteDepth(uint16_t depth);

    DriveEntry* drive;
    DriveList* driveList;
    uint16_t deepest = 0;
    HFONT font;
    std::unique_ptr<ImageStrip> icons;
    std::unique_ptr<ImageStrip> tagBoxes;
};
