/*
 * Shows a directory tree in a flat owner-drawn list. Each item's value is a handle for a
 * DirectoryNode, and the tree's shape lies only in the order of the items and the depth of their
 * nodes: a node's shown descendants follow it directly and are deeper. Expanding and collapsing
 * therefore come down to insertChildren and removeDeeper, and drawing looks at the next item to
 * see whether a folder is open. Nodes are loaded when they are first expanded or tagged, and fill
 * must run before there is anything to show.
 */
#include "backup/ui/folder_list_box.h"

#include <cctype>
#include <string>

#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/ui/pane_host.h"
#include "platform/dos/far_pointers.h"

namespace {

constexpr int kIndent = 36;
constexpr int kIconX = 18;
constexpr int kTextX = 36;

// List items carry 32-bit values, so node pointers pass through the far pointer table: handleOf on
// the way in, object on the way out. The cast is right only because nothing but DirectoryNode
// objects is put into this list.
DirectoryNode* nodeOf(DWORD value)
{
    return static_cast<DirectoryNode*>(dos::farPointers().object(value));
}

std::string lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
}

}  // namespace

FolderListBox::FolderListBox(zWindow* parent, zSizer* sizer, ulong style, int id, DriveEntry* drive_, DriveList* list)
    : zOwnerListBox(0, parent, sizer, style | WS_HSCROLL, "", id), drive(drive_), driveList(list),
      font(createPaneFont(16, false))
{
    icons = std::make_unique<ImageStrip>("BMP_NEW_FOLDERS", true);
    tagBoxes = std::make_unique<ImageStrip>("BMP_CHECKBOXES", true);
    send(WM_SETFONT, font, 0);
    send(LB_SETITEMHEIGHT, 0, fontTextHeight(font));
}

FolderListBox::~FolderListBox()
{
    send(WM_SETFONT, 0, 0);
    DeleteObject(font);
}

// Only changes the pointers. The items of the former drive stay in the list until fill is called.
void FolderListBox::setDrive(DriveEntry* drive_, DriveList* list)
{
    drive = drive_;
    driveList = list;
}

// Gives null outside the list, which lets callers ask for index + 1 at the last item or pass on a
// selection of -1.
DirectoryNode* FolderListBox::nodeAt(int index)
{
    return index < 0 || index >= count() ? nullptr : nodeOf(item(index));
}

// Gives -1 for a node that is not shown, for example below a collapsed folder.
int FolderListBox::indexOf(DirectoryNode* node)
{
    for (int i = 0, n = count(); i < n; ++i)
        if (nodeAt(i) == node) return i;
    return -1;
}

// Keeps the scroll range wide enough for the deepest item inserted so far: depth 3 gives 3 * 36 +
// 80 = 188. It only grows; collapsing does not shrink it, and fill starts it again from 0.
void FolderListBox::noteDepth(uint16_t depth)
{
    if (depth <= deepest) return;
    deepest = depth;
    send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(depth * kIndent + 80));
}

void FolderListBox::fill()
{
    send(WM_SETREDRAW, FALSE);
    clear();
    deepest = 0;
    send(LB_SETHORIZONTALEXTENT, 0);
    DirectoryNode* root = drive ? drive->getRoot() : nullptr;
    // Without a drive or a root the list simply stays empty.
    if (root) {
        add(dos::farPointers().handleOf(root));
        insertChildren(0, false);
        send(LB_SETCURSEL, 0);
    }
    send(LB_SETTOPINDEX, 0);
    send(WM_SETREDRAW, TRUE);
    invalidate();
}

DirectoryNode* FolderListBox::getSelectedDirectory()
{
    return nodeAt(zListBoxBase::selection());
}

// Takes the descendants shown below an item out of the list; the nodes themselves are kept. With
// depths 1, 2, 3, 2, 1 and the first item given, the three in the middle go and the last one stops
// the loop.
void FolderListBox::removeDeeper(int index)
{
    DirectoryNode* node = nodeAt(index);
    if (!node) return;
    while (DirectoryNode* next = nodeAt(index + 1)) {
        if (next->getDepth() <= node->getDepth()) break;
        // The same position is deleted each time because the items after it move up.
        send(LB_DELETESTRING, static_cast<WPARAM>(index + 1));
    }
}

