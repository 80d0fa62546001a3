#pragma once
// Panora, the outside settings DLL: the path of the drivers' settings file, one load and one
// dialog operation per Windows program for its preferences record, and the user names of
// SCSI devices. Preferences and names live in PANORA.INI of the Windows directory; the
// programs rely only on the record offsets they read.
#include <cstddef>
#include <cstdint>

#include "platform/win/windows.h"

namespace panora {

// The records the programs allocate and Panora fills.
constexpr size_t kScsiStructSize = 258;             // the tools program
constexpr size_t kBackupPreferencesSize = 2802;      // the backup program
constexpr size_t kPlayerSettingsSize = 0x7B + 32;    // the CD player: up to the LED font face

// The dialogs of the preference operations.
constexpr int kToolsApplicationPage = 405, kToolsDiagnosticsPage = 406, kToolsFormatPage = 407,
              kToolsHistoryPage = 408;
constexpr int kBackupPreferencesPage = 425;
constexpr int kPlayerStartupPage = 410, kPlayerViewPage = 411, kPlayerFontPage = 412, kPlayerColorPage = 413;

// SETDEVICENAME's errors (0 is success).
constexpr int kNameCancelled = 1, kNameNotStored = 2;

// Where the settings file is, as a DOS path (tests point it elsewhere).
void setSettingsFilePath(const char* dosPath);
// Forgets what the previous PC's run left in the DLL (tests).
void reset();

}  // namespace panora

// Ordinal 40: a far pointer to the full DOS path of TVKSCSI.INI, valid for the whole run.
const char* FINDTHEINI();

// The tools program: fills the 258-byte record with the saved preferences (flags unused, 0).
int GETSCSISETTINGS(void* record, int flags);
// Shows preference page 405..408 over the owner; OK saves and refills the record. 0 when
// saved, 1 when cancelled.
int MAKESCSIDIALOG(HWND owner, void* record, int page);

// The backup program, ordinal 35: fills the 2802-byte record; ordinal 33: the dialog 425.
int GETBACKUPSETTINGS(void* record, int flags);
int MAKEBACKUPDIALOG(HWND owner, void* record, int page);

// The CD player, ordinal 13: fills the settings record; ordinal 16: settings page 410..413,
// 0 when the record changed, nonzero when there is nothing to apply.
int GETPLAYERSETTINGS(void* record, int flags);
int MAKEPLAYERDIALOG(HWND owner, void* record, int page);

// The stored user name of the device (adapter, SCSI id, LUN, peripheral type) copied into
// the buffer (at most size - 1 characters); the buffer is left as it is when none is
// stored. 1 when a name was copied, 0 otherwise.
int GETDEVICENAME(uint16_t id, uint16_t lun, uint16_t host, uint16_t type, char* buffer, uint16_t size);
// Lets the user edit the name (the inquiry text shown beside it) and stores it: 0 when
// stored (the buffer holds the new name), else kNameCancelled or kNameNotStored.
int SETDEVICENAME(HWND owner, uint16_t id, uint16_t lun, uint16_t host, uint16_t type,
                  const char* inquiryText, char* nameBuffer, uint16_t size);
