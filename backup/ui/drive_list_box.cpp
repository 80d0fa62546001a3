/*
 * Shows the drives of a drive list as rows with a tag box, an icon and a text, and turns the space
 * bar and mouse presses into tagging. Each item's data is a handle to its drive entry, which
 * entryOf() turns back into a pointer, so the rows must be refilled when the entries change. Tag
 * states go through driveTagState(), which asks a loaded directory tree and updates the state
 * stored in the entry. Several methods walk the drive list with its shared iterator, so they must
 * not be called from inside another such walk.
 */
#include "backup/ui/drive_list_box.h"

#include <cctype>

#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/ui/pane_host.h"
#include "platform/dos/far_pointers.h"

namespace {

constexpr int kIconX = 18;
constexpr int kTextX = 36;

// The results are positions in the drive image strip and do not follow the order of the kinds; an
// unknown kind gets image 6.
int iconOfKind(uint16_t kind)
{
    switch (kind) {
    case kDriveOther: return 5;
    case kDriveRemovable: return 0;
    case kDriveFixed: return 1;
    case kDriveNetwork: return 3;
    case kDriveRamDisk: return 4;
    case kDriveCdrom: return 2;
    case 7:
    case 8: return 7;
    default: return 6;
    }
}

std::string lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

DriveEntry* entryOf(DWORD value)
{
    return static_cast<DriveEntry*>(dos::farPointers().object(value));
}

// Uses the cursor's position at the time of the call, turned into list coordinates. The box is 16
// pixels wide, and its right and bottom edges are outside.
bool cursorInTagBox(HWND list, const RECT& item, int boxLeft)
{
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(list, &p);
    return p.y >= item.top && p.y < item.bottom && p.x >= boxLeft && p.x < boxLeft + 16;
}

}  // namespace

DriveListBox::DriveListBox(zDialogFrame* dialog, int id, bool onlyTagged_, DriveList* list)
    : zOwnerListBox(0, dialog, id), driveList(list), onlyTagged(onlyTagged_)
{
    init();
}

DriveListBox::DriveListBox(zWindow* parent, zSizer* sizer, ulong style, int id, bool onlyTagged_, DriveList* list)
    : zOwnerListBox(0, parent, sizer, style, "", id), driveList(list), onlyTagged(onlyTagged_)
{
    init();
}

DriveListBox::~DriveListBox() = default;

void DriveListBox::init()
{
    icons = std::make_unique<ImageStrip>("BMP_NEW_DRIVES", true);
    tagBoxes = std::make_unique<ImageStrip>("BMP_CHECKBOXES", true);
    // The row height is taken from the font the control has now; a font set later needs the height
    // set again.
    send(LB_SETITEMHEIGHT, 0, fontTextHeight(static_cast<HFONT>(send(WM_GETFONT))));
}

void DriveListBox::fill(bool repaintNow)
{
    send(WM_SETREDRAW, FALSE);
    clear();
    if (driveList) {
        DriveEntry* current = driveList->getCurrentDrive();
        // The walk below moves the list's own iterator; the current drive stays as it is.
        for (DriveEntry* d = driveList->first(); d; d = driveList->next()) {
            // Uses the stored state, without testing a loaded tree as driveTagState() would.
            if (onlyTagged && d->getTagState() == 0) continue;
            const int index = add(dos::farPointers().handleOf(d));
            if (d == current) selectionIndex(index);
        }
    }
    send(WM_SETREDRAW, TRUE);
    invalidate();
    if (repaintNow) update();
}

void DriveListBox::setDriveList(DriveList* list) { driveList = list; }

DriveEntry* DriveListBox::getSelectedDrive()
{
    const int index = zListBoxBase::selection();
    return index < 0 ? nullptr : entryOf(item(index));
}

// Looks only at the selected row, so for a click it gives the right answer once the list has moved
// its selection to the row clicked.
bool DriveListBox::hitTagBox()
{
    const int index = zListBoxBase::selection();
    if (index < 0) return false;
    RECT r{};
    send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return cursorInTagBox(hwnd(), r, r.left);
}

// For a loaded drive the tree decides, and 2 can come out for a partly selected one. Without a
// root there is no tree to test, so a stored 2 is reported as 1. A null drive counts as 0.
uint16_t DriveListBox::driveTagState(DriveEntry* drive)
{
    if (!drive) return 0;
    if (DirectoryNode* root = drive->getRoot()) {
        const uint16_t state = static_cast<uint16_t>(root->test());
        drive->setTagState(state);
        return state;
    }
    return drive->getTagState() != 0 ? 1 : 0;
}

