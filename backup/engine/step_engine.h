#pragma once
// The step engine: one bounded piece of an operation's walk per call, ending in the
// result handling that turns the step's result into the status record's event.
#include "backup/engine/engine_error.h"

class BackupDevice;
class DriveList;
class FileNode;
class Operation;
struct EngineWalkState;

EngineErrorCode engineStep(Operation* op, DriveList* list, BackupDevice* device);
EngineErrorCode driveStep(Operation* op, BackupDevice* device, EngineWalkState* walk);
EngineErrorCode directoryStep(Operation* op, BackupDevice* device, EngineWalkState* walk);
EngineErrorCode fileStep(Operation* op, BackupDevice* device, EngineWalkState* walk);
EngineErrorCode handleStepResult(Operation* op, BackupDevice* device, EngineErrorCode result, EngineWalkState* walk);
EngineErrorCode rebuildStep(Operation* op, BackupDevice* device, EngineWalkState* walk);
EngineErrorCode rebuildFileStep(Operation* op, BackupDevice* device, EngineWalkState* walk);
// Opens the set the device's descriptor names for reading, standing at its first record
// behind the set header.
EngineErrorCode openSetToRead(BackupDevice* device);
// 774 for the swap and map files that are never backed up.
EngineErrorCode isSwapFile(const FileNode* file);
