/*
 * Builds a dialog from a template, fills its texts from string resources and lays a picture pane
 * over one of its items. The constructor wraps the button and the prompts, measures the picture
 * item, hides it and creates the pane in the same rectangle. After that the pane paints itself
 * through draw(), and a click on OK arrives in command(), which ends the dialog.
 */
#include "tools/about_dialog.h"

#include "tools/app_strings.h"

namespace {

constexpr uint16_t kAboutCaption = 11040;
constexpr int kOkItem = 100;
constexpr int kPictureItem = 103;
constexpr int kAboutPicture = 13220;

struct PromptItem {
    int item;
    int text;
};
// Pairs a dialog item with its string, so item 102 shows string 11041. The constructor uses the
// row number as the index into prompts_, so another row needs a larger array in the header.
constexpr PromptItem kPrompts[] = {{102, 11041}, {104, 11042}, {101, 11043}};

// The rectangle of a dialog item in the dialog's client coordinates.
zRect itemRect(HWND dialog, int id)
{
    RECT r{};
    const HWND item = GetDlgItem(dialog, id);
    if (item == 0) return zRect();
    GetWindowRect(item, &r);
    POINT topLeft{r.left, r.top};
    POINT bottomRight{r.right, r.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return zRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

}  // namespace

AboutPane::AboutPane(zWindow* parent, zSizer* sizer)
    : zPane(parent, sizer, WS_VISIBLE), picture_(std::make_unique<zBitmap>(kAboutPicture))
{
}

AboutPane::~AboutPane() = default;

int AboutPane::draw(zDrawEvt*)
{
    MessageBeep(0);
    zDisplay* d = canvas();
    d->lock();
    const zRect area = clientRect();
    const HDC source = CreateCompatibleDC(d->hdc());
    const HGDIOBJ old = SelectObject(source, picture_->handle());
    BitBlt(d->hdc(), 0, 0, area.width(), area.height(), source, 0, 0, SRCCOPY);
    // The bitmap has to leave this DC before the DC is deleted, because the pane keeps it and
    // selects it again at the next draw.
    SelectObject(source, old);
    DeleteDC(source);
    d->unlock();
    return 1;
}

AboutDialog::AboutDialog(zWindow* parent, zResId id) : zDorvexDialog(parent, id)
{
    text(appString(kAboutCaption).c_str());
    ok_ = std::make_unique<AppOkButton>(this, kOkItem);
    for (size_t i = 0; i < std::size(kPrompts); ++i)
        prompts_[i] = std::make_unique<AppPrompt>(this, kPrompts[i].item, kPrompts[i].text);
    const zRect r = itemRect(hwnd(), kPictureItem);
    // The template's item only places the picture; shown, it would paint over the pane.
    ShowWindow(GetDlgItem(hwnd(), kPictureItem), SW_HIDE);
    // The pane's window owns the sizer.
    pane_ = std::make_unique<AboutPane>(this, new zSizer(r.left(), r.top(), r.width(), r.height()));
    pane_->show();
    centerDialog();
}

AboutDialog::~AboutDialog() = default;

int AboutDialog::command(zCommandEvt* event)
{
    if (event->cmd() != kOkItem) return zDorvexDialog::command(event);
    // Other notifications from the OK item are swallowed: they get the answer 1 but leave the
    // dialog open.
    if (event->hiParam2() == 0) endOk();
    return 1;
}
