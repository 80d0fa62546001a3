#pragma once
// The files of the focused directory: tag boxes, icons, names and, by the view options,
// size, date, time and attribute columns, in the view options' order.
#include <cstdint>
#include <memory>
#include <vector>

#include "backup/ui/item_drawing.h"
#include "platform/rwtools/rwcstring.h"
#include "uikit/owner_lists.h"

class DirectoryNode;
class DriveEntry;
class FileNode;

// Arguments of FileListBox::tagSelection.
constexpr int kTagSelect = 0, kTagDeselect = 1, kTagToggle = 2, kTagClear = 3;

class FileListBox : public zOwnerListBox {
public:
    // The style follows the view options: a multi-column list without detail columns,
    // one column with scroll bars with them.
    FileListBox(DriveEntry* drive, DirectoryNode* directory, zWindow* parent, zSizer* sizer, int id);
    ~FileListBox() override;

    void setDirectory(DirectoryNode* directory);
    void setDrive(DriveEntry* drive, DirectoryNode* directory);
    DirectoryNode* getDirectory() const { return directory; }
    DriveEntry* getDrive() const { return drive; }
    FileNode* getFocusedFile();
    // The selected files, but those the criteria's patterns exclude (test result 3).
    void tagSelection(int how);
    bool hitTagBox();
    bool isEmpty() const { return empty; }
    // The status line's text for a file in an operation mode (0 backup, 1 restore, 2 verify).
    static RWCString getStatusText(FileNode* file, int mode);

    int onDrawItem(zEvent* event) override;
    int onMeasureItem(zEvent* event) override;
    int dispatch(zEvent* event) override;

    // The list's window style for the current view options.
    static ulong styleFor();

private:
    FileNode* fileAt(int index) const;
    void keepCursorInside();

    DirectoryNode* directory;
    DriveEntry* drive;
    std::vector<FileNode*> files;
    bool empty = false;
    bool confining = false;
    HFONT font;
    std::unique_ptr<ImageStrip> icons;
    std::unique_ptr<ImageStrip> tagBoxes;
};
