/*
 * Carries out the tavikpc commands that make a CD image of test tones, put a disc image in a
 * CD-ROM drive and take it out. Making a disc gathers the arguments into a ToneDiscSpec, checks
 * them as a whole and only then writes. Inserting and ejecting find the drive by its address and
 * change the image set for it in the profile.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc/ini_file.h"
#include "platform/pc/machine_profile.h"
#include "platform/pc/tool/commands.h"
#include "platform/pc/tool/profile_edit.h"
#include "platform/scsibus/cd_image.h"
#include "platform/scsibus/cd_image_writer.h"

namespace tavikpc {

namespace {

constexpr uint32_t kMaxTrackSeconds = 600;
constexpr uint32_t kMaxDataSectors = 100000;

// True for empty text as well, so callers check the length themselves.
bool allDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Accepts 1 to high and refuses zero. The limit of 6 characters keeps std::stoul from overflowing
// and also counts leading zeros, so "0000600" is refused. A number above high is still stored in
// value, which therefore counts only when the result is true.
bool parseCount(const std::string& text, uint32_t high, uint32_t& value)
{
    if (text.empty() || text.size() > 6 || !allDigits(text))
        return false;
    value = static_cast<uint32_t>(std::stoul(text));
    return value >= 1 && value <= high;
}

}  // namespace

int makeCdCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    scsibus::ToneDiscSpec spec;
    std::string path;
    for (size_t i = 0; i < args.size(); ++i) {
        uint32_t value = 0;
        if (args[i] == "--data" && i + 1 < args.size() && parseCount(args[i + 1], kMaxDataSectors, value)) {
            spec.dataSectors = value;
            ++i;
        } else if (args[i] == "--upc" && i + 1 < args.size()) {
            spec.upc = args[++i];
        } else if (path.empty() && args[i].rfind("--", 0) != 0) {
            path = args[i];
        } else if (parseCount(args[i], kMaxTrackSeconds, value)) {
            // Each tone is 110 Hz above the one before, as the size is read before the new track
            // is added: 440, 550, 660 and so on.
            spec.tones.push_back({value, static_cast<uint32_t>(440 + 110 * spec.tones.size())});
        } else {
            err << "usage: tavikpc make-cd PATH.cue [--data SECTORS] [--upc 13DIGITS] [SECONDS ...]\n";
            return 2;
        }
    }
    if (path.empty()) {
        err << "usage: tavikpc make-cd PATH.cue [--data SECTORS] [--upc 13DIGITS] [SECONDS ...]\n";
        return 2;
    }
    // An empty UPC counts as none given.
    if (!spec.upc.empty() && (spec.upc.size() != 13 || !allDigits(spec.upc))) {
        err << "tavikpc: a UPC has 13 digits, not \"" << spec.upc << "\"\n";
        return 2;
    }
    constexpr uint32_t kShortest = scsibus::kCdMinimumTrackSeconds;
    // Checked after all arguments are read. Zero data sectors means no data track, so the minimum
    // applies only to other values; it is turned from seconds into sectors to compare.
    const bool shortTone = std::any_of(spec.tones.begin(), spec.tones.end(),
                                       [](const scsibus::ToneTrack& t) { return t.seconds < kShortest; });
    if (shortTone || (spec.dataSectors != 0 && spec.dataSectors < kShortest * scsibus::kCdFramesPerSecond)) {
        err << "tavikpc: a track lasts at least " << kShortest << " seconds (a data track "
            << kShortest * scsibus::kCdFramesPerSecond << " sectors)\n";
        return 2;
    }
    // Also applies when only --data was given, so the data track is then followed by the default
    // tones.
    if (spec.tones.empty())
        spec.tones = scsibus::defaultTones();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        err << "tavikpc: " << path << " exists; it is left as it is\n";
        return 1;
    }
    std::string error;
    if (!scsibus::writeToneDisc(path, spec, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    out << "Created " << path << ": " << spec.tones.size() << " audio track" << (spec.tones.size() == 1 ? "" : "s")
        << (spec.dataSectors ? " after a data track" : "") << ".\n";
    return 0;
}

int insertDiscCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2) {
        err << "usage: tavikpc insert-disc ADAPTER:ID[:LUN] PATH.cue\n";
        return 2;
    }
    std::string error;
    std::error_code ec;
    std::string cue = std::filesystem::absolute(args[1], ec).string();
    // The image is opened just to prove that it can be read, before the profile is touched. The
    // absolute path keeps the entry independent of the directory the command was run in.
    if (!scsibus::CdImage::open(cue, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    pc::Profile profile;
    const pc::TargetProfile* target = nullptr;
    // setImage runs only once findDrive has set target.
    if (!findDrive(args[0], pc::DeviceKind::Cdrom, "CD-ROM drive", profile, target, err) || !setImage(profile, *target, cue, err))
        return 1;
    out << "Inserted " << cue << " into the CD-ROM drive at " << args[0] << ".\n";
    return 0;
}

int ejectDiscCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 1) {
        err << "usage: tavikpc eject-disc ADAPTER:ID[:LUN]\n";
        return 2;
    }
    pc::Profile profile;
    const pc::TargetProfile* target = nullptr;
    // The empty path takes the medium out and leaves the drive itself in place.
    if (!findDrive(args[0], pc::DeviceKind::Cdrom, "CD-ROM drive", profile, target, err) || !setImage(profile, *target, "", err))
        return 1;
    out << "The CD-ROM drive at " << args[0] << " is empty.\n";
    return 0;
}

}  // namespace tavikpc
