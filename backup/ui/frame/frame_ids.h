#pragma once
// The main frame's command identifiers (each also the number of its status-line help text),
// its menus and the identifiers of its panes and options-panel fields. The commands are
// #defines because frame.rc includes this file and reads only its #define lines.
#include "platform/win/windows.h"

#define kCmdEnter 113
#define kCmdBegin 261
#define kCmdExit 263
#define kCmdBackup 264
#define kCmdRestore 265
#define kCmdVerify 266
#define kCmdExpandOne 513
#define kCmdExpandBranch 514
#define kCmdExpandAll 515
#define kCmdCollapseBranch 516
#define kCmdTagBranch 517
#define kCmdUntagBranch 518
#define kCmdTag 519
#define kCmdUntag 520
#define kCmdTagFiles 769
#define kCmdUntagFiles 770
#define kCmdToggleFiles 771
#define kCmdClearFiles 772
#define kCmdCriteria 773
#define kCmdPartialDetails 774
#define kCmdSplit 775
#define kCmdNameOnly 1025
#define kCmdAllDetails 1026
#define kCmdSortByName 1027
#define kCmdSortByType 1028
#define kCmdSortBySize 1029
#define kCmdSortByDate 1030
#define kCmdReverseSort 1031
#define kCmdBackupInfo 1032
#define kCmdAbout 1281
#define kCmdHelpIndex 1282
#define kCmdHelpSearch 1283
#define kCmdHelpContents 1284
#define kCmdHelpMenus 1285
#define kCmdHelpTopics 1286
#define kCmdHelpGlossary 1287
#define kCmdToRestore 1537
#define kCmdToVerify 1538
#define kCmdFormatTape 1539
#define kCmdRewindTape 1540
#define kCmdPreferences 1542
#define kCmdToBackup 1543
#define kCmdFindBackup 1545

constexpr char kBackupMenu[] = "FILEMAN_BACKUP_MENU";
constexpr char kRestoreMenu[] = "FILEMAN_RESTORE_MENU";
constexpr char kVerifyMenu[] = "FILEMAN_VERIFY_MENU";

// Panes and fields.
constexpr int kFolderListId = 300;
constexpr int kFileListId = 301;
constexpr int kDriveListId = 302;
constexpr int kDeviceBoxId = 303;
constexpr int kSetListId = 304;
constexpr int kSetsLabelId = 305;
constexpr int kSourceLabelId = 306;
constexpr int kNameLabelId = 307;
constexpr int kNameEditId = 308;
constexpr int kCommentLabelId = 309;
constexpr int kCommentEditId = 310;
constexpr int kDestinationLabelId = 311;
constexpr int kVerifyBoxId = 312;
constexpr int kClearArchiveBoxId = 313;
constexpr int kDosPathLabelId = 314;
constexpr int kDosPathEditId = 315;
constexpr int kSubdirectoriesBoxId = 316;
