/*
 * Turns profile text into a checked Profile. loadProfile reads the file and makes its path
 * absolute, parseProfile hands the text to a Loader, and the Loader has parseIni split it and then
 * sends each section to the method for its name. Those methods check one section at a time and
 * store what they read; finish() then checks what spans sections, such as drive letters used twice
 * or a target on an undefined adapter. The first error ends the run, and its message carries the
 * path and line.
 */
#include "platform/pc/ini_file.h"
#include "platform/pc/profile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace pc {

namespace {

// What a Kind word settles for its target, and what the target's section must or may say. A row
// with needsImage set must have takesImage set as well, or no section of that kind could pass.
struct KindEntry {
    std::string_view name;
    DeviceKind kind;
    uint8_t peripheralType;  // 0xFF: taken from the Type key
    bool removable;
    bool needsImage;
    bool takesImage;  // an empty removable drive names none
};

// A disk must name its image, while the removable drives may start empty. 0xFF cannot be mistaken
// for a real type, as the Type key stops at 0x1F.
constexpr KindEntry kKinds[] = {
    {"disk", DeviceKind::Disk, 0x00, false, true, true},
    {"tape", DeviceKind::Tape, 0x01, true, false, true},
    {"worm", DeviceKind::Worm, 0x04, true, false, true},
    {"cdrom", DeviceKind::Cdrom, 0x05, true, false, true},
    {"optical", DeviceKind::Optical, 0x07, true, false, true},
    {"other", DeviceKind::Other, 0xFF, false, false, false},
};

std::string kindNames()
{
    std::string names;
    // The separator goes before each name but the first, with " or " before the last: "disk, tape,
    // worm, cdrom, optical or other". A new row in the table therefore appears in the message by
    // itself.
    for (size_t i = 0; i < std::size(kKinds); ++i)
        names += (i == 0 ? "" : i + 1 == std::size(kKinds) ? " or " : ", ") + std::string(kKinds[i].name);
    return names;
}

// The pointer leads into the constant table, so it stays valid; null means an unknown word.
const KindEntry* findKind(std::string_view name)
{
    for (const KindEntry& k : kKinds)
        if (equalsIgnoringCase(k.name, name))
            return &k;
    return nullptr;
}

// Reads a whole string as a decimal or 0x number from 0 to `max`. Signs, spaces and trailing
// characters give nullopt, as does an empty string, so callers need no further syntax check.
std::optional<uint32_t> parseNumber(std::string_view s, uint32_t max)
{
    unsigned base = 10;
    // A bare "0x" is too short for the prefix, is read as decimal and fails at the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : s) {
        // Hex letters give 10 to 15 and other characters 99, so the one comparison with the base
        // refuses "1A" as decimal and "0x1G" as hexadecimal.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                          : 99;
        if (digit >= static_cast<int>(base))
            return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
        // Tested after each digit, so the value is at most a 32-bit `max` before it is multiplied
        // and cannot overflow 64 bits. With max 255, "300" goes 3, 30, 300 and is refused.
        if (value > max)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::optional<bool> parseBool(std::string_view s)
{
    for (std::string_view yes : {"yes", "true", "on", "1"})
        if (equalsIgnoringCase(s, yes))
            return true;
    for (std::string_view no : {"no", "false", "off", "0"})
        if (equalsIgnoringCase(s, no))
            return false;
    // A word from neither list is no answer, rather than false, so that flag() can report it.
    return std::nullopt;
}

std::optional<Version> parseVersion(std::string_view s)
{
    const size_t dot = s.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    // The minor part reads as a decimal fraction: 3.1 is 3.10.
    const std::string_view fraction = s.substr(dot + 1);
    // An empty part on either side of the dot, as in "3." or ".1", fails in parseNumber.
    const auto major = parseNumber(s.substr(0, dot), 255);
    const auto minor = parseNumber(fraction, 99);
    // The length needs its own test: "3.010" has the minor value 10, which is in range, but three
    // digits.
    if (!major || !minor || fraction.size() > 2)
        return std::nullopt;
    // A single digit counts tenths: "3.1" gives minor 10, while "3.01" gives 1 and "6.22" gives
    // 22.
    return Version{static_cast<uint8_t>(*major), static_cast<uint8_t>(fraction.size() == 1 ? *minor * 10 : *minor)};
}

// Accepts plain ASCII from space to '~'. Bytes from 0x80 up fail whether char is signed or not:
// they are negative in one case and too large in the other. An empty string passes, so a caller
// that needs text must test for that.
bool isPrintableText(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A section name's words, e.g. "Target 0:3:1" -> "Target", "0:3:1".
bool splitSectionName(std::string_view name, std::string_view& word, std::string_view& rest)
{
    const size_t space = name.find(' ');
    word = name.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : name.substr(space + 1);
    // More than one space may stand between the words. A name without a space leaves `rest` empty,
    // which the adapter and target parsers refuse. Both results are views into `name` and must not
    // outlive it.
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return true;
}

// Builds one Profile from one text. The seen sections and drive letters gather during run() and
// are not cleared, so each text needs its own Loader. The methods return false after fail() has
// stored the message, and their callers pass that false straight up.
class Loader {
public:
    Loader(const std::string& path, Profile& profile) : path_(path), profile_(profile)
    {
        // Base of the relative paths in the file. A bare file name has no parent path, and
        // relative values then stay relative; loadProfile avoids this by passing an absolute path.
        base_ = std::filesystem::path(path).parent_path();
    }

    bool run(std::string_view text, std::string& error)
    {
        std::vector<IniSection> sections;
        IniError iniError;
        if (!parseIni(text, sections, iniError)) {
            error = path_ + ":" + std::to_string(iniError.line) + ": " + iniError.what;
            return false;
        }
        // Starts from the defaults, so a key the text leaves out has its default value and nothing
        // of the caller's old profile remains. A syntax error returns before this and leaves the
        // profile untouched.
        profile_ = Profile{};
        profile_.path = path_;
        bool ok = true;
        // Sections are taken in file order, which the adapter numbering depends on. Stopping at
        // the first failure keeps its message from being overwritten by a later one.
        for (const IniSection& s : sections) {
            if (!section(s)) {
                ok = false;
                break;
            }
        }
        // Run after the last section, so a target may stand before the adapter it names.
        if (ok)
            ok = finish();
        if (!ok)
            error = error_;
        return ok;
    }

private:
    // Stores the message and gives false, so that a check can report and leave in one return
    // statement.
    bool fail(unsigned line, const std::string& what)
    {
        error_ = path_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    std::string absolute(std::string_view value) const
    {
        std::filesystem::path p(value);
        if (p.is_relative())
            p = base_ / p;
        // Tidies the path as text without looking at the disk, so the file need not exist yet.
        // With the profile in /pc, "./media/disk0.img" becomes /pc/media/disk0.img.
        return p.lexically_normal().string();
    }

    bool once(const IniSection& s)
    {
        // Compares the names as written but for case. "Target 0:1" and "Target 0:1:0" pass as two
        // names here, although they mean one target; targetSection catches that pair by address.
        for (const std::string& seen : seenSections_)
            if (equalsIgnoringCase(seen, s.name))
                return fail(s.line, "section [" + s.name + "] appears twice");
        seenSections_.push_back(s.name);
        // Each key is compared with those before it, so the message points at the later of the
        // two. This also lets the section methods assign values without asking whether a key was
        // set already.
        for (size_t i = 0; i < s.entries.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (equalsIgnoringCase(s.entries[i].key, s.entries[j].key))
                    return fail(s.entries[i].line, "key " + s.entries[i].key + " appears twice in [" + s.name + "]");
        return true;
    }

    bool section(const IniSection& s)
    {
        if (!once(s))
            return false;
        std::string_view word, rest;
        splitSectionName(s.name, word, rest);
        // The four fixed sections must match by their whole name, so "PC 2" is unknown. Adapter
        // and Target match by their first word, and the rest goes to their method as number or
        // address.
        if (equalsIgnoringCase(s.name, "PC"))
            return pcSection(s);
        if (equalsIgnoringCase(s.name, "ASPI"))
            return aspiSection(s);
        if (equalsIgnoringCase(s.name, "Drives"))
            return drivesSection(s);
        if (equalsIgnoringCase(s.name, "Drivers"))
            return driversSection(s);
        if (equalsIgnoringCase(word, "Adapter"))
            return adapterSection(s, rest);
        if (equalsIgnoringCase(word, "Target"))
            return targetSection(s, rest);
        return fail(s.line, "unknown section [" + s.name + "]");
    }

    bool unknownKey(const IniSection& s, const IniEntry& e)
    {
        return fail(e.line, "unknown key " + e.key + " in [" + s.name + "]");
    }

    bool pcSection(const IniSection& s)
    {
        for (const IniEntry& e : s.entries) {
            // Picks the field to fill, so both keys share the check below; null marks a key that
            // belongs to neither.
            Version* target = equalsIgnoringCase(e.key, "DOS") ? &profile_.dos
                              : equalsIgnoringCase(e.key, "Windows") ? &profile_.windows
                                                                    : nullptr;
            if (!target)
                return unknownKey(s, e);
            const auto v = parseVersion(e.value);
            if (!v)
                return fail(e.line, e.key + " must be a version such as 6.22, not \"" + e.value + "\"");
            *target = *v;
        }
        return true;
    }

    bool aspiSection(const IniSection& s)
    {
        // Kept for finish(), where the missing Manager is reported.
        aspiLine_ = s.line;
        // The section alone means installed; an Installed key may still turn it off.
        profile_.aspiInstalled = true;
        for (const IniEntry& e : s.entries) {
            if (equalsIgnoringCase(e.key, "Installed")) {
                if (!flag(e, profile_.aspiInstalled))
                    return false;
            } else if (equalsIgnoringCase(e.key, "Manager")) {
                if (!name16(e, profile_.aspiManagerName))
                    return false;
            } else {
                return unknownKey(s, e);
            }
        }
        return true;
    }

    bool flag(const IniEntry& e, bool& out)
    {
        const auto b = parseBool(e.value);
        if (!b)
            return fail(e.line, e.key + " must be yes or no, not \"" + e.value + "\"");
        // Written after the check, so a bad value leaves the field as it was.
        out = *b;
        return true;
    }

    bool name16(const IniEntry& e, std::string& out)
    {
        // The empty test is needed because isPrintableText accepts an empty string.
        if (e.value.empty() || e.value.size() > kAspiNameLength || !isPrintableText(e.value))
            return fail(e.line, e.key + " must be 1 to 16 printable characters, not \"" + e.value + "\"");
        out = e.value;
        return true;
    }

    bool inquiryText(const IniEntry& e, size_t max, std::string& out)
    {
        // Unlike name16, this lets an empty text through: "Vendor =" counts as given.
        if (e.value.size() > max || !isPrintableText(e.value))
            return fail(e.line, e.key + " must be at most " + std::to_string(max) + " printable characters, not \"" +
                                    e.value + "\"");
        out = e.value;
        return true;
    }

    bool adapterSection(const IniSection& s, std::string_view number)
    {
        const auto n = parseNumber(number, kMaxAdapters - 1);
        if (!n)
            return fail(s.line, "an adapter section is [Adapter N] with N from 0 to 7, not [" + s.name + "]");
        // The number must equal the count of adapters read so far, because their position in the
        // list is their number. After [Adapter 0] the next has to be [Adapter 1]; [Adapter 2]
        // would leave a gap and is refused.
        if (*n != profile_.adapters.size())
            return fail(s.line, "[" + s.name + "] must follow [Adapter " + std::to_string(profile_.adapters.size()) +
                                    "]: adapters are numbered from 0 without gaps");
        // Filled locally and added at the end, so an adapter with a bad key never enters the
        // profile.
        AdapterProfile a;
        bool named = false;
        for (const IniEntry& e : s.entries) {
            if (equalsIgnoringCase(e.key, "Name")) {
                if (!name16(e, a.name))
                    return false;
                named = true;
            } else if (equalsIgnoringCase(e.key, "ScsiId")) {
                const auto id = parseNumber(e.value, kMaxTargetIds - 1);
                if (!id)
                    return fail(e.line, "ScsiId must be 0 to 7, not \"" + e.value + "\"");
                a.scsiId = static_cast<uint8_t>(*id);
            } else if (equalsIgnoringCase(e.key, "Unique")) {
                if (!uniqueBytes(e, a.unique))
                    return false;
            } else {
                return unknownKey(s, e);
            }
        }
        // Name is the one required key: ScsiId falls back to 7 and Unique to zeros.
        if (!named)
            return fail(s.line, "[" + s.name + "] needs a Name");
        profile_.adapters.push_back(a);
        return true;
    }

    bool uniqueBytes(const IniEntry& e, std::array<uint8_t, kUniqueParameterLength>& out)
    {
        std::istringstream in(e.value);
        std::string byte;
        size_t count = 0;
        // Bytes the value does not give stay 0, so "00 C8" sets the first two and leaves fourteen
        // zeros.
        out.fill(0);
        while (in >> byte) {
            // The added prefix makes parseNumber read hexadecimal: "C8" becomes "0xC8", which is
            // 200. The length test refuses longer spellings such as "0C8", whose value would fit.
            const auto v = byte.size() <= 2 ? parseNumber("0x" + byte, 0xFF) : std::nullopt;
            if (!v)
                return fail(e.line, "Unique holds hexadecimal bytes such as \"00 C8 20\"; \"" + byte + "\" is not one");
            // Tested before the store, as a seventeenth byte would land past the end of the array.
            if (count == kUniqueParameterLength)
                return fail(e.line, "Unique holds at most 16 bytes");
            out[count++] = static_cast<uint8_t>(*v);
        }
        return true;
    }

    bool targetSection(const IniSection& s, std::string_view address)
    {
        TargetProfile t;
        // finish() needs the line for its messages, when the section itself is gone.
        t.line = s.line;
        if (!targetAddress(address, t))
            return fail(s.line, "a target section is [Target A:T] or [Target A:T:L] (adapter, id 0-7, LUN 0-7), not [" +
                                    s.name + "]");
        // Keys may come in any order, so Kind may follow the keys that depend on it. The loop
        // checks each value by itself and notes what was given; the rules that join a key with the
        // kind wait until after it.
        const KindEntry* kind = nullptr;
        bool typeGiven = false, vendorGiven = false, productGiven = false, removableGiven = false;
        // Line of the last tape key seen. Lines count from 1, so 0 means none.
        unsigned tapeKeyLine = 0;
        t.revision = "1.00";
        for (const IniEntry& e : s.entries) {
            if (equalsIgnoringCase(e.key, "Kind")) {
                kind = findKind(e.value);
                if (!kind)
                    return fail(e.line, "Kind must be " + kindNames() + ", not \"" + e.value + "\"");
            } else if (equalsIgnoringCase(e.key, "Type")) {
                const auto type = parseNumber(e.value, 0x1F);
                if (!type)
                    return fail(e.line, "Type must be a peripheral device type from 0 to 31, not \"" + e.value + "\"");
                t.peripheralType = static_cast<uint8_t>(*type);
                // The value cannot show whether Type was given, since 31 is both the default and a
                // permitted type.
                typeGiven = true;
            } else if (equalsIgnoringCase(e.key, "Removable")) {
                if (!flag(e, t.removable))
                    return false;
                removableGiven = true;
            } else if (equalsIgnoringCase(e.key, "Vendor")) {
                if (!inquiryText(e, 8, t.vendor))
                    return false;
                vendorGiven = true;
            } else if (equalsIgnoringCase(e.key, "Product")) {
                if (!inquiryText(e, 16, t.product))
                    return false;
                productGiven = true;
            } else if (equalsIgnoringCase(e.key, "Revision")) {
                if (!inquiryText(e, 4, t.revision))
                    return false;
            } else if (equalsIgnoringCase(e.key, "Image")) {
                if (e.value.empty())
                    return fail(e.line, "Image needs a path");
                // Stored as a path only; whether the image exists is not asked here.
                t.image = absolute(e.value);
            } else if (equalsIgnoringCase(e.key, "BlockSize")) {
                const auto size = parseNumber(e.value, 4096);
                // parseNumber sets the upper limit, and this admits just the four sizes below it.
                if (!size || (*size != 512 && *size != 1024 && *size != 2048 && *size != 4096))
                    return fail(e.line, "BlockSize must be 512, 1024, 2048 or 4096, not \"" + e.value + "\"");
                t.blockSize = *size;
            } else if (equalsIgnoringCase(e.key, "ReadOnly")) {
                if (!flag(e, t.readOnly))
                    return false;
            } else if (equalsIgnoringCase(e.key, "Setmarks")) {
                if (!flag(e, t.setmarks))
                    return false;
                tapeKeyLine = e.line;
            } else if (equalsIgnoringCase(e.key, "EjectCommand")) {
                if (!flag(e, t.ejectCommand))
                    return false;
                tapeKeyLine = e.line;
            } else if (equalsIgnoringCase(e.key, "UnloadEjects")) {
                if (!flag(e, t.unloadEjects))
                    return false;
                tapeKeyLine = e.line;
            } else if (equalsIgnoringCase(e.key, "LoadTime")) {
                const auto ms = parseNumber(e.value, 600000);
                if (!ms)
                    return fail(e.line, "LoadTime is milliseconds from 0 to 600000, not \"" + e.value + "\"");
                t.loadMilliseconds = *ms;
                tapeKeyLine = e.line;
            } else if (equalsIgnoringCase(e.key, "BiosDrive")) {
                const auto drive = parseNumber(e.value, 0xFF);
                // parseNumber has no lower limit, so it is tested here. The field's 0, meaning not
                // served by the BIOS, comes from leaving the key out.
                if (!drive || *drive < 0x80)
                    return fail(e.line, "BiosDrive must be a hard-disk number from 0x80 to 0xFF, not \"" + e.value + "\"");
                t.biosDrive = static_cast<uint8_t>(*drive);
            } else {
                return unknownKey(s, e);
            }
        }
        if (!kind)
            return fail(s.line, "[" + s.name + "] needs a Kind");
        // Kind other has no type of its own, so Type is required there and refused for the rest.
        if (kind->peripheralType == 0xFF) {
            if (!typeGiven)
                return fail(s.line, "[" + s.name + "] of kind " + std::string(kind->name) + " needs a Type");
        } else {
            if (typeGiven)
                return fail(s.line, "[" + s.name + "]: Type belongs to kind other only; a " + std::string(kind->name) +
                                        " has its own");
            t.peripheralType = kind->peripheralType;
            // A Removable key wins over the table: a disk with "Removable = yes" is removable, and
            // without the key it is fixed.
            if (!removableGiven)
                t.removable = kind->removable;
        }
        if (kind->needsImage && t.image.empty())
            return fail(s.line, "[" + s.name + "] of kind " + std::string(kind->name) + " needs an Image");
        if (!kind->takesImage && !t.image.empty())
            return fail(s.line, "[" + s.name + "]: a target of kind " + std::string(kind->name) + " has no Image");
        // Flags rather than empty strings, because an empty text is a permitted value.
        if (!vendorGiven || !productGiven)
            return fail(s.line, "[" + s.name + "] needs a Vendor and a Product");
        // Points at the tape key instead of the section header, as the key is what has to go.
        if (tapeKeyLine != 0 && kind->kind != DeviceKind::Tape)
            return fail(tapeKeyLine, "Setmarks, EjectCommand, UnloadEjects and LoadTime belong to tape drives");
        t.kind = kind->kind;
        // Compares addresses as numbers, so "Target 0:1" and "Target 0:1:0" meet here, both being
        // adapter 0, id 1, LUN 0.
        for (const TargetProfile& other : profile_.targets)
            if (other.adapter == t.adapter && other.id == t.id && other.lun == t.lun)
                return fail(s.line, "[" + s.name + "] is the same target as the section on line " +
                                        std::to_string(other.line));
        profile_.targets.push_back(t);
        return true;
    }

    bool targetAddress(std::string_view address, TargetProfile& t)
    {
        std::vector<std::string_view> parts;
        // Cuts at each colon and keeps empty parts: "0:3:1" gives 0, 3 and 1, while "0:3:" gives
        // an empty third part that parseNumber then refuses.
        while (true) {
            const size_t colon = address.find(':');
            parts.push_back(address.substr(0, colon));
            if (colon == std::string_view::npos)
                break;
            address.remove_prefix(colon + 1);
        }
        if (parts.size() < 2 || parts.size() > 3)
            return false;
        const auto a = parseNumber(parts[0], kMaxAdapters - 1);
        const auto id = parseNumber(parts[1], kMaxTargetIds - 1);
        // A left-out LUN is 0, so "0:3" means adapter 0, id 3, LUN 0.
        const auto lun = parts.size() == 3 ? parseNumber(parts[2], kMaxLuns - 1) : std::optional<uint32_t>(0);
        if (!a || !id || !lun)
            return false;
        // The casts cannot lose anything, as the three limits are all 7. Nothing is stored in `t`
        // until the whole address is good.
        t.adapter = static_cast<uint8_t>(*a);
        t.id = static_cast<uint8_t>(*id);
        t.lun = static_cast<uint8_t>(*lun);
        return true;
    }

    bool driveLetter(const IniEntry& e, char& letter)
    {
        if (e.key.size() != 1 || !std::isalpha(static_cast<unsigned char>(e.key[0])))
            return fail(e.line, "a drive is named by one letter, not \"" + e.key + "\"");
        // Upper case throughout, because finish() compares letters exactly and 'e' must equal 'E'.
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(e.key[0])));
        return true;
    }

    bool drivesSection(const IniSection& s)
    {
        for (const IniEntry& e : s.entries) {
            DriveMapping d;
            if (!driveLetter(e, d.letter))
                return false;
            if (e.value.empty())
                return fail(e.line, std::string("drive ") + d.letter + ": needs a host directory");
            d.directory = absolute(e.value);
            // Noted beside the letters of [Drivers], since one letter may not serve both sections.
            letters_.push_back({d.letter, e.line});
            profile_.drives.push_back(d);
        }
        return true;
    }

    bool driversSection(const IniSection& s)
    {
        for (const IniEntry& e : s.entries) {
            // Handled before the letter lists, since its value is a version and not a row of
            // letters.
            if (equalsIgnoringCase(e.key, "OpticalVersion")) {
                const auto v = parseVersion(e.value);
                if (!v || v->major < 2 || v->major > 3)
                    return fail(e.line, "OpticalVersion must be a version 2.xx or 3.xx, not \"" + e.value + "\"");
                profile_.opticalVersion = *v;
                continue;
            }
            std::string* out = equalsIgnoringCase(e.key, "Optical") ? &profile_.opticalLetters
                               : equalsIgnoringCase(e.key, "CdExtensions") ? &profile_.cdromLetters
                                                                           : nullptr;
            if (!out)
                return unknownKey(s, e);
            // Spaces and commas are passed over wherever they stand, so "E F", "e,f" and "EF" all
            // give the letters EF. Their order is kept, and an empty value adds none.
            for (char c : e.value) {
                if (c == ' ' || c == ',')
                    continue;
                if (!std::isalpha(static_cast<unsigned char>(c)))
                    return fail(e.line, e.key + " lists drive letters such as \"E F\", not \"" + e.value + "\"");
                const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                out->push_back(letter);
                letters_.push_back({letter, e.line});
            }
        }
        return true;
    }

    bool finish()
    {
        // With the lines in rising order, the comparison below reports the later use and names the
        // earlier one. A stable sort keeps letters of the same line in the order they were
        // written.
        std::stable_sort(letters_.begin(), letters_.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        // Catches a letter shared by [Drives] and [Drivers], by the two driver lists, or repeated
        // within one list such as "E E".
        for (size_t i = 0; i < letters_.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (letters_[i].first == letters_[j].first)
                    return fail(letters_[i].second, std::string("drive ") + letters_[i].first +
                                                        ": is already given on line " + std::to_string(letters_[j].second));
        // Not asked when Installed = no or when the section is absent.
        if (profile_.aspiInstalled && profile_.aspiManagerName.empty())
            return fail(aspiLine_, "[ASPI] needs a Manager name when Installed = yes");
        for (const TargetProfile& t : profile_.targets) {
            // Must come before the next test, which uses the adapter number as an index.
            if (t.adapter >= profile_.adapters.size())
                return fail(t.line, "the target is on adapter " + std::to_string(t.adapter) +
                                        ", which the profile does not define");
            // An adapter takes up an id on its own bus. With the default ScsiId of 7, a target at
            // id 7 is refused.
            if (t.id == profile_.adapters[t.adapter].scsiId)
                return fail(t.line, "the target has id " + std::to_string(t.id) + ", which adapter " +
                                        std::to_string(t.adapter) + " uses itself");
        }
        return true;
    }

    std::string path_;
    // The caller's object, filled in place; it must outlive the Loader.
    Profile& profile_;
    std::filesystem::path base_;
    std::string error_;
    std::vector<std::string> seenSections_;
    std::vector<std::pair<char, unsigned>> letters_;  // every use of a drive letter, with its line
    // Set by aspiSection, which is also what turns aspiInstalled on, so finish() does not report
    // this starting value.
    unsigned aspiLine_ = 1;
};

}  // namespace

bool parseProfile(std::string_view text, const std::string& path, Profile& profile, std::string& error)
{
    // A fresh Loader for each call, so nothing carries over from one text to the next.
    return Loader(path, profile).run(text, error);
}

bool loadProfile(const std::string& path, Profile& profile, std::string& error)
{
    std::error_code kind;
    // Asked first because opening a folder as a file can succeed on Linux and fail only at the
    // read.
    if (std::filesystem::is_directory(path, kind)) {
        error = path + ": is a folder, not a PC profile";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is no read error: it sets the fail state of `text`, not of `in`. It then
    // parses as a profile with no sections and keeps the defaults.
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // Falls back to the path as given when the current directory cannot be found. The result is
    // the base for relative paths and also the name shown in parse errors.
    const std::string absolutePath = (ec ? std::filesystem::path(path) : full).lexically_normal().string();
    return parseProfile(text.str(), absolutePath, profile, error);
}

}  // namespace pc