std::string DriveListBox::driveText(DriveEntry* drive)
{
    if (drive->getKind() == kDriveNetwork) {
        const char local[3] = {drive->getDriveLetter(), ':', 0};
        char remote[128] = {};
        UINT size = sizeof remote;
        // Joins the letter and the connection name: drive F connected to \\SRV\DATA gives
        // "f:\\srv\data". If the query fails, the label below is used instead.
        if (WNetGetConnection(local, remote, &size) == WN_SUCCESS) return lowered(std::string(local) + remote);
    }
    return lowered(drive->getLabel());
}

uint16_t DriveListBox::getAllDrivesTagState()
{
    if (!driveList) return 1;
    // Both flags start true and each drive can only clear them. States 1 and 1 give 1, 0 and 0
    // give 0, 1 and 0 give 2, and a single partly selected drive also gives 2. With no drives, all
    // stays true and the result is 1.
    bool all = true, none = true;
    for (DriveEntry* d = driveList->first(); d; d = driveList->next()) {
        const uint16_t state = driveTagState(d);
        all = all && state == 1;
        none = none && state == 0;
    }
    return all ? 1 : none ? 0 : 2;
}

void DriveListBox::setAllDrivesTagState(uint16_t state)
{
    if (!driveList) return;
    for (DriveEntry* d = driveList->first(); d; d = driveList->next()) {
        // Only loaded trees have nodes to select. An unloaded drive just records the state, which
        // driveTagState() reads while there is no root.
        if (DirectoryNode* root = d->getRoot()) {
            if (state) root->select(false);
            else root->deselect(false);
        }
        d->setTagState(state);
    }
    invalidate();
}

int DriveListBox::onMeasureItem(zEvent* e)
{
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(e->parm2());
    m->itemHeight = static_cast<UINT>(fontTextHeight(static_cast<HFONT>(send(WM_GETFONT))));
    m->itemWidth = static_cast<UINT>(clientRect().width() / 2);
    return 1;
}

int DriveListBox::onDrawItem(zEvent* e)
{
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(e->parm2());
    if (!d || static_cast<int16_t>(d->itemID) < 0) return 1;
    DriveEntry* drive = entryOf(d->itemData);
    if (!drive) return 1;
    const HDC dc = d->hDC;
    const ItemLook look = itemLook(*d, GetFocus() == hwnd());
    beginItem(dc, d->rcItem, look);
    const std::string text = driveText(drive);
    const int left = d->rcItem.left;
    // Centres the 16-pixel images in the row: a row from 40 to 60 puts their top at 42.
    const int top = d->rcItem.top + (d->rcItem.bottom - d->rcItem.top - 16) / 2;
    tagBoxes->draw(dc, left, top, driveTagState(drive), false);
    icons->draw(dc, left + kIconX, top, iconOfKind(drive->getKind()), look.highlighted);
    // GetTextExtent packs the width into the low word and the height into the high word.
    const int textWidth = LOWORD(GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())));
    // The rectangle reaches 2 pixels past the text on both sides. With a text width of 50 it runs
    // from left + 34 to left + 88, so the opaque fill leaves the tag box and icon alone.
    const RECT drawn{static_cast<int16_t>(left + kTextX - 2), d->rcItem.top,
                     static_cast<int16_t>(left + 38 + textWidth), d->rcItem.bottom};
    ExtTextOut(dc, left + kTextX, d->rcItem.top, ETO_OPAQUE, &drawn, text.c_str(), static_cast<UINT>(text.size()),
               nullptr);
    endItem(dc, drawn, look);
    return 1;
}

int DriveListBox::dispatch(zEvent* e)
{
    // The space bar toggles the tag on the key press alone, but its other messages are consumed
    // too. A partly selected drive, state 2, is untagged; with no drive selected the state is 0
    // and the tag command is sent.
    if (isPlainSpace(e)) {
        if (e->msg() == WM_KEYDOWN)
            PaneHost::sendCommand(driveTagState(getSelectedDrive()) != 0 ? kCommandUntag : kCommandTag);
        return 1;
    }
    if (stepFocusOnTab(this, e)) return 1;
    // The function passed along calls the base class directly, so pressInList() can run the list's
    // normal handling without coming back into this method.
    if (e->msg() == WM_LBUTTONDOWN)
        return pressInList(this, e, [this](zEvent* event) { return zOwnerListBox::dispatch(event); });
    return zOwnerListBox::dispatch(e);
}
