#pragma once
// The tools program's state shared by its parts: the circular device list and the entry the
// commands act on, the one log and the preferences record.
#include "tools/app_device.h"
#include "tools/app_preferences.h"
#include "tools/log_file.h"

extern AppDevice* firstDevice;
extern AppDevice* currentDevice;
extern Log logFile;
extern ScsiStruct gAppPreferences;
