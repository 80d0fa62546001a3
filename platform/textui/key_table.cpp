/*
 * Maps keys to dialog actions by a linear search over a list of bindings, in which the first match
 * for a key wins. Binding a key again replaces its action in place, so a rebound key keeps its
 * position, and a key without a binding gives kaNone.
 */
#include "platform/textui/key_table.h"

#include "platform/textui/keys.h"

namespace textui {

KitAction KeyTable::lookup(uint16_t key) const {
    for (const KeyBinding& b : bindings_)
        if (b.key == key) return b.action;
    return kaNone;
}

void KeyTable::bind(uint16_t key, KitAction action) {
    for (KeyBinding& b : bindings_)
        if (b.key == key) {
            b.action = action;
            return;
        }
    bindings_.push_back({key, action});
}

// Order counts: two tables holding the same bindings in a different sequence compare unequal.
bool KeyTable::operator==(const KeyTable& o) const {
    if (bindings_.size() != o.bindings_.size()) return false;
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].key != o.bindings_[i].key || bindings_[i].action != o.bindings_[i].action)
            return false;
    return true;
}

KeyTable standardDialogKeys() {
    return KeyTable({{kTab, kaNextField},
                     {kShiftTab, kaPrevField},
                     {kDown, kaNextField},
                     {kUp, kaPrevField},
                     {kEnter, kaAccept},
                     {kEsc, kaQuit},
                     {kF1, kaHelp}});
}

}  // namespace textui
