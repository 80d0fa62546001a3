/*
 * Writes text to the status line and switches the mouse cursor; string resources take the same
 * null-checked path as plain text.
 */
#include "tools/status_text.h"

#include "tools/app_strings.h"
#include "uikit/status_line.h"

void setStatusText(StatusLine* line, const char* text)
{
    if (line != nullptr && line->item() != nullptr) line->item()->put(text);
}

void setStatusString(StatusLine* line, uint16_t id)
{
    setStatusText(line, appString(id).c_str());
}

void showWaitCursor(bool wait)
{
    SetCursor(LoadCursor(0, MAKEINTRESOURCE(wait ? IDC_WAIT : IDC_ARROW)));
}
