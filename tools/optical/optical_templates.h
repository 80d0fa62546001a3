/*
 * Numbers the dialog templates from 9016 to 9027 and from 9039 to 9043. A template is looked up by
 * its number at run time, so a number changed here must change in the resource script as well.
 */
#pragma once
// The dialog templates of the optical drive entry (tools/optical/optical.rc).
constexpr int eChangeIdLunTemplate = 9016;
constexpr int eDriveInfoTemplate = 9017;
constexpr int eDriverInfoTemplate = 9018;
constexpr int eWormMediaTemplate = 9019;
constexpr int eRewritableMediaTemplate = 9020;
constexpr int eDiagnosticTestsTemplate = 9021;
constexpr int eFormatSelectTemplate = 9022;
constexpr int eFormatVolumeTemplate = 9023;
constexpr int eFormatConfirmTemplate = 9024;
constexpr int eDiagnosticResultsTemplate = 9025;
constexpr int eLastErrorTemplate = 9026;
constexpr int eHistoryTemplate = 9027;
constexpr int eConstraintTemplate = 9039;
constexpr int eCacheInfoTemplate = 9040;
constexpr int eChangeAddressTemplate = 9041;
constexpr int eMountTemplate = 9042;
constexpr int eHistoryUserTemplate = 9043;
