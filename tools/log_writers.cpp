/*
 * Formats the blocks of the text log: opening header, device details, inquiry data, copied system
 * files, system information and preferences. The writers do nothing when the log is not open,
 * build their lines from appString texts and device or preference values, and commit at the end so
 * that a finished block is flushed from the stream's buffer. Copied files come together in
 * writeFileToLog, and the preference writers share preferenceBlock, which supplies title, spacing
 * and commit around their own lines.
 */
#include "tools/log_writers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "aspisrb.h"
#include "platform/dos/dos_files.h"
#include "platform/dlls/panora/panora.h"
#include "platform/dlls/utilon/utilon.h"
#include "platform/dos/text_case.h"
#include "platform/win/windows.h"
#include "scsicdb.h"
#include "tools/app_device.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/date_time_texts.h"
#include "tools/device_texts.h"
#include "tools/system_helpers.h"

namespace {

constexpr uint16_t kLogFileTitle = 13841;
constexpr uint16_t kCurrentDeviceTitle = 13858;
constexpr uint16_t kAddressLabel = 13850;
constexpr uint16_t kAddressFormat = 13784;
constexpr uint16_t kLogicalNameLabel = 11146;
constexpr uint16_t kVendorLabel = 11157;
constexpr uint16_t kManagerLabel = 13802;
constexpr uint16_t kProductLabel = 13801;
constexpr uint16_t kTypeLabel = 13810;

// The longest piece of a copied file on one log line.
constexpr int kFilePiece = 80;

std::string ruleLine()
{
    char out[eLogWidth + 48];
    return PADCH(out, "=", '=', eLogWidth);
}

std::string centredLine(const std::string& text)
{
    char out[eLogWidth + 48];
    // Text that already fills the width is returned as it is, which also keeps long text out of
    // the fixed buffer.
    if (text.size() >= static_cast<size_t>(eLogWidth)) return text;
    return CENTERCH(out, text.c_str(), '=', eLogWidth);
}

// Drops the error number, so a failed write does not stop the rest of the block. An empty text
// gives a blank line.
void line(Log& log, const std::string& text) { log.writeln(text.c_str(), 1); }

// A label of the pane with the second of its two trailing blanks removed.
std::string label(uint16_t id)
{
    std::string text = appString(id);
    // Turns "Type:  " into "Type: " but leaves a single trailing blank alone. The length test
    // keeps the index from running below zero on short texts.
    if (text.size() >= 2 && text[text.size() - 1] == ' ' && text[text.size() - 2] == ' ') text.pop_back();
    return text;
}

}  // namespace

void writeLogHeader(Log& log)
{
    if (!log.isValid()) return;
    line(log, ruleLine());
    line(log, centredLine(appString(kLogFileTitle)));
    line(log, centredLine(" " + todayLongDateText() + "   " + currentTimeText() + " "));
    line(log, ruleLine());
    line(log, "");
    // The banner is committed before the device block, which adds nothing after its title when
    // there is no current device.
    log.commit();
    writeLogTitle(log, appString(kCurrentDeviceTitle).c_str());
    writeDeviceInfoToLog(log, currentDevice);
}

void writeLogTitle(Log& log, const char* title)
{
    if (!log.isValid()) return;
    line(log, ruleLine());
    line(log, centredLine(title));
    line(log, ruleLine());
    log.commit();
}

void writeStringToLog(Log& log, const char* text)
{
    if (!log.isValid()) return;
    log.writeln(text, 1);
    log.commit();
}

void writeDeviceInfoToLog(Log& log, AppDevice* device)
{
    if (!log.isValid() || device == nullptr) return;
    char text[eAppTextSize];
    line(log, "");
    line(log, appString(kAddressLabel) + appFormat(kAddressFormat, device->getAspiHostAdapterNumber(),
                                                   device->getScsiId(), device->getScsiLun()));
    // A host adapter entry has no logical name line, and its vendor field is shown under the
    // manager label.
    const bool host = device->getIconId() == eIconHostAdapter;
    // The getters reuse the one text buffer, so each line is written before the next value is
    // fetched.
    if (!host) line(log, label(kLogicalNameLabel) + device->getScsiDeviceName(text));
    line(log, label(host ? kManagerLabel : kVendorLabel) + device->getScsiVendorId(text));
    line(log, label(kProductLabel) + device->getScsiProductId(text));
    line(log, label(kTypeLabel) + getPeripheralTypeText(device->getScsiDeviceType(), text, sizeof text));
    line(log, "");
    log.commit();
}

