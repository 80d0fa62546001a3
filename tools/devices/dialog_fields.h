#pragma once
// The value fields and show-only check boxes of an information dialog, bound by item id when
// the dialog is built and owned by it.
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "tools/dialog_kit.h"

class DialogFields {
public:
    DialogFields(zDialogFrame* dialog, std::initializer_list<int> texts, std::initializer_list<int> boxes = {});

    // Binds one more item.
    void addText(zDialogFrame* dialog, int id);
    void addCheck(zDialogFrame* dialog, int id);

    void setText(int id, const std::string& text);
    void setCheck(int id, bool on);

private:
    std::map<int, std::unique_ptr<AppStaticText>> texts_;
    std::map<int, std::unique_ptr<AppCheckBox>> boxes_;
};