// Inserts the node's children after it, and with `recursive` theirs after each of them;
// gives the index after the last item inserted.
int FolderListBox::insertChildren(int index, bool recursive)
{
    DirectoryNode* node = nodeAt(index);
    if (!node) return index + 1;
    // Clears what is already shown below the node, so that expanding an open folder does not list
    // its children twice.
    removeDeeper(index);
    if (!node->isLoaded()) node->loadChildren(false);
    int at = index + 1;
    for (DirectoryNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        child->hasSubdirectories();
        insert(dos::farPointers().handleOf(child), at);
        noteDepth(child->getDepth());
        // The next sibling has to go after the whole branch of this child. With the child at 1 and
        // two folders below it, the recursive call returns 4 and the sibling is inserted there.
        at = recursive ? insertChildren(at, true) : at + 1;
    }
    return at;
}

void FolderListBox::expandOneLevel()
{
    const int index = zListBoxBase::selection();
    if (index < 0) return;
    insertChildren(index, false);
    invalidate();
}

void FolderListBox::expandBranch()
{
    const int index = zListBoxBase::selection();
    if (index < 0) return;
    // The recursive walk loads each folder below that is not loaded yet, which can take a while.
    zHourGlass wait;
    insertChildren(index, true);
    invalidate();
}

void FolderListBox::expandAll()
{
    if (count() == 0) return;
    zHourGlass wait;
    // Starts at item 0, the root, so the selected item does not matter.
    insertChildren(0, true);
    invalidate();
}

void FolderListBox::collapseBranch()
{
    const int index = zListBoxBase::selection();
    if (index < 0) return;
    removeDeeper(index);
    invalidate();
}

// A folder without children has no deeper item after it, so it takes the expand path, which
// inserts nothing.
void FolderListBox::toggleExpand()
{
    const int index = zListBoxBase::selection();
    DirectoryNode* node = nodeAt(index);
    DirectoryNode* next = nodeAt(index + 1);
    if (!node) return;
    if (next && next->getDepth() > node->getDepth()) collapseBranch();
    else expandOneLevel();
}

void FolderListBox::tagBranch(bool select)
{
    DirectoryNode* node = getSelectedDirectory();
    if (!node) return;
    // The counts that decide whether the node is all or partly selected need its entries.
    if (!node->isLoaded()) node->loadChildren(false);
    if (select) node->select(true);
    else node->deselect(true);
    uint32_t bytes = 0;
    node->computeSelectedTotals(&bytes);
    invalidate();
}

// Works on the drive's root whatever is selected, and even if the tree has not been filled.
void FolderListBox::tagRoot(bool select)
{
    DirectoryNode* root = drive ? drive->getRoot() : nullptr;
    if (!root) return;
    if (select) root->select(true);
    else root->deselect(true);
    uint32_t bytes = 0;
    root->computeSelectedTotals(&bytes);
    invalidate();
}

// Compares the current cursor position with the selected item's box, so the click must already
// have moved the selection. The box shifts with the depth: at depth 2 it covers 72 to 87 pixels
// from the item's left edge.
bool FolderListBox::hitTagBox()
{
    const int index = zListBoxBase::selection();
    DirectoryNode* node = nodeAt(index);
    if (!node) return false;
    RECT r{};
    send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd(), &p);
    const int box = r.left + node->getDepth() * kIndent;
    return p.y >= r.top && p.y < r.bottom && p.x >= box && p.x < box + 16;
}

// Tagging a node can change the tag images of the folders above it, so the walk goes up to the
// root. Nodes that are not shown are skipped without ending it, since an ancestor may still be
// visible.
void FolderListBox::repaintPath(DirectoryNode* node)
{
    for (; node; node = node->getParent()) {
        const int index = indexOf(node);
        if (index < 0) continue;
        RECT r{};
        send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        InvalidateRect(hwnd(), &r, TRUE);
    }
}

