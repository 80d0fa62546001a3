#include "platform/dos/dos_paths.h"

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

bool isWildShortName(const std::string& name)
{
    std::string probe = name;
    for (char& c : probe)
        if (c == '*' || c == '?')
            c = 'X';
    return isShortName(probe);
}

void splitInto(const std::string& text, std::vector<std::string>& parts)
{
    std::string part;
    for (char c : text) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
}

}  // namespace

bool isWild(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

int parsePath(const std::string& text, DosPath& out, bool wildLeaf)
{
    std::string rest = text;
    out = DosPath{};
    out.drive = drives().currentDrive();
    if (rest.size() >= 2 && rest[1] == ':') {
        const std::string letter = upperCase(rest.substr(0, 1));
        if (letter[0] < 'A' || letter[0] > 'Z')
            return eNoEnt;
        out.drive = letter[0] - 'A';
        rest = rest.substr(2);
    }
    const Drive* d = drives().drive(out.drive);
    if (d == nullptr || rest.size() > kMaxPath)
        return eNoEnt;
    std::vector<std::string> parts;
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/'))
        splitInto(d->currentDir, parts);
    const size_t inherited = parts.size();
    splitInto(rest, parts);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p == ".")
            continue;
        if (p == "..") {
            if (!out.components.empty())
                out.components.pop_back();
            continue;
        }
        const bool leaf = i + 1 == parts.size() && i >= inherited;
        if (!(leaf && wildLeaf ? isWildShortName(p) : isShortName(p)))
            return eNoEnt;
        out.components.push_back(upperCase(p));
    }
    return out.text().size() > kMaxPath ? eNoEnt : 0;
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
    out.drive = drives().drive(out.path.drive);
    if (out.drive->readMedium)
        out.drive->mediaPresent = out.drive->readMedium();
    if (!out.drive->mediaPresent)
        return eAcces;
    std::string host = out.drive->hostDir;
    const size_t n = out.path.components.size();
    std::string hostName;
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
    case Lookup::absent:
        out.hostPath = host + "/" + out.leaf;
        return 0;
    case Lookup::unreadable:
        break;
    }
    return eNoEnt;
}

}  // namespace dos
