#pragma once
// The modal dialog that drives an operation: one engine step per idle call, the engine's
// questions answered, the progress shown and the operation report written.
#include <cstdint>
#include <string>

#include "uikit/dorvex_dialog.h"

class BackupDevice;
class CatalogFile;
class DriveList;
class FileNode;
class Operation;
class ProgressPane;
class TapeDevice;
class zTextStream;

class ProgressDlg : public zDorvexDialog {
public:
    static constexpr uint32_t kStepBudget = 32768;
    enum RunState : uint16_t { eRunning = 0, ePaused = 1, eFinished = 3 };

    // The caller keeps the operation, the list, the device, the catalog file and the report.
    ProgressDlg(Operation* operation, DriveList* list, BackupDevice* device, CatalogFile* catalog,
                zTextStream* report, zWindow* parent);
    ~ProgressDlg() override;

    static ProgressDlg* current() { return current_; }

    void installIdleStep();
    void removeIdleStep();
    int idleStep();
    int command(zCommandEvt* event) override;
    int dispatch(zEvent* event) override;
    bool askAbort();

    void updatePercent();
    void writeReportTitle();
    void writeReportTotals();
    void reportFatalError();
    void reportIncompleteFile(FileNode* file);
    void reportFileError(const char* path);

    uint16_t getCancelled() const { return cancelled_; }
    uint16_t getRunState() const { return runState_; }
    uint16_t getFailureCount() const { return failures_; }
    ProgressPane* getPane() const { return pane_; }

    // Remembered by the busy callback across a rewind.
    HCURSOR savedCursor = 0;

private:
    bool reporting() const;
    bool isTape() const;
    bool endsScan() const;
    std::string currentFilePath() const;
    void answerReplace();
    void answerMediumRequest(bool forReading);
    void finish();

    static ProgressDlg* current_;

    DriveList* list_;
    Operation* operation_;
    BackupDevice* device_;
    CatalogFile* catalog_;
    uint16_t runState_ = eRunning;
    zTextStream* report_;
    uint16_t failures_ = 0;
    uint8_t busy_ = 0;
    ProgressPane* pane_ = nullptr;
    uint16_t cancelled_ = 0;
    int idleToken_ = 0;
};

void progressBusyCallback(TapeDevice* device, int busy);
