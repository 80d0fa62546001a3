/*
 * Lets the user pick tests and passes, then runs them and counts their failures. The selection
 * starts from the preferences and leaves its result in members that are read after it closes. The
 * results dialog registers an idle step; each call handles one table entry, and the last entry
 * closes the pass. Failures go through addFailure, which keeps the list, the counters and the
 * fields together. Stop, closing and the last pass all end in finish, which unregisters the step.
 */
#include "tools/optical/diagnostics_dialogs.h"

#include <cstdio>
#include <cstring>

#include "platform/zapp/app.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/devices/field_texts.h"
#include "tools/optical/app_tavik_drive.h"

namespace {

// Selection dialog.
constexpr int kStartButton = 100;
constexpr int kCancelButton = 101;
constexpr int kInternalBox = 102;
constexpr int kReadBox = 103;
constexpr int kWriteReadBox = 104;
constexpr int kCapacityBox = 105;
constexpr int kSeekBox = 106;
constexpr int kLoopBox = 107;
constexpr int kPassesEdit = 108;

// Results dialog.
constexpr int kErrorList = 100;
constexpr int kTotalField = 101;
constexpr int kInternalField = 102;
constexpr int kCapacityField = 103;
constexpr int kSeekField = 104;
constexpr int kReadField = 105;
constexpr int kWriteReadField = 106;
constexpr int kStopButton = 107;
constexpr int kCurrentPassField = 108;
constexpr int kCompleteField = 109;
constexpr int kRemainingField = 110;
constexpr int kCloseButton = 111;
constexpr int kStatusField = 112;

constexpr uint16_t kHaltedText = 13726;
constexpr uint16_t kCompleteText = 13727;
constexpr uint16_t kCommandStatusText = 13710;
constexpr uint16_t kSenseText = 13711;
constexpr uint16_t kCapacityLine = 13712;
constexpr uint16_t kInternalLine = 13713;
constexpr uint16_t kSeekLine = 13714;
constexpr uint16_t kSeekSectorLine = 13715;
constexpr uint16_t kReadLine = 13716;
constexpr uint16_t kWriteReadLine = 13717;
constexpr uint16_t kSectorSizeText = 13729;
// Reason 1 takes text 13730 and reason 7 takes 13736, so the texts must stay consecutive and in
// the order of the reasons.
constexpr uint16_t kFirstReasonText = 13730;   // reasons 1 to 7
constexpr uint32_t kLastReason = 7;

constexpr uint16_t kLoopsPreference = 234;
constexpr uint16_t kMaskPreference = 236;

// Sets the table size, the wrap of the test index and the point at which a pass ends, so it must
// match the number of entries.
constexpr uint16_t kTests = 5;

// The tests in the order a pass runs them: mask bit and name text.
struct TestEntry {
    uint16_t bit;
    uint16_t name;
};
// The run order differs from the bit order: capacity has bit 0x02 but runs first. The write test
// comes last, after the reading tests.
constexpr TestEntry kRunOrder[kTests] = {
    {eTestCapacity, 13720}, {eTestInternal, 13719}, {eTestSeek, 13721}, {eTestRead, 13722}, {eTestWriteRead, 13723},
};

// The selection dialog's boxes and their mask bits.
struct BoxBit {
    int box;
    uint16_t bit;
};
constexpr BoxBit kBoxes[] = {
    {kInternalBox, eTestInternal}, {kCapacityBox, eTestCapacity}, {kSeekBox, eTestSeek},
    {kReadBox, eTestRead},         {kWriteReadBox, eTestWriteRead},
};

std::string commandStatusLine(const IoctlErr& err)
{
    return appFormat(kCommandStatusText, err.getCommandStatus(), err.getSenseKey(), err.getSenseCode());
}

}  // namespace

