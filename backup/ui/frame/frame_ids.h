#pragma once
// The main frame's command identifiers (each also the number of its status-line help text),
// its menus and the identifiers of its panes and options-panel fields.
#include "platform/win/windows.h"

constexpr UINT kCmdEnter = 113;
constexpr UINT kCmdBegin = 261;
constexpr UINT kCmdExit = 263;
constexpr UINT kCmdBackup = 264;
constexpr UINT kCmdRestore = 265;
constexpr UINT kCmdVerify = 266;
constexpr UINT kCmdExpandOne = 513;
constexpr UINT kCmdExpandBranch = 514;
constexpr UINT kCmdExpandAll = 515;
constexpr UINT kCmdCollapseBranch = 516;
constexpr UINT kCmdTagBranch = 517;
constexpr UINT kCmdUntagBranch = 518;
constexpr UINT kCmdTag = 519;
constexpr UINT kCmdUntag = 520;
constexpr UINT kCmdTagFiles = 769;
constexpr UINT kCmdUntagFiles = 770;
constexpr UINT kCmdToggleFiles = 771;
constexpr UINT kCmdClearFiles = 772;
constexpr UINT kCmdCriteria = 773;
constexpr UINT kCmdPartialDetails = 774;
constexpr UINT kCmdSplit = 775;
constexpr UINT kCmdNameOnly = 1025;
constexpr UINT kCmdAllDetails = 1026;
constexpr UINT kCmdSortByName = 1027;
constexpr UINT kCmdSortByType = 1028;
constexpr UINT kCmdSortBySize = 1029;
constexpr UINT kCmdSortByDate = 1030;
constexpr UINT kCmdReverseSort = 1031;
constexpr UINT kCmdBackupInfo = 1032;
constexpr UINT kCmdAbout = 1281;
constexpr UINT kCmdHelpIndex = 1282;
constexpr UINT kCmdHelpSearch = 1283;
constexpr UINT kCmdHelpContents = 1284;
constexpr UINT kCmdHelpMenus = 1285;
constexpr UINT kCmdHelpTopics = 1286;
constexpr UINT kCmdHelpGlossary = 1287;
constexpr UINT kCmdToRestore = 1537;
constexpr UINT kCmdToVerify = 1538;
constexpr UINT kCmdFormatTape = 1539;
constexpr UINT kCmdRewindTape = 1540;
constexpr UINT kCmdPreferences = 1542;
constexpr UINT kCmdToBackup = 1543;
constexpr UINT kCmdFindBackup = 1545;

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
