/*
 * Turns a CUE sheet and its BIN file into a disc addressed by sector, and reads cooked or raw
 * sectors from it. CdImage::open parses the sheet into a temporary list, opens the BIN, works out
 * where the tracks lie, and last takes the volume names from the side file or the volume
 * descriptor. Two scales run side by side: disc positions count the pregaps that the BIN does not
 * hold, file positions do not. A read therefore finds its track first and then compares with
 * fileSectors to see whether the BIN has bytes for that sector. The reads share one stream and
 * move its position.
 */
#include "platform/scsibus/cd_image.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/dos/text_case.h"
#include "platform/scsibus/cd_sector_code.h"

namespace scsibus {

namespace {

constexpr uint32_t kVolumeDescriptorSector = 16;

// A track while the sheet is being parsed. index1 counts frames in the BIN only; the disc position
// in track.start is known once the pregaps up to this track are added up.
struct SheetTrack {
    CdTrack track;
    bool hasIndex1 = false;
    uint32_t index1 = 0;   // frames from the start of the BIN, in this track's sector size
    uint32_t pregap = 0;   // silence before INDEX 01 that the BIN does not hold
    unsigned line = 0;
};

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits a sheet line into words; a double-quoted word may hold blanks.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= line.size())
            break;
        std::string w;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            // A quote that is never closed takes the rest of the line; i then ends past the line's
            // size, which the loop conditions allow for.
            if (end == std::string::npos)
                end = line.size();
            w = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                w += line[i++];
        }
        out.push_back(w);
    }
    return out;
}

// Converts mm:ss:ff to a plain frame count without taking off the lead-in, since sheet times count
// from the start of the BIN: 01:00:10 gives 60 * 75 + 10 = 4510. `frames` is left alone on
// failure.
bool parseMsf(const std::string& text, uint32_t& frames)
{
    unsigned m = 0, s = 0, f = 0;
    char c1 = 0, c2 = 0;
    std::istringstream in(text);
    if (!(in >> m >> c1 >> s >> c2 >> f) || c1 != ':' || c2 != ':' || s > 59 || f > 74 || m > 99)
        return false;
    frames = (m * 60 + s) * kCdFramesPerSecond + f;
    return true;
}

bool allDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool parseNumber(const std::string& text, unsigned low, unsigned high, unsigned& value)
{
    // The length and digit checks come before std::stoul, which would throw on text without a
    // number or on one too large.
    if (text.empty() || text.size() > 3 || !allDigits(text))
        return false;
    value = static_cast<unsigned>(std::stoul(text));
    return value >= low && value <= high;
}

bool isUpc(const std::string& digits)
{
    return digits.size() == 13 && allDigits(digits);
}

std::string fromPadded(const uint8_t* p, size_t n)
{
    std::string s(reinterpret_cast<const char*>(p), n);
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

}  // namespace

// Two decimal digits, tens in the high nibble: 74 becomes 0x74. Hundreds are dropped.
uint8_t cdBcd(unsigned value) { return static_cast<uint8_t>(value / 10 % 10 << 4 | value % 10); }

void cdRawHeader(uint32_t sector, uint8_t* out)
{
    std::memset(out, 0, 16);
    // Sets bytes 1 to 10, so the 12-byte sync pattern keeps the zeros at both its ends. The
    // address and mode follow it: sector 0 is 00:02:00, which gives 00 02 00 01.
    std::memset(out + 1, 0xFF, 10);
    uint8_t m = 0, s = 0, f = 0;
    cdMsfOf(sector, m, s, f);
    out[12] = cdBcd(m);
    out[13] = cdBcd(s);
    out[14] = cdBcd(f);
    out[15] = 1;
}

void cdUpcBytes(const std::string& upc, uint8_t* out)
{
    // Digits past the end of the text count as 0. This fills the fourteenth nibble of a 13-digit
    // code, and turns an empty one into seven zero bytes.
    auto digit = [&](size_t i) { return i < upc.size() ? static_cast<unsigned>(upc[i] - '0') & 0x0F : 0u; };
    for (size_t i = 0; i < 7; ++i)
        out[i] = static_cast<uint8_t>(digit(2 * i) << 4 | digit(2 * i + 1));
}

