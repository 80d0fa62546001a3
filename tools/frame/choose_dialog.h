#pragma once
// The choose dialog of the Device menu: every entry of the device list with its icon, name
// and SCSI address.
#include <memory>

#include "uikit/dorvex_dialog.h"
#include "uikit/owner_lists.h"

class AppDevice;

constexpr int eChooseDialogTemplate = 9038;

// Its lines carry the entries as far-pointer handles.
class ChooseListBox : public zOwnerListBox {
public:
    ChooseListBox(zDialogFrame* dialog, int id);
    ~ChooseListBox() override;
    int onMeasureItem(zEvent* event) override;
    int onDrawItem(zEvent* event) override;
    void drawName(DRAWITEMSTRUCT* item, AppDevice* device);
    void drawAddress(DRAWITEMSTRUCT* item, AppDevice* device);
    AppDevice* deviceAt(int index);

private:
    HBRUSH normal_;
    HBRUSH selected_;
};

class ChooseDlg : public zDorvexDialog {
public:
    ChooseDlg(zWindow* parent, zResId id);
    ~ChooseDlg() override;
    void add(AppDevice* device);
    void select(AppDevice* device);
    // Null after Cancel.
    AppDevice* getSelection() const { return selection_; }
    int command(zCommandEvt* event) override;
    int onSingleClick(zEvent* event);
    int onDoubleClick(zEvent* event);

private:
    AppDevice* selection_ = nullptr;
    std::unique_ptr<ChooseListBox> list_;
};
