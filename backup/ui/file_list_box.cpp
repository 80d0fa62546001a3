/*
 * Shows one directory's files in an owner-drawn list and turns clicks, keys and commands into tag
 * changes on the file nodes. setDirectory is the centre: it loads the directory, sorts borrowed
 * FileNode pointers into `files` and adds one list item for each, so a list position is also an
 * index into that vector. Drawing, hit testing and tagging go back from position to node through
 * fileAt. A directory without files gets one placeholder item in a disabled window, and the
 * `empty` flag keeps that item from being taken for a file.
 */
#include "backup/ui/file_list_box.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "backup/engine/backup_device.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/dos_date_text.h"
#include "backup/ui/pane_host.h"
#include "backup/ui/texts.h"
#include "backup/ui/view_options.h"

namespace {

constexpr int kTagX = 4;
constexpr int kIconX = 20;
constexpr int kTextX = 38;
// Where the detail columns begin. The name is drawn first and the columns' background is filled
// from here on, so the part of a long name beyond 128 pixels is painted over.
constexpr int kNameColumnEnd = 128;
constexpr int kColumnWidth = 130;
constexpr int kManyFiles = 30;
constexpr uint16_t tNoFiles = 33;

std::string lowered(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values a signed
    // char gives for letters above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool notBackedUp(const FileNode& file) { return file.isIncomplete() == kFileStatusNotOpened; }

// The tag image of a file: what the criteria and tags make of it, or "excluded" for a
// file the backup could not read.
int tagImage(FileNode& file) { return notBackedUp(file) ? 3 : file.test(); }

// Image 0 is a file with good status, 1 one that could not be opened, and 2 stands for every other
// status.
int iconOf(const FileNode& file)
{
    const uint16_t status = file.isIncomplete();
    return status == kFileStatusNotOpened ? 1 : status != kFileStatusGood ? 2 : 0;
}

void rightText(HDC dc, int right, int top, const char* text)
{
    // GetTextExtent packs the width into the low word and the height into the high word.
    const int width = LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text))));
    TextOut(dc, right - width, top, text, static_cast<int>(std::strlen(text)));
}

}  // namespace

// Static because the constructor needs it for the base class, before this object's own members
// exist. LBS_MULTICOLUMN has to be chosen when the window is created, while onDrawItem reads the
// view options afresh each time, so the two agree only as long as details stay on or off as they
// were.
ulong FileListBox::styleFor()
{
    const ulong common = LBS_EXTENDEDSEL | LBS_NOTIFY | WS_HSCROLL;
    return ViewOptions::current().anyDetails() ? common | WS_VSCROLL : common | LBS_MULTICOLUMN;
}

// `directory` starts as null so that the setDirectory call at the end finds no earlier directory
// to collapse. That call comes last because it adds items, which need the font, height and images
// in place.
FileListBox::FileListBox(DriveEntry* drive_, DirectoryNode* directory_, zWindow* parent, zSizer* sizer, int id)
    : zOwnerListBox(0, parent, sizer, styleFor(), "", id), directory(nullptr), drive(drive_),
      font(createPaneFont(16, false))
{
    icons = std::make_unique<ImageStrip>("BMP_NEW_FILES", true);
    tagBoxes = std::make_unique<ImageStrip>("BMP_CHECKBOXES", true);
    send(WM_SETFONT, font, 0);
    send(LB_SETITEMHEIGHT, 0, fontTextHeight(font));
    if (ViewOptions::current().anyDetails())
        send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(ViewOptions::current().getDetailsWidth() + 24));
    else
        send(LB_SETCOLUMNWIDTH, kColumnWidth);
    setDirectory(directory_);
}

FileListBox::~FileListBox()
{
    // The control lets go of the font before it is deleted; otherwise it would still hold a dead
    // handle.
    send(WM_SETFONT, 0, 0);
    DeleteObject(font);
}

void FileListBox::setDrive(DriveEntry* drive_, DirectoryNode* directory_)
{
    drive = drive_;
    setDirectory(directory_);
}

// Rebuilds the whole list, also when the same directory is passed again, which serves as a
// refresh. A different previous directory is still called to collapse it, so it must be alive
// until this returns. Null gives the placeholder item.
void FileListBox::setDirectory(DirectoryNode* next)
{
    // Redrawing stays off while items are added, so the list does not repaint for each one; the
    // final invalidate paints the result once.
    send(WM_SETREDRAW, FALSE);
    clear();
    files.clear();
    empty = false;
    // Undoes the disabling that an earlier empty directory may have left behind.
    EnableWindow(hwnd(), TRUE);
    if (directory && directory != next) directory->setCollapsed();
    directory = next;
    if (directory) {
        directory->setExpanded();
        // A directory that already counts as loaded is still asked for its files, since the folder
        // list loads nodes with loadChildren(false).
        if (!directory->isLoaded()) directory->loadChildren(true);
        else directory->loadFiles();
        directory->updateTagState();
        // Declared outside the condition so that the hourglass lasts through collecting, sorting
        // and adding, and goes away at the end of this block.
        std::unique_ptr<zHourGlass> wait;
        if (directory->countFiles() > kManyFiles) wait = std::make_unique<zHourGlass>();
        for (FileNode* f = directory->firstFile(); f; f = directory->nextFile()) files.push_back(f);
        const ViewOptions& view = ViewOptions::current();
        // Stable, so files that compare as equal keep the order in which the directory gave them.
        std::stable_sort(files.begin(), files.end(),
                         [&view](const FileNode* a, const FileNode* b) { return view.compare(*a, *b) < 0; });
        for (size_t i = 0; i < files.size(); ++i) add(static_cast<DWORD>(i));
    }
    if (files.empty()) {
        empty = true;
        add(0);
        EnableWindow(hwnd(), FALSE);
    }
    send(WM_SETREDRAW, TRUE);
    invalidate();
}

