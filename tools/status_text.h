#pragma once
// Texts of the main frame's status line.
#include <cstdint>

class StatusLine;

// Shows the text on the status line; nothing without one.
void setStatusText(StatusLine* line, const char* text);
// Shows the string resource `id` on the status line.
void setStatusString(StatusLine* line, uint16_t id);
// The hourglass (wait) or the arrow cursor.
void showWaitCursor(bool wait);
