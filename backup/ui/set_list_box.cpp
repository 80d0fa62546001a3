/*
 * Lists catalog sets as owner-drawn items whose data is a handle that leads back to the
 * CatalogFile. Filling walks the catalog directory and, when a filter device is set, reads each
 * set's header and perhaps its trailer to decide whether it belongs. The same filter pointer
 * switches the tag boxes off, in drawing and in hit testing alike. Measuring, drawing and hit
 * testing rely on the same font and the same 16-pixel box, so their figures must change together.
 * The sets themselves stay outside the box's ownership.
 */
#include "backup/ui/set_list_box.h"

#include <algorithm>
#include <string>

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/dos_date_text.h"
#include "backup/engine/media_info.h"
#include "backup/ui/drive_list_box.h"
#include "backup/ui/pane_host.h"
#include "platform/dos/far_pointers.h"

namespace {

CatalogFile* setOf(DWORD value)
{
    // The item value is a handle from the far pointer table, not an address, so it must be turned
    // back through the same table.
    return static_cast<CatalogFile*>(dos::farPointers().object(value));
}

int textWidth(HDC dc, const std::string& text)
{
    // The extent packs the width in the low word and the height in the high word.
    return LOWORD(GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())));
}

}  // namespace

SetListBox::SetListBox(zDialogFrame* dialog, int id, CatalogDirectory* catalogs_)
    : zOwnerListBox(0, dialog, id), catalogs(catalogs_), font(createPaneFont(12, false))
{
    init();
}

SetListBox::SetListBox(zDialogFrame* dialog, int id, CatalogDirectory* catalogs_, BackupDevice* filter_,
                       const std::vector<FoundDiskSet>* found_)
    : zOwnerListBox(0, dialog, id), catalogs(catalogs_), filter(filter_), found(found_),
      font(createPaneFont(12, false))
{
    init();
}

SetListBox::SetListBox(zWindow* parent, zSizer* sizer, ulong style, int id, CatalogDirectory* catalogs_)
    : zOwnerListBox(0, parent, sizer, style, "", id), catalogs(catalogs_), font(createPaneFont(12, false))
{
    init();
}

SetListBox::~SetListBox()
{
    // The list must let go of the font before it is deleted.
    send(WM_SETFONT, 0, 0);
    DeleteObject(font);
}

void SetListBox::init()
{
    media = std::make_unique<ImageStrip>("BMP_MEDIA", true);
    tagBoxes = std::make_unique<ImageStrip>("BMP_CHECKBOXES", true);
    send(WM_SETFONT, font, 0);
    // Two lines of text and 5 spare pixels: a text height of 13 gives items of 31. onMeasureItem
    // uses the same sum.
    send(LB_SETITEMHEIGHT, 0, 2 * fontTextHeight(font) + 5);
}

bool SetListBox::passesFilter(CatalogFile* set) const
{
    CatalogSetHeader header;
    HeaderBlock block;
    // A set whose header cannot be read is left out of a filtered list.
    if (set->readHeader(&header, &block) != eEngineOk) return false;
    const SetInfoRecord record = block.getSetRecord();
    // A match among the found sets is enough by itself; without one, the loaded medium still
    // decides.
    if (found)
        for (const FoundDiskSet& f : *found)
            if (f.tapeDate == record.getTapeDate() && f.tapeTime == record.getTapeTime()) return true;
    const MediaInfo* loaded = filter->getMediaInfo();
    // Date and time must both match, since together they identify the set the medium belongs to.
    if (!loaded || loaded->getTapeDate() != record.getTapeDate() || loaded->getTapeTime() != record.getTapeTime())
        return false;
    CatalogTrailer trailer;
    if (set->readTrailer(&trailer) != eEngineOk) return false;
    const uint32_t firstVolume = record.getVolumeNumber();
    // A trailer count of 0 is taken as one volume.
    const uint32_t volumes = std::max<uint32_t>(trailer.getVolumeCount(), 1);
    const uint32_t volume = loaded->getVolumeNumber();
    // With first volume 2 and 3 volumes, 2, 3 and 4 pass. The lower bound is tested first because
    // the unsigned subtraction would wrap for a smaller volume number.
    return volume >= firstVolume && volume - firstVolume < volumes;
}

