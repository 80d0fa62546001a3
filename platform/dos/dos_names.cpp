/*
 * Checks 8.3 names, makes them for host files and matches wildcards against them. shortNames goes
 * over a directory twice: valid names claim their upper-case form first, then the others get a
 * hashed name, and one set records what both passes hand out. matchesPattern brings pattern and
 * name to the same 11 positions and compares those.
 */
#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <set>

namespace dos {

bool isShortNameChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z')
        return true;
    if (u >= 'a' && u <= 'z')
        return true;
    if (u >= '0' && u <= '9')
        return true;
    // strchr also finds the zero that ends the string it searches, so without the first test a NUL
    // would pass as a name character.
    return u != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool isShortName(std::string_view name)
{
    const size_t dot = name.find('.');
    const size_t baseLength = dot == std::string::npos ? name.size() : dot;
    if (baseLength == 0 || baseLength > 8)
        return false;
    if (dot != std::string::npos) {
        const size_t extLength = name.size() - dot - 1;
        if (extLength == 0 || extLength > 3)
            return false;
    }
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && !isShortNameChar(name[i]))
            return false;
    return true;
}

namespace {

uint32_t fnv1a(const std::string& text, uint32_t salt)
{
    uint32_t h = 2166136261u ^ salt;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::string cleaned(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (isShortNameChar(c))
            out += c;
    return upperCase(out);
}

// Candidate `attempt` for a host name that cannot pass: attempts 0-8 differ in the
// digit after the tilde, later ones also in the hash.
std::string mangled(const std::string& hostName, unsigned attempt)
{
    // The last dot splits off the extension, but a leading dot does not: "a.tar.gz" gives base AT
    // and extension GZ, ".profile" gives base PR and no extension. Two characters, four hex
    // digits, the tilde and a digit fill the 8 positions.
    const size_t dot = hostName.rfind('.');
    const bool hasExt = dot != std::string::npos && dot > 0;
    std::string base = cleaned(hasExt ? hostName.substr(0, dot) : hostName).substr(0, 2);
    if (base.empty())
        base = "_";
    const std::string ext = hasExt ? cleaned(hostName.substr(dot + 1)).substr(0, 3) : std::string();
    char tail[32];
    std::snprintf(tail, sizeof tail, "%04X~%u", fnv1a(hostName, attempt / 9) & 0xFFFFu, attempt % 9 + 1);
    return ext.empty() ? base + tail : base + tail + "." + ext;
}

}  // namespace

std::vector<std::string> shortNames(const std::vector<std::string>& hostNames)
{
    std::vector<size_t> order(hostNames.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting makes the result independent of the order of the input: of "README" and "readme",
    // the first in byte order, "README", keeps the plain name.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });

    std::vector<std::string> names(hostNames.size());
    std::set<std::string> taken;
    for (size_t i : order)
        if (isShortName(hostNames[i]) && taken.insert(upperCase(hostNames[i])).second)
            names[i] = upperCase(hostNames[i]);
    for (size_t i : order) {
        if (!names[i].empty())
            continue;
        for (unsigned attempt = 0;; ++attempt) {
            std::string candidate = mangled(hostNames[i], attempt);
            // A candidate may equal a valid name or an earlier hashed one; the set then refuses it
            // and the next attempt follows.
            if (taken.insert(candidate).second) {
                names[i] = std::move(candidate);
                break;
            }
        }
    }
    return names;
}

namespace {

// The 11-position form DOS compares: name padded to 8, extension to 3, "*" as "?"s.
std::string expand(const std::string& text)
{
    std::string out(11, ' ');
    // The dots are the name itself here; the loop below would drop them as separators.
    if (text == "." || text == "..") {
        out.replace(0, text.size(), text);
        return out;
    }
    size_t pos = 0;
    size_t limit = 8;
    for (char c : text) {
        if (c == '.') {
            pos = 8;
            limit = 11;
            continue;
        }
        if (c == '*') {
            while (pos < limit)
                out[pos++] = '?';
            continue;
        }
        if (pos < limit)
            out[pos++] = c;
    }
    return out;
}

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& shortName)
{
    const std::string p = expand(upperCase(pattern));
    const std::string n = expand(shortName);
    // A "?" also matches a padding blank, so "*.*" finds names without an extension.
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i])
            return false;
    return true;
}

}  // namespace dos
