#pragma once
// The prompt for a disk of a disk set, and the question whether a restored file replaces
// the one that exists.
#include <cstdint>
#include <string>

#include "uikit/dorvex_dialog.h"

class BackupDevice;
class FileNode;
struct OperationStatus;

class MediaPromptDlg : public zDorvexDialog {
public:
    MediaPromptDlg(const char* setName, uint32_t volume, BackupDevice* device, bool newDisk, zWindow* parent);
    int command(zCommandEvt* event) override;
    bool isConfirmed() const { return confirmed_; }

private:
    bool confirmed_ = false;
    [[maybe_unused]] bool newDisk_;
    BackupDevice* device_;
    std::string setFileName_;
};

class ConfirmReplaceDlg : public zDorvexDialog {
public:
    static constexpr int kYesToAll = 1706;
    static constexpr int kNoToAll = 1707;

    ConfirmReplaceDlg(FileNode* node, const OperationStatus* status, zWindow* parent);
    int command(zCommandEvt* event) override;
    // IDYES, kYesToAll, IDNO, kNoToAll or IDCANCEL; 2 until a button is pressed.
    int getAnswer() const { return answer_; }

private:
    int answer_ = IDCANCEL;
};
