/*
 * Constructors that attach stock controls to the items of a dialog template and give them
 * captions, prompts and bitmaps. The classes stack on one another, so the caption code in
 * AppButton serves the Ok and Cancel buttons too, and AppPrompt adds a string-table text to
 * AppStaticText. AppCheckBox also has resources of its own to give back.
 */
#include "tools/dialog_kit.h"

#include "tools/app_strings.h"

namespace {

constexpr int kEmptyBoxBitmap = 13027;
constexpr int kCheckedBoxBitmap = 13026;

HBITMAP loadBitmap(int id) { return LoadBitmap(zApp::resourceInstance(), MAKEINTRESOURCE(id)); }

}  // namespace

AppButton::AppButton(zDialogFrame* dialog, int id, const char* title) : zPushButton(dialog, id)
{
    text(title);
}

AppOkButton::AppOkButton(zDialogFrame* dialog, int id) : AppButton(dialog, id, "Ok") {}

AppCancelButton::AppCancelButton(zDialogFrame* dialog, int id) : AppButton(dialog, id, "Cancel") {}

AppStaticText::AppStaticText(zDialogFrame* dialog, int id) : zDorvexStaticText(dialog, id, 0, 0, 0) {}

AppPrompt::AppPrompt(zDialogFrame* dialog, int id, int stringId) : AppStaticText(dialog, id)
{
    text(appString(static_cast<uint16_t>(stringId)).c_str());
}

// Each state gets a separate handle even where two show the same picture, because releaseBitmaps()
// deletes all six; a shared handle would be deleted twice.
AppCheckBox::AppCheckBox(zDialogFrame* dialog, int id)
    : zDorvexCheckBox(dialog, id, loadBitmap(kEmptyBoxBitmap), loadBitmap(kEmptyBoxBitmap),
                      loadBitmap(kCheckedBoxBitmap), loadBitmap(kCheckedBoxBitmap), loadBitmap(kEmptyBoxBitmap),
                      loadBitmap(kCheckedBoxBitmap))
{
}

AppCheckBox::~AppCheckBox() { releaseBitmaps(); }

void AppCheckBox::releaseBitmaps()
{
    for (HBITMAP b : {getEmptyBitmap(), getFocusEmptyBitmap(), getCheckedBitmap(), getFocusCheckedBitmap(),
                      getDisabledEmptyBitmap(), getDisabledCheckedBitmap()})
        if (b) DeleteObject(b);
}

AppRollup::AppRollup(zWindow* parent, zResId id)
    : zDorvexRollup(parent, id), systemMenu_(std::make_unique<zSystemMenu>(this))
{
}

AppRollup::AppRollup(zWindow* parent, zSizer* sizer)
    : zDorvexRollup(parent, sizer, WS_POPUP | WS_CAPTION, ""), systemMenu_(std::make_unique<zSystemMenu>(this))
{
}
