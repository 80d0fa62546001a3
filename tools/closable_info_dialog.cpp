/*
 * Ends the dialog with the id of OK or Cancel as its result, and returns 0 for other commands.
 */
#include "tools/closable_info_dialog.h"

int ClosableInfoDialog::command(zCommandEvt* event)
{
    if (event->cmd() != IDCANCEL && event->cmd() != IDOK)
        return 0;
    endModal(static_cast<int>(event->cmd()));
    return 1;
}
