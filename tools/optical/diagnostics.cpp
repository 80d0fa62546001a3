/*
 * Turns the user's choice of tests into a running results dialog. The drive must be ready, and its
 * status decides whether the selection offers the write test. The modal selection is closed before
 * the results dialog opens, so its values are copied out first. The call returns once the run is
 * started; the tests themselves happen later on idle turns.
 */
#include "tools/devices/modeless.h"
#include "tools/optical/app_tavik_drive.h"
#include "tools/optical/diagnostics_dialogs.h"
#include "tools/status_text.h"

namespace {

constexpr uint16_t kNotReady = 13595;
constexpr uint16_t kCancelled = 13780;
constexpr uint8_t kRewritableBit = 0x08;

}  // namespace

void AppTavikDrive::diagnosticTests(zWindow* parent, StatusLine* statusLine)
{
    if (drive->isDriveReady() != eScsiSuccess) {
        setStatusString(statusLine, kNotReady);
        return;
    }
    drive->ioctlDriveConfigure();
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    const unsigned short writeOnce = (status.getDriveParameters() & kRewritableBit) == 0 ? 1 : 0;
    uint16_t mask = 0, loop = 0;
    uint32_t passes = 0;
    {
        DiagnosticTestsDlg selection(parent, eDiagnosticTestsTemplate, writeOnce);
        selection.modal();
        if (parent != nullptr)
            UpdateWindow(parent->hwnd());
        if (selection.isCancelled() != 0) {
            setStatusString(statusLine, kCancelled);
            return;
        }
        mask = selection.getTestMask();
        loop = selection.isLoopContinuous();
        passes = selection.getNumberOfPasses();
    }
    auto* results = new DiagnosticResultsDlg(parent, eDiagnosticResultsTemplate, mask, this);
    // A continuous run has no remaining count, so the chosen number is passed on for a limited run
    // alone.
    if (loop == 0)
        results->setPassesRemaining(passes);
    results->setLoopContinuous(loop);
    // Comes after the pass settings so that the first display already shows them.
    results->updateFields();
    showModeless(results);
    results->start();
}