// Null for the placeholder, for negative indexes such as LB_ERR and for positions past the end, so
// callers can pass on a list box answer unchecked.
FileNode* FileListBox::fileAt(int index) const
{
    return empty || index < 0 || static_cast<size_t>(index) >= files.size() ? nullptr : files[static_cast<size_t>(index)];
}

FileNode* FileListBox::getFocusedFile()
{
    return fileAt(static_cast<int>(send(LB_GETCARETINDEX)));
}

// Applies one tag action to each selected item. The nodes change but the list's selection does
// not, so a second command acts on the same files.
void FileListBox::tagSelection(int how)
{
    if (empty) return;
    for (int i = 0, n = count(); i < n; ++i) {
        // LB_GETSEL gives a positive value for a selected item, 0 for an unselected one and -1 on
        // error, so the last two are both passed over.
        if (send(LB_GETSEL, static_cast<WPARAM>(i)) <= 0) continue;
        FileNode* file = fileAt(i);
        if (!file || file->test() == 3) continue;
        switch (how) {
        case kTagSelect: file->select(true); break;
        case kTagDeselect: file->deselect(true); break;
        case kTagToggle: file->toggleTag(true); break;
        default: file->clearTag(true); break;
        }
    }
    invalidate();
}

// Tells whether the cursor is now over the tag box of the one selected file. It reads the current
// cursor position, not that of a message, so it has to be called while the click is being handled.
// Files that are excluded or could not be opened have no box to hit.
bool FileListBox::hitTagBox()
{
    if (empty || send(LB_GETSELCOUNT) != 1) return false;
    // LB_GETSELITEMS fills an array of 16-bit indexes here, and the count of 1 limits it to this
    // single variable.
    int16_t index = -1;
    send(LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&index));
    FileNode* file = fileAt(index);
    if (!file || file->test() == 3 || notBackedUp(*file)) return false;
    RECT r{};
    send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd(), &p);
    // The same offset as in onDrawItem: for an item starting at x = 0 the box covers 4 to 19.
    const int box = r.left + kTagX;
    return p.y >= r.top && p.y < r.bottom && p.x >= box && p.x < box + 16;
}

// Puts three pieces into one template: the path in capitals, the operation's verb and a note on
// the file's status. The template follows the test result, so result 2 loads text 62, and the verb
// follows the mode, so restore (1) loads text 55. A file that could not be opened uses template 60
// whatever its tags say.
RWCString FileListBox::getStatusText(FileNode* file, int mode)
{
    if (!file) return RWCString();
    const int result = notBackedUp(*file) ? 0 : file->test();
    RWCString text;
    loadTextString(static_cast<uint16_t>(60 + result), text);
    RWCString verb;
    loadTextString(static_cast<uint16_t>(54 + mode), verb);
    uint16_t note = 0;
    switch (file->isIncomplete()) {
    case kFileStatusNotOpened: note = 71; break;
    case kFileStatusCopyFailed: note = 73; break;
    case kFileStatusSizeDiffers: note = 80; break;
    case kFileStatusContinuedHere: note = 72; break;
    default: break;
    }
    RWCString noteText;
    if (note) loadTextString(note, noteText);
    std::string path = file->getFullPath();
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fillPlaceholders(text, path.c_str(), verb, noteText);
    return text;
}

int FileListBox::onMeasureItem(zEvent* e)
{
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(e->parm2());
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, font);
    // Twelve characters are the longest 8.3 name, eight plus dot plus three; the 36 pixels make
    // room for the tag box and icon.
    m->itemWidth = static_cast<UINT>(LOWORD(GetTextExtent(dc, "XXXXXXXX.XXX", 12)) + 36);
    SelectObject(dc, old);
    DeleteDC(dc);
    m->itemHeight = static_cast<UINT>(fontTextHeight(font));
    return 1;
}