std::unique_ptr<CdImage> CdImage::open(const std::string& cuePath, std::string& error)
{
    namespace fs = std::filesystem;
    std::ifstream cue(cuePath);
    if (!cue) {
        error = cuePath + ": cannot be read";
        return nullptr;
    }
    std::unique_ptr<CdImage> image(new CdImage);
    image->cuePath_ = cuePath;
    auto fail = [&](unsigned line, const std::string& what) {
        error = cuePath + ":" + std::to_string(line) + ": " + what;
        return nullptr;
    };

    std::vector<SheetTrack> sheet;
    std::string fileName;
    std::string line;
    unsigned lineNo = 0;
    while (std::getline(cue, line)) {
        // Sheets saved as UTF-8 by other tools may open with a byte order mark.
        if (++lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        std::vector<std::string> w = words(line);
        if (w.empty())
            continue;
        std::string cmd = dos::upperCase(w[0]);
        if (cmd == "FILE") {
            // The frame positions of all tracks count from the start of one BIN, and a second file
            // would need its own origin.
            if (!fileName.empty())
                return fail(lineNo, "only one FILE per sheet is supported");
            if (w.size() != 3 || dos::upperCase(w[2]) != "BINARY")
                return fail(lineNo, "expected FILE \"name\" BINARY");
            fileName = w[1];
        } else if (cmd == "TRACK") {
            unsigned number = 0;
            if (fileName.empty())
                return fail(lineNo, "TRACK before FILE");
            if (w.size() != 3 || !parseNumber(w[1], 1, 99, number))
                return fail(lineNo, "expected TRACK nn MODE");
            // The first track may have any number from 1 to 99; after it each must be one higher
            // than the last.
            if (!sheet.empty() && number != sheet.back().track.number + 1u)
                return fail(lineNo, "tracks must be numbered one after another");
            // The sector size starts as 2352, so of the modes below only MODE1/2048 has to change
            // it.
            SheetTrack t;
            t.line = lineNo;
            t.track.number = static_cast<uint8_t>(number);
            std::string mode = dos::upperCase(w[2]);
            if (mode == "AUDIO") {
                t.track.mode = CdTrackMode::Audio;
            } else if (mode == "MODE1/2048") {
                t.track.mode = CdTrackMode::Mode1Cooked;
                t.track.sectorSize = kCdCookedSectorSize;
            } else if (mode == "MODE1/2352") {
                t.track.mode = CdTrackMode::Mode1Raw;
            } else if (mode == "MODE2/2352") {
                t.track.mode = CdTrackMode::Mode2Raw;
            } else {
                return fail(lineNo, "unsupported track mode " + w[2]);
            }
            if (!t.track.isAudio())
                t.track.control = kCdControlDataTrack;
            sheet.push_back(t);
        } else if (cmd == "INDEX") {
            unsigned index = 0;
            uint32_t frames = 0;
            if (sheet.empty())
                return fail(lineNo, "INDEX before TRACK");
            if (w.size() != 3 || !parseNumber(w[1], 0, 99, index) || !parseMsf(w[2], frames))
                return fail(lineNo, "expected INDEX nn mm:ss:ff");
            // Other indexes are checked for form and then dropped. A gap marked by INDEX 00 thus
            // stays with the previous track, which runs up to this track's INDEX 01.
            if (index == 1) {
                sheet.back().hasIndex1 = true;
                sheet.back().index1 = frames;
            }
        } else if (cmd == "PREGAP") {
            uint32_t frames = 0;
            if (sheet.empty() || w.size() != 2 || !parseMsf(w[1], frames))
                return fail(lineNo, "expected PREGAP mm:ss:ff inside a TRACK");
            sheet.back().pregap = frames;
        } else if (cmd == "FLAGS") {
            if (sheet.empty())
                return fail(lineNo, "FLAGS before TRACK");
            // Flags are added to the bits TRACK has set, so a data track keeps its data bit. SCMS
            // is accepted and changes nothing.
            for (size_t i = 1; i < w.size(); ++i) {
                std::string flag = dos::upperCase(w[i]);
                if (flag == "DCP")
                    sheet.back().track.control |= kCdControlCopyPermitted;
                else if (flag == "PRE")
                    sheet.back().track.control |= 0x10;
                else if (flag == "4CH")
                    sheet.back().track.control |= 0x80;
                else if (flag != "SCMS")
                    return fail(lineNo, "unknown flag " + w[i]);
            }
        } else if (cmd == "CATALOG") {
            if (w.size() != 2 || !isUpc(w[1]))
                return fail(lineNo, "CATALOG needs 13 digits");
            image->upc_ = w[1];
        } else if (cmd != "REM" && cmd != "TITLE" && cmd != "PERFORMER" && cmd != "SONGWRITER" && cmd != "ISRC" &&
                   cmd != "POSTGAP" && cmd != "CDTEXTFILE") {
            return fail(lineNo, "unknown command " + w[0]);
        }
    }
    if (sheet.empty())
        return fail(lineNo, "no tracks");
    // Can only be checked once the whole sheet is read, because INDEX lines follow their TRACK;
    // the saved line number lets the message point at the track.
    for (const SheetTrack& t : sheet)
        if (!t.hasIndex1)
            return fail(t.line, "track without INDEX 01");

    fs::path bin = fs::path(fileName);
    // A relative BIN name is taken from the sheet's folder, not from the current directory.
    if (bin.is_relative())
        bin = fs::path(cuePath).parent_path() / bin;
    image->binPath_ = bin.string();
    std::error_code ec;
    if (!fs::is_regular_file(bin, ec))
        return fail(0, "BIN file " + image->binPath_ + " is missing");
    image->binSize_ = fs::file_size(bin, ec);
    image->bin_.open(bin, std::ios::binary);
    if (!image->bin_)
        return fail(0, "BIN file " + image->binPath_ + " cannot be read");

    uint32_t pregaps = 0;
    // Places each track in the BIN and on the disc. Say track 1 is MODE1/2048 at 00:00:00, and
    // track 2 is audio at 00:10:00 with a PREGAP of 00:02:00. Track 2 then has fileOffset 750 *
    // 2048 = 1536000, as the frames before it have track 1's sector size, and start 750 + 150 =
    // 900.
    for (size_t i = 0; i < sheet.size(); ++i) {
        SheetTrack& t = sheet[i];
        if (i == 0) {
            t.track.fileOffset = static_cast<uint64_t>(t.index1) * t.track.sectorSize;
        } else {
            const SheetTrack& p = sheet[i - 1];
            // Keeps the unsigned subtraction below from wrapping. Equal positions pass and leave
            // the previous track without sectors in the BIN.
            if (t.index1 < p.index1)
                return fail(t.line, "INDEX 01 before the previous track's");
            t.track.fileOffset = p.track.fileOffset + static_cast<uint64_t>(t.index1 - p.index1) * p.track.sectorSize;
        }
        pregaps += t.pregap;
        t.track.start = t.index1 + pregaps;
    }
    const SheetTrack& last = sheet.back();
    // Must precede the subtraction below, which is unsigned. The division then drops an incomplete
    // sector at the end of the BIN.
    if (image->binSize_ < last.track.fileOffset)
        return fail(last.line, "the BIN file ends before this track");
    uint32_t lastFrames = static_cast<uint32_t>((image->binSize_ - last.track.fileOffset) / last.track.sectorSize);
    // The last position Red Book addresses can name is 99:59:74.
    constexpr uint64_t kLongestDisc = 100ull * 60 * kCdFramesPerSecond - kCdLeadInFrames;
    if (static_cast<uint64_t>(last.track.start) + lastFrames > kLongestDisc)
        return fail(last.line, "the disc would be longer than 99:59:74");
    image->leadOut_ = last.track.start + lastFrames;
    // A second pass, because a track's length needs the start of the next one. In the example
    // above track 1 gets length 900 but fileSectors 750, and its last 150 sectors are the pregap.
    for (size_t i = 0; i < sheet.size(); ++i) {
        CdTrack t = sheet[i].track;
        t.length = (i + 1 < sheet.size() ? sheet[i + 1].track.start : image->leadOut_) - t.start;
        t.fileSectors = i + 1 < sheet.size() ? sheet[i + 1].index1 - sheet[i].index1 : lastFrames;
        image->tracks_.push_back(t);
    }

    fs::path side = fs::path(cuePath).replace_extension(".cdinfo");
    bool namesGiven = false;
    if (fs::exists(side, ec)) {
        std::ifstream in(side);
        unsigned n = 0;
        while (std::getline(in, line)) {
            ++n;
            std::string text = trim(line);
            if (text.empty() || text[0] == ';' || dos::upperCase(text) == "[DISC]")
                continue;
            size_t eq = text.find('=');
            if (eq == std::string::npos) {
                error = side.string() + ":" + std::to_string(n) + ": expected key=value";
                return nullptr;
            }
            std::string key = dos::upperCase(trim(text.substr(0, eq)));
            std::string value = trim(text.substr(eq + 1));
            // Stays null for UPC, which has its own check and replaces a CATALOG number from the
            // sheet, and for unknown keys, which are refused.
            std::string* target = key == "VOLUMEID"        ? &image->names_.volumeId
                                  : key == "COPYRIGHT"     ? &image->names_.copyrightFile
                                  : key == "ABSTRACT"      ? &image->names_.abstractFile
                                  : key == "BIBLIOGRAPHIC" ? &image->names_.bibliographicFile
                                                           : nullptr;
            if (key == "UPC") {
                if (!isUpc(value)) {
                    error = side.string() + ":" + std::to_string(n) + ": UPC needs 13 digits";
                    return nullptr;
                }
                image->upc_ = value;
            } else if (target != nullptr) {
                // The same widths as the volume descriptor fields that namesFromVolumeDescriptor
                // reads.
                size_t longest = key == "VOLUMEID" ? 32 : 37;
                if (value.size() > longest) {
                    error = side.string() + ":" + std::to_string(n) + ": " + key + " is at most " +
                            std::to_string(longest) + " characters";
                    return nullptr;
                }
                *target = value;
                // One name given here, even an empty one, is enough to leave the volume descriptor
                // unread; names not given then stay empty.
                namesGiven = true;
            } else {
                error = side.string() + ":" + std::to_string(n) + ": unknown key " + key;
                return nullptr;
            }
        }
    }
    // Has to come after the tracks are stored and the BIN is open, since it reads a sector through
    // readCooked.
    if (!namesGiven)
        image->namesFromVolumeDescriptor();
    return image;
}

void CdImage::namesFromVolumeDescriptor()
{
    // Looks in the first data track, at sector 16 counted from that track's start. Without such a
    // track, with one too short or with a failed read, the names stay empty.
    auto data = std::find_if(tracks_.begin(), tracks_.end(), [](const CdTrack& t) { return !t.isAudio(); });
    uint8_t pvd[kCdCookedSectorSize];
    if (data == tracks_.end() || data->length <= kVolumeDescriptorSector ||
        !readCooked(data->start + kVolumeDescriptorSector, pvd))
        return;
    // Type 1 with the identifier CD001 marks an ISO 9660 primary volume descriptor; with other
    // contents the fixed offsets below would pick up arbitrary bytes.
    if (pvd[0] != 1 || std::memcmp(pvd + 1, "CD001", 5) != 0)
        return;
    names_.volumeId = fromPadded(pvd + 40, 32);
    names_.copyrightFile = fromPadded(pvd + 702, 37);
    names_.abstractFile = fromPadded(pvd + 739, 37);
    names_.bibliographicFile = fromPadded(pvd + 776, 37);
}

const CdTrack* CdImage::trackAt(uint32_t sector) const
{
    // Comparing the distance from the start avoids a sum that could overflow, and a track of
    // length 0 never matches. Sectors before the first track's start belong to no track and give
    // null.
    for (const CdTrack& t : tracks_)
        if (sector >= t.start && sector - t.start < t.length)
            return &t;
    return nullptr;
}

const CdTrack* CdImage::track(uint8_t number) const
{
    // Searched by number, not used as an index, because the first track need not be number 1.
    for (const CdTrack& t : tracks_)
        if (t.number == number)
            return &t;
    return nullptr;
}

bool CdImage::readFile(uint64_t offset, uint8_t* out, uint32_t count)
{
    // The offset is compared first so that binSize_ - offset cannot wrap.
    if (offset > binSize_ || count > binSize_ - offset)
        return false;
    // An earlier short read leaves the stream in a failed state, in which seekg and read would do
    // nothing.
    bin_.clear();
    bin_.seekg(static_cast<std::streamoff>(offset));
    bin_.read(reinterpret_cast<char*>(out), count);
    return static_cast<uint32_t>(bin_.gcount()) == count;
}

bool CdImage::readCooked(uint32_t sector, uint8_t* out)
{
    const CdTrack* t = trackAt(sector);
    if (t == nullptr || t->isAudio())
        return false;
    uint32_t relative = sector - t->start;
    if (relative >= t->fileSectors) {
        // A pregap the BIN does not hold reads as zeros.
        std::memset(out, 0, kCdCookedSectorSize);
        return true;
    }
    uint64_t at = t->fileOffset + static_cast<uint64_t>(relative) * t->sectorSize;
    // Steps over what precedes the user data: 12 bytes of sync and 4 of header in raw mode 1, and
    // 8 more of subheader in mode 2. Sector 10 of a raw mode 1 track is thus read from 10 * 2352 +
    // 16 = 23536 bytes after the track's offset.
    uint32_t skip = t->mode == CdTrackMode::Mode1Raw ? 16 : t->mode == CdTrackMode::Mode2Raw ? 24 : 0;
    return readFile(at + skip, out, kCdCookedSectorSize);
}

bool CdImage::readRaw(uint32_t sector, uint8_t* out)
{
    const CdTrack* t = trackAt(sector);
    if (t == nullptr)
        return false;
    uint32_t relative = sector - t->start;
    // Handled before the pregap test, so a pregap sector of a cooked track also gets a header and
    // error codes, around zeros from readCooked.
    if (t->mode == CdTrackMode::Mode1Cooked) {
        cdRawHeader(sector, out);
        if (!readCooked(sector, out + 16))
            return false;
        // Runs last because the codes are computed from the header and data already in the buffer.
        cdMode1ErrorCodes(out);
        return true;
    }
    if (relative >= t->fileSectors) {
        std::memset(out, 0, kCdRawSectorSize);
        return true;
    }
    return readFile(t->fileOffset + static_cast<uint64_t>(relative) * t->sectorSize, out, kCdRawSectorSize);
}

}  // namespace scsibus