DiagnosticTestsDlg::DiagnosticTestsDlg(zWindow* parent, zResId id, unsigned short writeOnce)
    : OpticalDialog(parent, id),
      writeOnce(writeOnce),
      passes_(std::make_unique<zNumEdit>(this, kPassesEdit, 0L, 0xFFFFFFFFL))
{
    fields.add(this, {}, {kInternalBox, kCapacityBox, kSeekBox, kReadBox, kWriteReadBox, kLoopBox});
    // A stored count of 0 stands for a continuous run, which is why the loop box is checked from
    // it.
    numberOfPasses = gAppPreferences.getWord(kLoopsPreference);
    testMask = gAppPreferences.getWord(kMaskPreference);
    fields.setCheck(kLoopBox, numberOfPasses == 0);
    passes_->setValue(static_cast<long>(numberOfPasses));
    if (writeOnce == 0) {
        // Write-once cartridges alone get the write test. The bit is dropped here so that a stored
        // preference cannot check the hidden box.
        testMask &= static_cast<uint16_t>(~eTestWriteRead);
        EnableWindow(fields.checkBox(kWriteReadBox)->hwnd(), FALSE);
        ShowWindow(fields.checkBox(kWriteReadBox)->hwnd(), SW_HIDE);
    } else {
        EnableWindow(fields.checkBox(kWriteReadBox)->hwnd(), TRUE);
        ShowWindow(fields.checkBox(kWriteReadBox)->hwnd(), SW_SHOW);
    }
    for (const BoxBit& b : kBoxes)
        fields.setCheck(b.box, (testMask & b.bit) != 0);
    centerDialog();
}

DiagnosticTestsDlg::~DiagnosticTestsDlg() = default;

int DiagnosticTestsDlg::command(zCommandEvt* event)
{
    if (event->cmd() == kStartButton) {
        long passes = 0;
        // A count that is no number keeps the dialog open rather than running some other count.
        if (!passes_->value(passes)) {
            MessageBeep(0);
            SetFocus(passes_->hwnd());
            return 1;
        }
        // The member starts as 1, so a dialog that closes without Start counts as cancelled.
        cancelled = 0;
        numberOfPasses = static_cast<uint32_t>(passes);
        loopContinuously = fields.checkBox(kLoopBox)->check() != 0 ? 1 : 0;
        // Zero follows the same convention as the stored preference, whatever number is still in
        // the edit field.
        if (loopContinuously != 0)
            numberOfPasses = 0;
        testMask = 0;
        for (const BoxBit& b : kBoxes)
            if (fields.checkBox(b.box)->check() != 0 && (b.bit != eTestWriteRead || writeOnce != 0))
                testMask |= b.bit;
        endModal(kStartButton);
        return 1;
    }
    if (event->cmd() == kCancelButton) {
        cancelled = 1;
        endModal(kCancelButton);
        return 1;
    }
    return OpticalDialog::command(event);
}

DiagnosticResultsDlg::DiagnosticResultsDlg(zWindow* parent, zResId id, unsigned short testMask, AppTavikDrive* device)
    : OpticalDialog(parent, id, device->getTavikDrive()),
      testMask(testMask),
      errors_(std::make_unique<zListBoxBase>(this, kErrorList)),
      device(device)
{
    fields.add(this, {kTotalField, kInternalField, kCapacityField, kSeekField, kReadField, kWriteReadField,
                      kCurrentPassField, kCompleteField, kRemainingField, kStatusField});
    // Close stays disabled while tests can still run; finish enables it.
    EnableWindow(item(kCloseButton), FALSE);
    centerDialog();
}

DiagnosticResultsDlg::~DiagnosticResultsDlg()
{
    // The registered step holds a pointer to this dialog, so it must be gone before the object is.
    if (idleToken_ != 0 && zApp::current() != nullptr)
        zApp::current()->removeIdle(idleToken_);
}

void DiagnosticResultsDlg::start()
{
    stopped = 0;
    // The dialog has to outlive the registration because the step captures it. The token is kept
    // for finish and the destructor; without an application object nothing is registered and no
    // test runs.
    if (zApp::current() != nullptr)
        idleToken_ = zApp::current()->addIdle([this] { return diagsExecute(); });
}

void DiagnosticResultsDlg::setLoopContinuous(unsigned short on)
{
    loopContinuously = on;
    // Empties the remaining field once; updatePasses then leaves it alone for the whole continuous
    // run.
    if (on != 0) {
        passesRemaining = 0;
        fields.setText(kRemainingField, "");
    }
}

