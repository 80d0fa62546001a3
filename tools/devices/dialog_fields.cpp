/*
 * Keeps a dialog's text fields and check boxes in two maps keyed by item id, so that dialogs can
 * set values by number without holding control pointers.
 */
#include "tools/devices/dialog_fields.h"

DialogFields::DialogFields(zDialogFrame* dialog, std::initializer_list<int> texts, std::initializer_list<int> boxes)
{
    add(dialog, texts, boxes);
}

void DialogFields::add(zDialogFrame* dialog, std::initializer_list<int> texts, std::initializer_list<int> boxes)
{
    for (int id : texts)
        addText(dialog, id);
    for (int id : boxes)
        addCheck(dialog, id);
}

void DialogFields::addText(zDialogFrame* dialog, int id)
{
    // Binding an id again replaces its control object, and the old one is deleted; pointers
    // obtained earlier from checkBox would dangle after the same step in addCheck.
    texts_[id] = std::make_unique<AppStaticText>(dialog, id);
}

void DialogFields::addCheck(zDialogFrame* dialog, int id)
{
    boxes_[id] = std::make_unique<AppCheckBox>(dialog, id);
}

void DialogFields::setText(int id, const std::string& text)
{
    if (auto it = texts_.find(id); it != texts_.end())
        it->second->text(text.c_str());
}

void DialogFields::setCheck(int id, bool on)
{
    if (auto it = boxes_.find(id); it != boxes_.end())
        it->second->check(on);
}

AppCheckBox* DialogFields::checkBox(int id) const
{
    auto it = boxes_.find(id);
    return it == boxes_.end() ? nullptr : it->second.get();
}
