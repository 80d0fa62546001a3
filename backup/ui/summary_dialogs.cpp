/*
 * Fills and runs three modal dialogs: a report shown from its file and copied on request, the
 * details a catalog holds about a set, and an about box with a picture. The constructors put texts
 * into the template's controls by id, so a dialog is filled before run calls modal. Commands go
 * through closeOnOkOrCancel, with the report dialog taking out its save button first. The about
 * pane paints its picture into a bitmap once, and draw copies that to the window.
 */
#include "backup/ui/summary_dialogs.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/device_list.h"
#include "backup/engine/dos_date_text.h"
#include "backup/ui/texts.h"
#include "platform/dlls/utilon/utilon.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/text_case.h"

namespace {

constexpr char kCaption[] = "TavikSCSI Backup";
constexpr int idReport = 2701, idSave = 2702;
constexpr int idComment = 2411, idDate = 2412, idSize = 2415, idDrive = 2407, idMedia = 2413, idCatalog = 2405;
constexpr int idPicture = 1502, idVersion = 1503;
constexpr uint16_t tAbout = 5;
constexpr uint32_t kPiece = 2048;
constexpr COLORREF kGrey = RGB(192, 192, 192);

// The modal result is the command's own id, IDOK or IDCANCEL; a return of 0 means that the command
// was not handled.
int closeOnOkOrCancel(zDialogFrame& dialog, zCommandEvt* e)
{
    if (e->cmd() != IDOK && e->cmd() != IDCANCEL) return 0;
    dialog.endModal(static_cast<int>(e->cmd()));
    return 1;
}

std::string stamp(uint16_t date, uint16_t time)
{
    return formatDosDate(date, true) + "   " + formatDosTime(time);
}

}  // namespace