void DiagnosticResultsDlg::updateFields()
{
    updateErrorFields();
    updatePasses();
}

void DiagnosticResultsDlg::updateErrorFields()
{
    fields.setText(kCapacityField, withSeparators(capacityFailures));
    fields.setText(kInternalField, withSeparators(internalFailures));
    fields.setText(kSeekField, withSeparators(seekFailures));
    fields.setText(kReadField, withSeparators(readFailures));
    fields.setText(kWriteReadField, withSeparators(writeReadFailures));
    fields.setText(kTotalField, withSeparators(totalFailures));
}

void DiagnosticResultsDlg::updatePasses()
{
    fields.setText(kCurrentPassField, withSeparators(currentPass));
    fields.setText(kCompleteField, withSeparators(passesComplete));
    if (loopContinuously == 0)
        fields.setText(kRemainingField, withSeparators(passesRemaining));
}

// Ends the run for Stop, for closing and for the last pass. In the last case it is called from
// inside the idle step, whose return value then follows from the stopped flag.
void DiagnosticResultsDlg::finish(uint16_t text)
{
    if (idleToken_ != 0 && zApp::current() != nullptr)
        zApp::current()->removeIdle(idleToken_);
    // Zero marks the step as removed, so the destructor does not remove it a second time.
    idleToken_ = 0;
    stopped = 1;
    EnableWindow(item(kStopButton), FALSE);
    EnableWindow(item(kCloseButton), TRUE);
    fields.setText(kStatusField, appString(text));
}

// Closes one pass. With 3 passes, the first call leaves 2 remaining, current pass 2 and 1
// complete; the third leaves 0 remaining, current pass still 3 and 3 complete.
void DiagnosticResultsDlg::incPassNumber()
{
    if (loopContinuously != 0) {
        ++currentPass;
        ++passesComplete;
    } else {
        --passesRemaining;
        // The current pass moves on only if another one follows, so the final display does not
        // name a pass that is not run.
        if (passesRemaining != 0)
            ++currentPass;
        else
            finish(kCompleteText);
        ++passesComplete;
    }
    updatePasses();
}

// The index runs from 0 to 4 and then starts again at 0 for the next pass.
void DiagnosticResultsDlg::nextTest() { currentTest = static_cast<uint16_t>((currentTest + 1) % kTests); }

// The list box's add result is not checked: a line it refuses is lost, the counters go on.
void DiagnosticResultsDlg::addFailure(const std::string& line, uint32_t& counter)
{
    errors_->send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // The counter is the caller's member for the failed test, so it and the total rise together
    // and the total stays the sum of the five.
    ++counter;
    ++totalFailures;
    updateErrorFields();
}

