/*
 * Declares a dialog that holds its button, its prompts and its picture pane through unique
 * pointers, while the pane holds its bitmap the same way, so everything is released along with the
 * dialog.
 */
#pragma once
// The About dialog of the Help menu, with its picture pane.
#include <memory>

#include "tools/dialog_kit.h"

constexpr int eAboutDialogTemplate = 9000;

class AboutPane : public zPane {
public:
    AboutPane(zWindow* parent, zSizer* sizer);
    ~AboutPane() override;
    int draw(zDrawEvt* event) override;

private:
    std::unique_ptr<zBitmap> picture_;
};

class AboutDialog : public zDorvexDialog {
public:
    AboutDialog(zWindow* parent, zResId id);
    ~AboutDialog() override;
    int command(zCommandEvt* event) override;

private:
    std::unique_ptr<AppOkButton> ok_;
    std::unique_ptr<AppPrompt> prompts_[3];
    std::unique_ptr<AboutPane> pane_;
};
