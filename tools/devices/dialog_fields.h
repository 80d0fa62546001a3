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
    DialogFields() = default;
    DialogFields(zDialogFrame* dialog, std::initializer_list<int> texts, std::initializer_list<int> boxes = {});

    // Binds more items.
    void add(zDialogFrame* dialog, std::initializer_list<int> texts, std::initializer_list<int> boxes = {});
    void addText(zDialogFrame* dialog, int id);
    void addCheck(zDialogFrame* dialog, int id);

    // Both do nothing for an id that was not bound.
    void setText(int id, const std::string& text);
    void setCheck(int id, bool on);
    // Null when the id was not bound.
    AppCheckBox* checkBox(int id) const;

private:
    std::map<int, std::unique_ptr<AppStaticText>> texts_;
    std::map<int, std::unique_ptr<AppCheckBox>> boxes_;
};
