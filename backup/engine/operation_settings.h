#pragma once
// What the user chose for one operation, carried from the window to the operation,
// and the backup script that can fill it.
#include <cstdint>
#include <string>

#include "backup/engine/backup_script.h"

class OperationSettings {
public:
    OperationSettings();
    ~OperationSettings();
    OperationSettings(const OperationSettings&) = delete;
    OperationSettings& operator=(const OperationSettings&) = delete;

    void setKind(uint16_t kind) { kind_ = kind; }
    uint16_t getKind() const { return kind_; }
    // 0 every file; otherwise files decided by tags and criteria.
    void setSelectionMode(uint16_t mode) { selectionMode_ = mode; }
    uint16_t getSelectionMode() const { return selectionMode_; }
    void setClearArchive(uint16_t flag) { clearArchive_ = flag; }
    uint16_t getClearArchive() const { return clearArchive_; }
    // 0 ask, 1 always overwrite, 2 never overwrite.
    void setOverwriteMode(uint16_t mode) { overwriteMode_ = mode; }
    uint16_t getOverwriteMode() const { return overwriteMode_; }
    // Empty: the log makes a temporary name when it is opened.
    void setLogName(const std::string& name) { logName_ = name; }
    const std::string& getLogName() const { return logName_; }

    int readScript(const std::string& fileName);
    int writeScript(const std::string& fileName) const;
    // Copies the script into these settings and the current drive list's criteria.
    int applyScript();

    BackupScript& getScript() { return script_; }
    const BackupScript& getScript() const { return script_; }

private:
    uint16_t kind_ = 0;
    uint16_t selectionMode_ = 0;
    uint16_t clearArchive_ = 0;
    uint16_t overwriteMode_ = 0;
    std::string logName_;
    BackupScript script_;
};
