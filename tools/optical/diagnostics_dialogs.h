#pragma once
// Diagnostics: the modal choice of tests and passes, and the modeless results dialog that
// runs one test of the current pass on every idle turn of the message loop until Stop or
// the end of the passes, listing every failure. Failures never stop a run.
#include <cstdint>
#include <memory>

#include "tavikdvr.h"
#include "tools/optical/optical_dialog.h"
#include "tools/optical/optical_templates.h"

class AppTavikDrive;

// Test mask bits, the same in the preferences and both dialogs.
constexpr uint16_t eTestInternal = 0x01;
constexpr uint16_t eTestCapacity = 0x02;
constexpr uint16_t eTestSeek = 0x04;
constexpr uint16_t eTestRead = 0x08;
constexpr uint16_t eTestWriteRead = 0x10;

class DiagnosticTestsDlg : public OpticalDialog {
public:
    DiagnosticTestsDlg(zWindow* parent, zResId id, unsigned short writeOnce);
    ~DiagnosticTestsDlg() override;
    int command(zCommandEvt* event) override;

    uint16_t isCancelled() const { return cancelled; }
    uint16_t isLoopContinuous() const { return loopContinuously; }
    uint32_t getNumberOfPasses() const { return numberOfPasses; }
    uint16_t getTestMask() const { return testMask; }

private:
    uint16_t cancelled = 1;
    uint16_t loopContinuously = 0;
    uint16_t writeOnce;
    uint32_t numberOfPasses = 0;
    uint16_t testMask = 0;
    std::unique_ptr<zNumEdit> passes_;
};

class DiagnosticResultsDlg : public OpticalDialog {
public:
    DiagnosticResultsDlg(zWindow* parent, zResId id, unsigned short testMask, AppTavikDrive* device);
    ~DiagnosticResultsDlg() override;
    int command(zCommandEvt* event) override;

    void setLoopContinuous(unsigned short on);
    void setPassesRemaining(uint32_t passes) { passesRemaining = passes; }
    void updateFields();
    void updateErrorFields();
    void updatePasses();
    void incPassNumber();
    void nextTest();
    // One idle step: the test of the current index. Busy (1) while the run goes on.
    int diagsExecute();
    // Registers the step with the application's idle list.
    void start();
    uint16_t isStopped() const { return stopped; }

private:
    void runTest();
    void addFailure(const std::string& line, uint32_t& counter);
    void finish(uint16_t text);

    uint16_t testMask;
    uint16_t currentTest = 0;
    uint16_t stopped = 0;
    uint16_t loopContinuously = 0;
    uint32_t capacityFailures = 0;
    uint32_t internalFailures = 0;
    uint32_t seekFailures = 0;
    uint32_t readFailures = 0;
    uint32_t writeReadFailures = 0;
    uint32_t totalFailures = 0;
    uint32_t currentPass = 1;
    uint32_t passesComplete = 0;
    uint32_t passesRemaining = 1;
    std::unique_ptr<zListBoxBase> errors_;
    IoctlErr ioctlError;
    ScsiSenseData sense;
    AppTavikDrive* device;
    int idleToken_ = 0;
};

// The text of a failed SCSI command by the statuses kept in its sense record (256 bytes).
char* getAspiErrorString(const ScsiSenseData& sense, char* text);