int FolderListBox::onMeasureItem(zEvent* e)
{
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(e->parm2());
    m->itemHeight = static_cast<UINT>(fontTextHeight(font));
    m->itemWidth = 200;
    return 1;
}

int FolderListBox::onDrawItem(zEvent* e)
{
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(e->parm2());
    if (!d || static_cast<int16_t>(d->itemID) < 0) return 1;
    // The node comes from the item's own value; only the look ahead further down needs the
    // position.
    DirectoryNode* node = nodeOf(d->itemData);
    if (!node) return 1;
    const HDC dc = d->hDC;
    const ItemLook look = itemLook(*d, GetFocus() == hwnd());
    beginItem(dc, d->rcItem, look);
    const int top = d->rcItem.top, bottom = d->rcItem.bottom, mid = (top + bottom) / 2;
    const int x = d->rcItem.left + node->getDepth() * kIndent;

    if (node->getDepth() > 0) {
        const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
        const HGDIOBJ old = SelectObject(dc, pen);
        line(dc, x, mid, x - 10, mid);
        // The vertical line runs through the row when a sibling follows and otherwise ends at the
        // middle, forming a corner. LineTo leaves out its end point, hence the plus one.
        line(dc, x - 10, top, x - 10, node->getNextSibling() ? bottom : mid + 1);
        // Each ancestor below the root that has a later sibling needs its line carried through
        // this row. For an item at depth 3 these can stand at 62 and 26 pixels, with the item's
        // own line at 98.
        for (auto* a = node->getParent(); a && a->getDepth() > 0;
             a = a->getParent())
            if (a->getNextSibling()) {
                const int ax = d->rcItem.left + a->getDepth() * kIndent - 10;
                line(dc, ax, top, ax, bottom);
            }
        // A pen must not be deleted while it is selected into a device context.
        SelectObject(dc, old);
        DeleteObject(pen);
    }

    const int boxTop = top + (bottom - top - 16) / 2;
    tagBoxes->draw(dc, x, boxTop, node->test(), false);
    const DirectoryNode* next = nodeAt(static_cast<int>(d->itemID) + 1);
    const bool shown = next && next->getDepth() > node->getDepth();
    // 2 when the children are shown, 1 when there are some to show, 0 when there are none. A
    // selected item uses the second group of three, 3 to 5.
    int icon = shown ? 2 : node->hasSubdirectories() ? 1 : 0;
    if (d->itemState & ODS_SELECTED) icon += 3;
    icons->draw(dc, x + kIconX, boxTop, icon, look.highlighted);

    const std::string text = lowered(node->getName());
    SelectObject(dc, font);
    const int width = LOWORD(GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())));
    // Two pixels of margin on each side of the text: the 38 is kTextX plus 2.
    const RECT drawn{static_cast<int16_t>(x + kTextX - 2), static_cast<int16_t>(top),
                     static_cast<int16_t>(x + width + 38), static_cast<int16_t>(bottom)};
    ExtTextOut(dc, x + kTextX, top, ETO_OPAQUE, &drawn, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    endItem(dc, drawn, look);
    return 1;
}

int FolderListBox::dispatch(zEvent* e)
{
    // The tag state of the selected folder decides which command Space sends. Its other messages
    // end here too, so the list does not act on them.
    if (isPlainSpace(e)) {
        if (e->msg() == WM_KEYDOWN) {
            DirectoryNode* node = getSelectedDirectory();
            PaneHost::sendCommand(node && isSelectedResult(node->test()) ? kCommandUntag : kCommandTag);
        }
        return 1;
    }
    if (stepFocusOnTab(this, e)) return 1;
    if (e->msg() == WM_LBUTTONDOWN)
        return pressInList(this, e, [this](zEvent* event) { return zOwnerListBox::dispatch(event); });
    if (e->msg() == WM_LBUTTONDBLCLK) {
        // The base class goes first, so the selection is up to date when toggleExpand reads it.
        const int result = zOwnerListBox::dispatch(e);
        toggleExpand();
        return result;
    }
    return zOwnerListBox::dispatch(e);
}
