/*
 * Defines the shared globals; both device pointers start out null.
 */
#include "tools/app_state.h"

AppDevice* firstDevice = nullptr;
AppDevice* currentDevice = nullptr;
Log logFile;
ScsiStruct gAppPreferences;