void DiagnosticResultsDlg::runTest()
{
    const TestEntry& test = kRunOrder[currentTest];
    // A test that was not chosen uses up its idle turn without work; diagsExecute still moves the
    // index on, so the pass ends at the same place.
    if ((testMask & test.bit) == 0)
        return;
    fields.setText(kStatusField, appString(test.name));
    // The branches below take a nonzero command status as the cause of the failure, so a status
    // left by an earlier test must not remain.
    ioctlError.clearErrorInfo();
    char aspiText[eOpticalMessageSize];
    const unsigned long pass = currentPass;
    switch (test.bit) {
    case eTestCapacity:
        // A failure without a command status means that the capacity was read but the sector size
        // was not accepted.
        if (device->testCapacity(ioctlError) == 0)
            addFailure(appFormat(kCapacityLine, pass) +
                           (ioctlError.getCommandStatus() != 0 ? commandStatusLine(ioctlError) : appString(kSectorSizeText)),
                       capacityFailures);
        break;
    case eTestInternal:
        if (device->testInternalDiagnostics(ioctlError, sense) == 0)
            addFailure(appFormat(kInternalLine, pass) + (ioctlError.getCommandStatus() != 0
                                                             ? commandStatusLine(ioctlError)
                                                             : std::string(getAspiErrorString(sense, aspiText))),
                       internalFailures);
        break;
    case eTestSeek: {
        uint32_t sector = 0;
        if (device->testSeeks(ioctlError, sense, sector) == 0)
            addFailure(ioctlError.getCommandStatus() != 0
                           ? appFormat(kSeekLine, pass) + commandStatusLine(ioctlError)
                           : appFormat(kSeekSectorLine, pass, static_cast<unsigned long>(sector)) +
                                 getAspiErrorString(sense, aspiText),
                       seekFailures);
        break;
    }
    case eTestRead: {
        uint16_t none = 0;
        if (device->testReads(ioctlError, sense, none) == 0)
            addFailure(appFormat(kReadLine, pass) + (ioctlError.getCommandStatus() != 0
                                                         ? commandStatusLine(ioctlError)
                                                         : std::string(getAspiErrorString(sense, aspiText))),
                       readFailures);
        break;
    }
    case eTestWriteRead: {
        uint32_t reason = 0;
        if (device->testWrite(ioctlError, sense, reason) == 0) {
            std::string why;
            // The test's own reason explains the failure best, so it comes first. Reason 0 falls
            // through to the driver's status and then to the sense record.
            if (reason != 0 && reason <= kLastReason)
                why = appString(static_cast<uint16_t>(kFirstReasonText + reason - 1));
            else if (ioctlError.getCommandStatus() != 0)
                why = commandStatusLine(ioctlError);
            else
                why = getAspiErrorString(sense, aspiText);
            addFailure(appFormat(kWriteReadLine, pass) + why, writeReadFailures);
            // Drops the write test from the remaining passes after its first failure, so it is
            // listed at most once per run. The other tests go on, and the stored preference is not
            // changed.
            testMask &= static_cast<uint16_t>(~eTestWriteRead);
        }
        break;
    }
    default:
        break;
    }
}

int DiagnosticResultsDlg::diagsExecute()
{
    runTest();
    // Must look at the index before nextTest wraps it. The pass ends here even when the write test
    // is not selected.
    if (currentTest == kTests - 1)
        incPassNumber();
    nextTest();
    Yield();
    // The step stays registered until the run ends; while it does, the loop keeps calling it.
    return stopped == 0 ? 1 : 0;
}

int DiagnosticResultsDlg::command(zCommandEvt* event)
{
    switch (event->cmd()) {
    case kStopButton:
        // After the run has ended, a late Stop must not replace the completion text with the
        // halted one.
        if (stopped == 0)
            finish(kHaltedText);
        return 1;
    case kCloseButton:
        endModal(kCloseButton);
        return 1;
    case IDCANCEL:
        // Closed from its system menu while running: the run stops first.
        if (stopped == 0)
            finish(kHaltedText);
        endModal(IDCANCEL);
        return 1;
    default:
        return OpticalDialog::command(event);
    }
}

// Picks a text by the request status and, for 0x04, by the adapter and target statuses. An
// unlisted combination gives an empty string. The caller's buffer must hold eOpticalMessageSize
// bytes, and the returned pointer is that same buffer.
char* getAspiErrorString(const ScsiSenseData& sense, char* text)
{
    std::string result;
    switch (sense.getSrbStatus()) {
    case 0x02: result = appString(13696); break;
    case 0x80: result = appString(13698); break;
    case 0x81: result = appString(13699); break;
    case 0x82: result = appString(13700); break;
    case 0x04:
        switch (sense.getHostAdapterStatus()) {
        case 0x11: result = appString(13702); break;
        case 0x12: result = appString(13703); break;
        case 0x13: result = appString(13704); break;
        case 0x14: result = appString(13705); break;
        default: break;
        }
        // Runs after the adapter switch, so a listed target status replaces the adapter's text
        // when both are present.
        switch (sense.getTargetStatus()) {
        // Shows the sense key, the low nibble of byte 2, and the additional sense code in byte 12.
        case 0x02: result = appFormat(kSenseText, sense.getByte(2) & 0x0F, sense.getByte(12)); break;
        case 0x08: result = appString(13708); break;
        case 0x18: result = appString(13709); break;
        default: break;
        }
        break;
    default:
        break;
    }
    // Cuts a longer text to fit and still ends it with a null character.
    std::snprintf(text, eOpticalMessageSize, "%s", result.c_str());
    return text;
}
