#pragma once
// The bus scan window's choice of host adapter: an owner-drawn drop-down list of one host
// adapter entry per ASPI host adapter, each drawn with the adapter icon, its number and name.
#include <memory>
#include <vector>

#include "uikit/owner_lists.h"

class AppHost;

class HostComboBox : public zOwnerComboBox {
public:
    HostComboBox(zDialogFrame* dialog, zSizer* sizer, int id);
    ~HostComboBox() override;

    int onMeasureItem(zEvent* event) override;
    int onDrawItem(zEvent* event) override;
    void drawName(DRAWITEMSTRUCT* item, AppHost* host);

    // The entry of an item, null for none.
    AppHost* hostAt(int index);

private:
    std::vector<std::unique_ptr<AppHost>> hosts_;
    std::unique_ptr<zBrush> selectedBrush_;
    std::unique_ptr<zBrush> normalBrush_;
};