// Adds to whatever the list already holds, so a second call needs the list cleared first, as
// refill does. The filter is kept for refill, drawing and hit testing.
void SetListBox::fill(BackupDevice* filter_, bool rescan)
{
    filter = filter_;
    // Redrawing is off while items are added, then the list is painted once at the end.
    send(WM_SETREDRAW, FALSE);
    if (catalogs)
        for (CatalogFile* set = catalogs->first(rescan); set; set = catalogs->next())
            if (!filter || passesFilter(set)) add(dos::farPointers().handleOf(set));
    if (count() > 0) send(LB_SETCURSEL, 0);
    send(WM_SETREDRAW, TRUE);
    invalidate();
}

void SetListBox::refill()
{
    clear();
    fill(filter, false);
}

CatalogFile* SetListBox::getSelectedSet()
{
    const int index = zListBoxBase::selection();
    return index < 0 ? nullptr : setOf(item(index));
}

void SetListBox::selectSet(CatalogFile* set)
{
    for (int i = 0, n = count(); i < n; ++i)
        if (setOf(item(i)) == set) send(LB_SETCURSEL, static_cast<WPARAM>(i));
}

bool SetListBox::hitTagBox()
{
    const int index = zListBoxBase::selection();
    // A filtered list draws no tag boxes, so there is nothing to hit.
    if (index < 0 || filter) return false;
    RECT r{};
    send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd(), &p);
    // Must match the place where onDrawItem puts the box: an item from 40 to 71 has it from 47 up
    // to, but not including, 63.
    const int boxTop = (r.top + r.bottom) / 2 - 8;
    return p.x >= r.left && p.x < r.left + 16 && p.y >= boxTop && p.y < boxTop + 16;
}

int SetListBox::onMeasureItem(zEvent* e)
{
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(e->parm2());
    m->itemHeight = static_cast<UINT>(2 * fontTextHeight(font) + 5);
    m->itemWidth = 200;
    return 1;
}

int SetListBox::onDrawItem(zEvent* e)
{
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(e->parm2());
    // An empty list can ask for item -1 to show the focus; the cast to 16 bits makes that id
    // negative.
    if (!d || static_cast<int16_t>(d->itemID) < 0) return 1;
    CatalogFile* set = setOf(d->itemData);
    if (!set) return 1;
    const HDC dc = d->hDC;
    SelectObject(dc, font);
    const ItemLook look = itemLook(*d, GetFocus() == hwnd());
    beginItem(dc, d->rcItem, look);
    const int lineHeight = fontTextHeight(font);
    int left = d->rcItem.left;
    if (!filter) {
        const bool selected = (d->itemState & ODS_SELECTED) != 0;
        // An unselected set shows image 0. The selected one shows the drives' common tag state, or
        // image 1 when no drive list is attached.
        const int state = !selected ? 0 : driveListBox ? driveListBox->getAllDrivesTagState() : 1;
        tagBoxes->draw(dc, left, (d->rcItem.top + d->rcItem.bottom) / 2 - 8, state, false);
        left += 16;
    }
    const std::string name = set->getSetName();
    const uint32_t stamp = set->getCreationDateTime();
    // The low word of the stamp is the DOS date and the high word the DOS time.
    const std::string when = formatDosDate(static_cast<uint16_t>(stamp & 0xFFFF), true) + " " +
                             formatDosTime(static_cast<uint16_t>(stamp >> 16));
    // The wider of the two lines sets the width, plus 2 pixels of margin on each side.
    const int width = std::max(textWidth(dc, name), textWidth(dc, when)) + 4;
    const RECT drawn{static_cast<int16_t>(left), d->rcItem.top, static_cast<int16_t>(left + width), d->rcItem.bottom};
    const HBRUSH back = CreateSolidBrush(look.back);
    FillRect(dc, &drawn, back);
    DeleteObject(back);
    // The background is already filled, so the text is drawn without its own.
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, left + 2, d->rcItem.top + 2, name.c_str(), static_cast<int>(name.size()));
    TextOut(dc, left + 2, d->rcItem.top + 2 + lineHeight, when.c_str(), static_cast<int>(when.size()));
    endItem(dc, drawn, look);
    return 1;
}

int SetListBox::dispatch(zEvent* e)
{
    // A plain space is consumed here and never reaches the list box.
    if (isPlainSpace(e)) return 1;
    if (stepFocusOnTab(this, e)) return 1;
    if (e->msg() == WM_LBUTTONDOWN)
        return pressInList(this, e, [this](zEvent* event) { return zOwnerListBox::dispatch(event); });
    return zOwnerListBox::dispatch(e);
}
