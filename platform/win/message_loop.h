#pragma once
// The layer's side of the message loop: the idle hook, the host that feeds input,
// waiting for input, the modal loops of dialogs, message boxes and menus, and pumping
// all pending work for tests.
#include <cstdint>
#include <functional>

#include "platform/win/system.h"

namespace win {

// The idle hook runs whenever a message loop (the program's own or a modal one) finds
// the queue empty; it returns true while it has more work.
void setIdleHook(std::function<bool()> hook);
void setHost(Host* host);

// Waits until a message can be retrieved; false when the host has ended.
bool waitForInput();
// Waits for raw mouse or keyboard input, dispatching timers, painting and posted
// messages meanwhile (the loops of menus and mouse tracking); false when the host ends.
bool waitForRawInput();
// Retrieves without waiting; the filters are those of PeekMessage.
bool peekMessage(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove);
// Runs one modal loop until done() is true or the host ends; keeps timers, painting and
// the idle hook going. Returns false when it ended because the host did.
bool runModalLoop(const std::function<bool()>& done, HWND dialog);
// Dispatches everything pending (posted messages, input, painting, due timers) without
// waiting; returns how many messages it dispatched.
int pumpMessages();
// Virtual milliseconds until the next timer is due; -1 when none is set.
int64_t nextTimerDelay();
// Paints every window that needs it now (what UpdateWindow does for all of them).
void paintAll();

}  // namespace win
