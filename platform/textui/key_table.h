#pragma once
// Key tables: which kit action a key stands for in a dialog once the focused
// control has passed on it. A table is plain data so it can be saved and restored.
#include <cstdint>
#include <cstddef>
#include <vector>

namespace textui {

enum KitAction : uint8_t {
    kaNone,
    kaNextField,   // focus the next control
    kaPrevField,   // focus the previous control
    kaAccept,      // press the focused button, else the default button
    kaQuit,        // leave with the quit command
    kaHelp,        // the help command
};

struct KeyBinding {
    uint16_t key;
    KitAction action;
};

class KeyTable {
public:
    KeyTable() = default;
    explicit KeyTable(std::vector<KeyBinding> bindings) : bindings_(std::move(bindings)) {}
    KitAction lookup(uint16_t key) const;
    void bind(uint16_t key, KitAction action);
    bool operator==(const KeyTable&) const;

private:
    std::vector<KeyBinding> bindings_;
};

// Tab, Shift-Tab, Up and Down between controls; Enter accepts; Esc quits.
KeyTable standardDialogKeys();

}  // namespace textui
