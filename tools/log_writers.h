#pragma once
// The blocks of the tools program's log: 80-column lines, every block opened by a title framed
// by rule lines of "=". Every writer does nothing while the log is not open.
#include <cstdint>

#include "tools/app_preferences.h"
#include "tools/log_file.h"

class AppDevice;
class AspiHostInquirySrb;
class ScsiInquiryData;

constexpr int eLogWidth = 80;

void writeLogHeader(Log& log);
void writeLogTitle(Log& log, const char* title);
void writeStringToLog(Log& log, const char* text);
void writeDeviceInfoToLog(Log& log, AppDevice* device);
void writeInquiryToLog(Log& log, ScsiInquiryData& data);
void writeHostInquiryToLog(Log& log, AspiHostInquirySrb& srb);
// Upper-cases `path` in place for the block's title.
void writeFileToLog(Log& log, char* path);
void writeConfigSysToLog(Log& log);
void writeAutoexecBatToLog(Log& log);
void writeWinIniToLog(Log& log);
void writeSystemIniToLog(Log& log);
void writeTavikScsiIniToLog(Log& log);
void writeSystemInfoToLog(Log& log);
void writeAppPreferencesToLog(Log& log, ScsiStruct* prefs);
void writeDiagsPreferencesToLog(Log& log, unsigned short testMask, unsigned short loops);
void writeFormatPreferencesToLog(Log& log, ScsiStruct* prefs);
void writeHistoryPreferencesToLog(Log& log, unsigned short markMask);
