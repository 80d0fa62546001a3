#pragma once
// Wrappers that bind the items of a dialog template to objects with the program's look. The
// dialog that creates one owns and deletes it.
#include <memory>

#include "uikit/dorvex_controls.h"
#include "uikit/dorvex_dialog.h"

class AppButton : public zPushButton {
public:
    AppButton(zDialogFrame* dialog, int id, const char* text);
};

class AppOkButton : public AppButton {
public:
    AppOkButton(zDialogFrame* dialog, int id);
};

class AppCancelButton : public AppButton {
public:
    AppCancelButton(zDialogFrame* dialog, int id);
};

// The value field of every information dialog: default brush, font and text colour.
class AppStaticText : public zDorvexStaticText {
public:
    AppStaticText(zDialogFrame* dialog, int id);
};

// A static text loaded from the string table.
class AppPrompt : public AppStaticText {
public:
    AppPrompt(zDialogFrame* dialog, int id, int stringId);
};

// A check box drawn with the program's empty and checked box bitmaps.
class AppCheckBox : public zDorvexCheckBox {
public:
    AppCheckBox(zDialogFrame* dialog, int id);
    ~AppCheckBox() override;

private:
    // Each state's bitmap is loaded on its own and released with the box.
    void releaseBitmaps();
};

class AppRollup : public zDorvexRollup {
public:
    AppRollup(zWindow* parent, zResId id);
    AppRollup(zWindow* parent, zSizer* sizer);
    zSystemMenu* systemMenu() const { return systemMenu_.get(); }

private:
    std::unique_ptr<zSystemMenu> systemMenu_;
};