int FileListBox::onDrawItem(zEvent* e)
{
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(e->parm2());
    // An item number of -1 means that there is no item to draw, as when an empty list gets the
    // focus.
    if (!d || static_cast<int16_t>(d->itemID) < 0) return 1;
    const HDC dc = d->hDC;
    SelectObject(dc, font);
    const int left = d->rcItem.left, top = d->rcItem.top, bottom = d->rcItem.bottom;
    if (empty) {
        const char* text = loadText(tNoFiles);
        if (!text) return 1;
        beginItem(dc, d->rcItem, ItemLook{false, false, false, GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_WINDOW)});
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, left + kTextX, top, text, static_cast<int>(std::strlen(text)));
        return 1;
    }
    FileNode* file = fileAt(static_cast<int>(d->itemID));
    if (!file) return 1;
    const ItemLook look = itemLook(*d, GetFocus() == hwnd());
    beginItem(dc, d->rcItem, look);
    // Centres the 16-pixel images in the row: a row 20 high puts them 2 pixels below its top.
    const int boxTop = top + (bottom - top - 16) / 2;
    tagBoxes->draw(dc, left + kTagX, boxTop, tagImage(*file), false);
    icons->draw(dc, left + kIconX, boxTop, iconOf(*file), look.highlighted);

    const std::string name = lowered(file->getName());
    const ViewOptions& view = ViewOptions::current();
    const int nameWidth = LOWORD(GetTextExtent(dc, name.c_str(), static_cast<int>(name.size())));
    // From here `right` is the running right edge. Each column that is switched on adds its width
    // and aligns its text there, so a column that is off leaves no gap.
    int right = left + kTextX + nameWidth + 2;
    RECT drawn{static_cast<int16_t>(left + kTextX - 2), static_cast<int16_t>(top), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
    ExtTextOut(dc, left + kTextX, top, ETO_OPAQUE, &drawn, name.c_str(), static_cast<UINT>(name.size()), nullptr);
    if (view.anyDetails()) {
        right = left + kNameColumnEnd;
        RECT columns{static_cast<int16_t>(right), static_cast<int16_t>(top),
                     static_cast<int16_t>(left + view.getDetailsWidth() + 24), static_cast<int16_t>(bottom)};
        const HBRUSH back = CreateSolidBrush(look.back);
        FillRect(dc, &columns, back);
        DeleteObject(back);
        SetBkMode(dc, TRANSPARENT);
        char text[32];
        if (view.getDetail(kDetailSize)) {
            right += kSizeColumnWidth;
            std::snprintf(text, sizeof text, "%10ld ", static_cast<long>(file->getSize()));
            rightText(dc, right, top, text);
        }
        const uint16_t date = file->getDate(), time = file->getTime();
        if (view.getDetail(kDetailDate)) {
            right += kDateColumnWidth;
            rightText(dc, right, top, formatDosDate(date, true).c_str());
        }
        if (view.getDetail(kDetailTime)) {
            right += kTimeColumnWidth;
            rightText(dc, right, top, formatDosTime(time).c_str());
        }
        if (view.getDetail(kDetailAttributes)) {
            right += kAttributesColumnWidth;
            const uint8_t a = file->getAttribute();
            // DOS attribute bits as letters in a fixed order: 0x21, read-only and archive, gives
            // "ra".
            std::string letters;
            if (a & 0x01) letters += 'r';
            if (a & 0x20) letters += 'a';
            if (a & 0x02) letters += 'h';
            if (a & 0x04) letters += 's';
            rightText(dc, right, top, letters.c_str());
        }
        // Widens the rectangle handed to endItem from the name alone to the last column shown.
        drawn.right = static_cast<int16_t>(right + 2);
    }
    endItem(dc, drawn, look);
    return 1;
}

int FileListBox::dispatch(zEvent* e)
{
    // Space is handled here and not passed to the base class: pressing it tags or untags by the
    // state of the focused file, and its other messages are swallowed.
    if (isPlainSpace(e)) {
        if (e->msg() == WM_KEYDOWN) {
            FileNode* file = getFocusedFile();
            PaneHost::sendCommand(file && isSelectedResult(file->test()) ? kCommandUntag : kCommandTag);
        }
        return 1;
    }
    if (stepFocusOnTab(this, e)) return 1;
    // The flag lasts from button down to button up, and only in between do mouse moves pull the
    // cursor back.
    if (e->msg() == WM_LBUTTONDOWN) confining = true;
    else if (e->msg() == WM_LBUTTONUP) confining = false;
    else if (e->msg() == WM_MOUSEMOVE && confining) keepCursorInside();
    return zOwnerListBox::dispatch(e);
}

// While the button is down the cursor stays on the list, so that a drag selects within it.
void FileListBox::keepCursorInside()
{
    RECT r{};
    GetWindowRect(hwnd(), &r);
    POINT p{};
    GetCursorPos(&p);
    // The right and bottom edges of a window rectangle lie just outside it, hence the minus one.
    const int x = std::clamp<int>(p.x, r.left, r.right - 1);
    const int y = std::clamp<int>(p.y, r.top, r.bottom - 1);
    if (x != p.x || y != p.y) SetCursorPos(x, y);
}