SummaryDlg::SummaryDlg(const char* reportPath_, zWindow* parent)
    : zDorvexDialog(parent, zResId(2700)), reportPath(reportPath_ ? reportPath_ : "")
{
    std::string shown;
    const int handle = dos::sopen(reportPath, dos::oRdOnly | dos::oBinary, dos::shDenyNO);
    if (handle >= 0) {
        std::vector<char> buffer(kShownBytes);
        // One read takes at most 32000 bytes, so a longer report is shown only in its first part;
        // a file that cannot be opened leaves the text empty.
        const int got = dos::read(handle, buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (got > 0) shown.assign(buffer.data(), static_cast<size_t>(got));
        dos::close(handle);
    }
    SetDlgItemText(hwnd(), idReport, shown.c_str());
}

SummaryDlg::~SummaryDlg() = default;

void SummaryDlg::showWithoutReport(const std::string& why)
{
    SetDlgItemText(hwnd(), idReport, why.c_str());
    EnableWindow(GetDlgItem(hwnd(), idSave), FALSE);
}

int SummaryDlg::run() { return modal(); }

// Copies from the file, not from the dialog's text, so a report longer than the shown part is
// saved in full. Pieces of 2048 bytes give 2048, 2048 and 904 for a 5000-byte report, then a read
// of 0 ends the loop.
bool SummaryDlg::copyReport(const std::string& target) const
{
    const int from = dos::sopen(reportPath, dos::oRdOnly | dos::oBinary, dos::shDenyNO);
    if (from < 0) return false;
    const int to = dos::sopen(target, dos::oWrOnly | dos::oCreat | dos::oTrunc | dos::oBinary, dos::shDenyWR);
    if (to < 0) {
        dos::close(from);
        return false;
    }
    bool whole = true;
    char piece[kPiece];
    for (;;) {
        const int got = dos::read(from, piece, kPiece);
        // A read that fails is no end of the report: the copy would be cut short unseen.
        if (got < 0) whole = false;
        if (got <= 0) break;
        if (dos::write(to, piece, static_cast<uint32_t>(got)) != got) {
            whole = false;
            break;
        }
    }
    dos::close(from);
    if (dos::close(to) != 0) whole = false;
    return whole;
}

void SummaryDlg::save()
{
    for (;;) {
        // Set anew in each round, because the dialog writes the chosen name over the pattern and a
        // refused overwrite asks again.
        char file[260] = "*.txt";
        // Names and patterns alternate, each ended by a zero byte; the literal's own terminator
        // adds the second zero that ends the list.
        static const char filters[] = "Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = hwnd();
        ofn.lpstrFilter = filters;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrTitle = kCaption;
        ofn.lpstrDefExt = "txt";
        if (!GetSaveFileName(&ofn)) return;
        if (EXISTFILE(file) &&
            MessageBox(hwnd(), "This file already exists.  Do you wish to overwrite?", kCaption,
                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            continue;
        if (!copyReport(file))
            MessageBox(hwnd(),
                       "The summary file could not be written.  Check to make sure the destination drive is not "
                       "write-protected.",
                       kCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
}

int SummaryDlg::command(zCommandEvt* e)
{
    if (e->cmd() != idSave) return closeOnOkOrCancel(*this, e);
    save();
    return 1;
}

BackupInfoDlg::BackupInfoDlg(CatalogFile* set_, DeviceList* devices_, zWindow* parent)
    : zDorvexDialog(parent, zResId(2400)), set(set_), devices(devices_)
{
    show();
}

BackupInfoDlg::~BackupInfoDlg() = default;

int BackupInfoDlg::run() { return modal(); }

void BackupInfoDlg::show()
{
    if (!set) return;
    CatalogSetHeader header;
    HeaderBlock block;
    const bool readable = set->readHeader(&header, &block) == eEngineOk;
    char caption[128] = {};
    GetWindowText(hwnd(), caption, sizeof caption);
    // The template's caption is the prefix and the set name is added to it, so a second call of
    // show would add the name again.
    SetWindowText(hwnd(), (std::string(caption) + set->getSetName()).c_str());
    SetDlgItemText(hwnd(), idComment, set->getSetComment().c_str());
    const uint32_t created = set->getCreationDateTime();
    // The low word is the DOS date and the high word the time: 0x60002A21 splits into 0x2A21, 1
    // January 2001, and 0x6000, 12:00.
    SetDlgItemText(hwnd(), idDate, stamp(static_cast<uint16_t>(created), static_cast<uint16_t>(created >> 16)).c_str());

    CatalogTrailer trailer;
    if (set->readTrailer(&trailer) == eEngineOk) {
        uint32_t bytes = 0;
        const uint32_t files = trailer.getCounter(0).get(&bytes);
        char count[32];
        std::snprintf(count, sizeof count, "%ld Files  ", static_cast<long>(files));
        SetDlgItemText(hwnd(), idSize, (count + formatSize(bytes)).c_str());
    }

    // The general name stands only when there is no device list or it has no device for this set;
    // otherwise the device's label replaces it.
    const bool tape = set->getDeviceType() == static_cast<int16_t>(SetInfoRecord::kDeviceTape);
    std::string drive = tape ? "Tape Drive" : "Disk Drive";
    if (BackupDevice* device = devices ? devices->findDevice(set) : nullptr) {
        drive.clear();
        device->getLabel(&drive);
    }
    SetDlgItemText(hwnd(), idDrive, drive.c_str());

    if (readable) {
        RWCString media;
        if (tape) {
            const SetInfoRecord record = block.getSetRecord();
            media = "Name:  @1";
            media += "\n\nComment:  @2";
            media += "\n\nDate:  @3";
            media += "\nSeries Number: ";
            char volume[16];
            std::snprintf(volume, sizeof volume, "%ld", static_cast<long>(record.getVolumeNumber()));
            media += volume;
            fillPlaceholders(media, record.getTapeName().c_str(), record.getTapeComment().c_str(),
                             stamp(record.getTapeDate(), record.getTapeTime()).c_str());
        } else {
            media = block.getIdentity().getPath().c_str();
        }
        SetDlgItemText(hwnd(), idMedia, media);
    }
    SetDlgItemText(hwnd(), idCatalog, dos::upperCase(set->getName()).c_str());
}

BackupAboutPane::BackupAboutPane(zWindow* parent, zSizer* sizer) : zPane(parent, sizer, WS_CHILD | WS_VISIBLE)
{
    const zRect client = clientRect();
    width = client.width();
    height = client.height();
    const HDC screen = GetDC(0);
    // Made compatible with the screen, since a new memory context holds a monochrome bitmap and
    // would yield a monochrome picture.
    picture = CreateCompatibleBitmap(screen, width, height);
    const HDC dc = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(dc, picture);
    const HBRUSH grey = CreateSolidBrush(kGrey);
    const RECT all{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    if (const HBITMAP balls = LoadBitmap(zApp::resourceInstance(), "BMP_SCSI_BALLS")) {
        BITMAP info{};
        GetObject(balls, sizeof info, &info);
        const HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ oldBalls = SelectObject(source, balls);
        // Centres the bitmap: 120 pixels in a pane of 200 start at 40. A bitmap larger than the
        // pane starts at a negative offset and loses its edges.
        BitBlt(dc, (width - info.bmWidth) / 2, (height - info.bmHeight) / 2, info.bmWidth, info.bmHeight, source, 0, 0,
               SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // first.
        SelectObject(source, oldBalls);
        DeleteDC(source);
        DeleteObject(balls);
    }
    // The picture must leave this context, because a bitmap can be selected into only one at a
    // time and draw selects it into another.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

BackupAboutPane::~BackupAboutPane()
{
    if (picture) DeleteObject(picture);
}

int BackupAboutPane::draw(zDrawEvt*)
{
    canvas()->lock();
    const HDC memory = CreateCompatibleDC(canvas()->hdc());
    const HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(canvas()->hdc(), 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    canvas()->unlock();
    return 1;
}

BackupAboutDialog::BackupAboutDialog(zWindow* parent) : zDorvexDialog(parent, zResId(1500))
{
    RECT place{};
    // A hidden control of the template marks where the pane goes; its screen position is turned
    // into the dialog's client coordinates, which child windows use.
    const HWND placeholder = item(idPicture);
    GetWindowRect(placeholder, &place);
    POINT topLeft{place.left, place.top};
    ScreenToClient(hwnd(), &topLeft);
    ShowWindow(placeholder, SW_HIDE);
    pane = std::make_unique<BackupAboutPane>(
        this, new zSizer(topLeft.x, topLeft.y, place.right - place.left, place.bottom - place.top));
    RWCString text;
    loadTextString(tAbout, text);
    // Only @1 gets a value; the defaulted null arguments would remove an @2 or @3.
    fillPlaceholders(text, "1.01");
    SetDlgItemText(hwnd(), idVersion, text);
}

BackupAboutDialog::~BackupAboutDialog() = default;

int BackupAboutDialog::run() { return modal(); }


int BackupInfoDlg::command(zCommandEvt* e) { return closeOnOkOrCancel(*this, e); }

int BackupAboutDialog::command(zCommandEvt* e) { return closeOnOkOrCancel(*this, e); }
