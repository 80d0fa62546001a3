/*
 * Carries an operation through many short calls. A derived run hands its arguments to runWalk,
 * which sets up on the first call, then takes one engine step per call and returns that step's
 * code. The status record holds the state between calls: run 0 means not started, while run 4 or
 * event 9 makes runWalk close a backup's catalog and write the log's last line.
 */
#include "backup/engine/operation.h"

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/step_engine.h"
#include "platform/dos/dos_files.h"

Operation::Operation(uint16_t kind)
    : kind_(kind),
      walk_(std::make_unique<EngineWalkState>()),
      log_(std::make_unique<OperationLog>()),
      buffer_(std::make_unique<uint8_t[]>(kBufferSize))
{
}

Operation::Operation(const OperationSettings& settings) : Operation(settings.getKind())
{
    selectionMode_ = settings.getSelectionMode();
    if (!settings.getLogName().empty())
        log_->setName(settings.getLogName().c_str());
}

Operation::~Operation() = default;

EngineErrorCode Operation::run(DriveList*, BackupDevice*, CatalogFile*)
{
    if (!isLogOpen())
        openLog(1);
    return 0xFFFF;
}

EngineErrorCode Operation::openLog(uint16_t stamps)
{
    if (!log_)
        return 0xFFFF;
    if (log_->getName().empty()) {
        std::string name;
        if (dos::tempFileName("LOG", name) != 0)
            return eDosFileWrite;
        log_->setName(name.c_str());
    }
    log_->setTimeStamps(stamps);
    if (const int rc = log_->open(4, 0))
        return errnoToCode(rc);
    return errnoToCode(log_->rewind());
}

EngineErrorCode Operation::openLog(const char* name, uint16_t stamps)
{
    if (!log_)
        return 0xFFFF;
    // The log is closed under its old name first. An empty new name makes the other openLog pick a
    // temporary one.
    log_->close();
    log_->setName(name);
    return openLog(stamps);
}

EngineErrorCode Operation::reopenLog(uint16_t stamps)
{
    if (!log_)
        return 0xFFFF;
    log_->setTimeStamps(stamps);
    if (const int rc = log_->open(3, 0))
        return errnoToCode(rc);
    return errnoToCode(log_->seekToEnd());
}

void Operation::closeLog()
{
    if (log_)
        log_->close();
}

void Operation::startRun(BackupDevice* device, const char* starting)
{
    device->setOperation(this);
    // Leaving 0 here keeps runWalk from repeating the set-up on its next call.
    status.run = 3;
    if (isLogOpen()) {
        log_->writeLine(starting);
        // Stamps go off once the starting line is written; finishLog turns them on again for the
        // last line.
        log_->setTimeStamps(0);
    }
    for (CountPair& counter : counters_)
        counter.clear();
}

void Operation::finishLog(const char* finished)
{
    if (!isLogOpen())
        return;
    log_->setTimeStamps(1);
    log_->writeLine(finished);
}

EngineErrorCode Operation::runWalk(DriveList* list, BackupDevice* device, CatalogFile* catalog, const char* starting,
                                   const char* finished)
{
    if (status.run == 0) {
        startRun(device, starting);
        catalogFile_ = catalog;
    }
    if (!walk_)
        return eEngineOk;
    const EngineErrorCode rc = engineStep(this, list, device);
    if (status.run == 4 || status.event == 9) {
        if (kind_ == kOperationBackup && catalogFile_ != nullptr && catalogFile_->isOpen()) {
            const EngineErrorCode closed = errnoToCode(catalogFile_->close());
            // A failed close becomes event 9 unless an error already stands, whose code must
            // survive. The returned rc is still the step's own, so the close failure shows only in
            // the status.
            if (closed != eEngineOk && status.event != 9) {
                status.event = 9;
                status.errorCode = closed;
            }
        }
        finishLog(finished);
    }
    return rc;
}
