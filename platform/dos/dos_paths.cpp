/*
 * Turns the text of a DOS path into a drive and upper-case components, then finds these in the
 * host's directories. parsePath needs only the text and the drive table; resolveInRound builds on
 * it, checks the medium and looks up one component after another. resolvePath opens a new lookup
 * round first, while the second path of a call goes straight to resolveInRound and stays in the
 * same round.
 */
#include "platform/dos/dos_paths.h"

#include <string_view>

#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_names.h"

namespace dos {

std::string DosPath::text() const
{
    std::string t(1, static_cast<char>('A' + drive));
    t += ':';
    if (components.empty())
        return t + "\\";
    for (const std::string& c : components)
        t += "\\" + c;
    return t;
}

namespace {

bool isWildShortName(std::string_view name)
{
    // Each wildcard counts as one ordinary character, so "*.*" is checked as "X.X" and the 8.3
    // lengths still apply.
    std::string probe(name);
    for (char& c : probe)
        if (c == '*' || c == '?')
            c = 'X';
    return isShortName(probe);
}

void splitInto(std::string_view text, std::vector<std::string_view>& parts)
{
    size_t start = 0;
    // The loop runs one step past the end to push the last part as well; empty parts, as after a
    // trailing separator, are dropped.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\\' && text[i] != '/')
            continue;
        if (i > start)
            parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
}

}  // namespace

bool isWild(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

int parsePath(const std::string& text, DosPath& out, bool wildLeaf)
{
    std::string_view rest = text;
    out = DosPath{};
    out.drive = drives().currentDrive();
    if (rest.size() >= 2 && rest[1] == ':') {
        const char letter = upperCase(std::string(1, rest[0]))[0];
        if (letter < 'A' || letter > 'Z')
            return eNoEnt;
        out.drive = letter - 'A';
        rest.remove_prefix(2);
    }
    const Drive* d = drives().drive(out.drive);
    if (d == nullptr || rest.size() > kMaxPath)
        return eNoEnt;
    std::vector<std::string_view> parts;
    // A relative path starts from the current directory of its own drive, so "D:X" uses D's and
    // not that of the current drive.
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/'))
        splitInto(d->currentDir, parts);
    const size_t inherited = parts.size();
    splitInto(rest, parts);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        if (p == ".")
            continue;
        if (p == "..") {
            // At the root ".." has no effect. It also removes inherited parts: "..\X" from A\B
            // gives A\X.
            if (!out.components.empty())
                out.components.pop_back();
            continue;
        }
        // Wildcards may stand only in a last part that comes from the text itself, not in one
        // inherited from the current directory.
        const bool leaf = i + 1 == parts.size() && i >= inherited;
        if (!(leaf && wildLeaf ? isWildShortName(p) : isShortName(p)))
            return eNoEnt;
        out.components.push_back(upperCase(std::string(p)));
    }
    // The length of text(): "C:" and each component after its backslash, or "C:\".
    size_t length = out.components.empty() ? 3 : 2;
    for (const std::string& c : out.components)
        length += 1 + c.size();
    return length > kMaxPath ? eNoEnt : 0;
}

int resolvePath(const std::string& text, ResolvedPath& out, bool wildLeaf)
{
    beginLookupRound();
    return resolveInRound(text, out, wildLeaf);
}

int resolveInRound(const std::string& text, ResolvedPath& out, bool wildLeaf)
{
    out = ResolvedPath{};
    if (const int err = parsePath(text, out.path, wildLeaf))
        return err;
    // parsePath has already refused a drive that is not mounted, so this pointer is not null.
    out.drive = drives().drive(out.path.drive);
    if (out.drive->readMedium)
        out.drive->mediaPresent = out.drive->readMedium();
    if (!out.drive->mediaPresent)
        return eAcces;
    std::string host = out.drive->hostDir;
    const size_t n = out.path.components.size();
    std::string hostName;
    // Only the directories above the leaf are looked up here, DIR for C:\DIR\FILE.TXT, and the
    // host's own spelling goes into the path.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (lookupDirectory(*out.drive, host, out.path.components[i], hostName) != Lookup::found)
            return eNoEnt;
        host += "/" + hostName;
    }
    out.parentHost = host;
    if (n == 0) {
        out.exists = true;
        out.entry.attrib = 0x10;
        out.hostPath = host;
        return 0;
    }
    out.leaf = out.path.components.back();
    // A search pattern names no one entry; the search reads the directory itself.
    if (wildLeaf && isWild(out.leaf)) {
        out.hostPath = host + "/" + out.leaf;
        return directoryReadable(*out.drive, host) ? 0 : eNoEnt;
    }
    switch (lookupEntry(*out.drive, host, out.leaf, out.entry)) {
    case Lookup::found:
        out.exists = true;
        out.hostPath = host + "/" + out.entry.hostName;
        return 0;
    // A missing leaf is still a success, with exists left false, so a caller can create it at
    // hostPath.
    case Lookup::absent:
        out.hostPath = host + "/" + out.leaf;
        return 0;
    case Lookup::unreadable:
        break;
    }
    return eNoEnt;
}

}  // namespace dos