namespace {

constexpr uint16_t kInquiryTypeLabel = 11019;
constexpr uint16_t kInquiryAnsiLabel = 11018;
constexpr uint16_t kInquiryProductLabel = 11020;
constexpr uint16_t kInquiryVendorLabel = 11024;
constexpr uint16_t kInquiryRevisionLabel = 11021;

// One box line of a SCSI-2 inquiry: its text and whether each of its two boxes is checked.
struct InquiryBoxLine {
    uint16_t text;
    bool (*left)(const ScsiInquiryData&);
    bool (*right)(const ScsiInquiryData&);
};

// True when at least one bit of the mask is set, so a mask of several bits tests for a nonzero
// field.
bool bit(const ScsiInquiryData& d, uint32_t byte, uint8_t mask) { return (d.getByte(byte) & mask) != 0; }

const InquiryBoxLine kInquiryBoxes[] = {
    {13853, [](const ScsiInquiryData& d) { return bit(d, 1, 0x80); }, [](const ScsiInquiryData& d) { return bit(d, 7, 0x10); }},
    {13854, [](const ScsiInquiryData& d) { return bit(d, 7, 0x80); }, [](const ScsiInquiryData& d) { return bit(d, 7, 0x08); }},
    {13855, [](const ScsiInquiryData& d) { return bit(d, 7, 0x40); }, [](const ScsiInquiryData& d) { return bit(d, 7, 0x02); }},
    {13856, [](const ScsiInquiryData& d) { return bit(d, 7, 0x20); }, [](const ScsiInquiryData& d) { return bit(d, 7, 0x01); }},
    {13857, [](const ScsiInquiryData& d) { return bit(d, 2, 0x38); }, [](const ScsiInquiryData& d) { return d.getByte(2) >= 0x40; }},
};

// Character positions in the box texts that the X replaces; a change to the layout of those texts
// must be matched here.
constexpr size_t kLeftBox = 1;
constexpr size_t kRightBox = 25;

void markBox(std::string& text, size_t column, bool on)
{
    // A text too short to hold the column is left unchanged instead of being written past its end.
    if (on && column < text.size()) text[column] = 'X';
}

}  // namespace

void writeInquiryToLog(Log& log, ScsiInquiryData& data)
{
    if (!log.isValid()) return;
    char text[eAppTextSize];
    line(log, "");
    // The mask drops the top three bits, so a first byte of 0x25 is looked up as type 5.
    line(log, appString(kInquiryTypeLabel) + " " + getPeripheralTypeText(data.getByte(0) & 0x1F, text, sizeof text));
    line(log, appString(kInquiryAnsiLabel) + " " + getAnsiVersionText(data.getByte(2) & 7, text, sizeof text));
    line(log, appString(kInquiryProductLabel) + " " + data.getProductId(text));
    line(log, appString(kInquiryVendorLabel) + " " + data.getVendorId(text));
    line(log, appString(kInquiryRevisionLabel) + " " + data.getRevisionLevel(text));
    line(log, "");
    // The low four bits of byte 3 give the response format. The boxes are written for format 2
    // alone, since the flag bytes have this meaning there.
    if ((data.getByte(3) & 0x0F) == 2) {
        for (const InquiryBoxLine& box : kInquiryBoxes) {
            std::string boxes = appString(box.text);
            markBox(boxes, kLeftBox, box.left(data));
            markBox(boxes, kRightBox, box.right(data));
            line(log, boxes);
        }
        line(log, "");
    }
    log.commit();
}

void writeHostInquiryToLog(Log& log, AspiHostInquirySrb& srb)
{
    if (!log.isValid()) return;
    // Serves both name getters in turn; the first name is already in the log when the second
    // overwrites it.
    char name[17];
    line(log, appFormat(13885, srb.getByte(8)));
    line(log, appFormat(13886, srb.getByte(9)));
    line(log, appString(13887) + srb.getHostAdapterName(name));
    line(log, appString(13888) + srb.getAspiManagerName(name));
    line(log, "");
    log.commit();
}

// Changes the caller's path to upper case in place, so it needs a writable string. The path stays
// as it was when the file cannot be opened, and nothing is logged then.
void writeFileToLog(Log& log, char* path)
{
    if (!log.isValid() || path == nullptr) return;
    const int handle = dos::sopen(path, dos::oRdOnly | dos::oText, dos::shDenyNO);
    if (handle < 0) return;
    FILE* file = dos::fdopen(handle, "rt");
    if (file == nullptr) {
        dos::close(handle);
        return;
    }
    // The cast to unsigned char matters for accented letters, as toupper is undefined for negative
    // values other than EOF.
    for (char* p = path; *p != 0; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    writeLogTitle(log, (std::string(" ") + path + " ").c_str());
    line(log, "");
    // fgets takes at most 79 characters, and writeln ends a piece that has no line feed of its
    // own. A line of 100 characters therefore becomes two log lines of 79 and 21.
    char piece[kFilePiece];
    while (fgets(piece, sizeof piece, file) != nullptr) log.writeln(piece, 1);
    line(log, "");
    fclose(file);
    log.commit();
}

namespace {

void writeBootFileToLog(Log& log, const char* name)
{
    if (!log.isValid()) return;
    const int16_t drive = getBootDrive();
    // Drives count from 1 for A, so 3 gives "C:\" before the name. A number outside 1 to 26 has no
    // letter and writes nothing.
    if (drive < 1 || drive > 26) return;
    std::string path = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + name;
    writeFileToLog(log, path.data());
}

void writeWindowsFileToLog(Log& log, const char* name)
{
    if (!log.isValid()) return;
    char directory[eFileNameSize];
    GetWindowsDirectory(directory, sizeof directory);
    std::string path = directory;
    // Windows returns its directory without a trailing backslash unless it is a root, so
    // "C:\WINDOWS" gets one added and "C:\" does not.
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
    writeFileToLog(log, path.data());
}

}  // namespace

void writeConfigSysToLog(Log& log) { writeBootFileToLog(log, "CONFIG.SYS"); }

void writeAutoexecBatToLog(Log& log) { writeBootFileToLog(log, "AUTOEXEC.BAT"); }

void writeWinIniToLog(Log& log) { writeWindowsFileToLog(log, "WIN.INI"); }

void writeSystemIniToLog(Log& log) { writeWindowsFileToLog(log, "SYSTEM.INI"); }

void writeSystemInfoToLog(Log& log)
{
    if (!log.isValid()) return;
    writeLogTitle(log, appString(13848).c_str());
    char directory[eFileNameSize];
    GetWindowsDirectory(directory, sizeof directory);
    line(log, appString(13842) + dos::upperCase(directory));
    GetSystemDirectory(directory, sizeof directory);
    line(log, appString(13843) + dos::upperCase(directory));
    // The low word is the Windows version with the major number in its low byte; the high word is
    // the DOS version with the major number in its high byte. For example 0x06160A03 gives Windows
    // 3 and 10, and DOS 6 and 22.
    const DWORD version = GetVersion();
    line(log, appString(13844) + appFormat(13500, version & 0xFF, (version >> 8) & 0xFF));
    line(log, appString(13847) + appFormat(13502, (version >> 24) & 0xFF, (version >> 16) & 0xFF));
    line(log, appString(13845) + appString(getWindowsModeText()));
    line(log, "");
    log.commit();
}

void writeTavikScsiIniToLog(Log& log)
{
    if (!log.isValid()) return;
    const char* found = FINDTHEINI();
    if (found == nullptr) return;
    // Copied because writeFileToLog rewrites the path it is given.
    std::string path = found;
    writeFileToLog(log, path.data());
}

namespace {

constexpr uint16_t kYesText = 13871;
constexpr uint16_t kNoText = 13872;

std::string yesNo(bool on) { return appString(on ? kYesText : kNoText); }

// A preference block: its title, an empty line, its lines, an empty line.
template <class Lines>
void preferenceBlock(Log& log, uint16_t title, Lines lines)
{
    // Tested before the callback runs, so the lines are not formatted for a closed log. The
    // callback is used within this call, which is why the callers may capture their arguments by
    // reference.
    if (!log.isValid()) return;
    writeLogTitle(log, appString(title).c_str());
    line(log, "");
    lines();
    line(log, "");
    log.commit();
}

// Lines of "[ ]" boxes, one per text, checked by the bits of the mask from bit 0 up.
void boxLines(Log& log, uint16_t firstText, int count, unsigned mask)
{
    // The texts must have consecutive ids. With a count of 4 and a mask of 5, the first and third
    // lines are checked; bits beyond the count are ignored.
    for (int i = 0; i < count; ++i)
        line(log, std::string((mask >> i) & 1 ? "[X]" : "[ ]") + appString(static_cast<uint16_t>(firstText + i)));
}

}  // namespace

void writeAppPreferencesToLog(Log& log, ScsiStruct* prefs)
{
    // Checked here because the lambda dereferences prefs; preferenceBlock knows nothing of it.
    if (prefs == nullptr) return;
    preferenceBlock(log, 13873, [&] {
        line(log, label(11154) + appString(prefs->getMode() == 0 ? 11155 : 11156));
        line(log, appString(13867) + prefs->getLogDirectory());
        line(log, appString(13868) + prefs->getLogName());
        line(log, appString(13869) + yesNo(prefs->getLongErase() != 0));
        line(log, appString(13870) + yesNo(prefs->getScanIdsAndLuns() != 0));
    });
}

void writeDiagsPreferencesToLog(Log& log, unsigned short testMask, unsigned short loops)
{
    preferenceBlock(log, 13874, [&] {
        boxLines(log, 13860, 4, testMask);
        // A loop count of 0 answers yes on this line, and the count itself is still written on the
        // next.
        line(log, appString(13877) + yesNo(loops == 0));
        line(log, appFormat(13878, loops));
    });
}

void writeFormatPreferencesToLog(Log& log, ScsiStruct* prefs)
{
    if (prefs == nullptr) return;
    preferenceBlock(log, 13875, [&] {
        line(log, appString(13879) + appString(prefs->getCartridgeFormat() == 0 ? 13880 : 13881));
        line(log, appFormat(13882, prefs->getNumberOfFats()));
        // The setting is a flag and not a size: zero prints 64 and anything else prints 128.
        line(log, appFormat(13883, prefs->getFatSize() != 0 ? 128 : 64));
        line(log, appString(13884) + yesNo(prefs->getZeroCartridge() != 0));
    });
}

void writeHistoryPreferencesToLog(Log& log, unsigned short markMask)
{
    // Bits 0 to 6 of the mask go with the texts 13833 to 13839.
    preferenceBlock(log, 13876, [&] { boxLines(log, 13833, 7, markMask); });
}
