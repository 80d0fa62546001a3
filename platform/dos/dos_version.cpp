/*
 * Keeps one program-wide set of version numbers, replaced as a whole and read by reference.
 */
#include "platform/dos/dos_version.h"

namespace dos {

namespace {

SystemVersions& current()
{
    static SystemVersions versions;
    return versions;
}

}  // namespace

const SystemVersions& systemVersions() { return current(); }

void setSystemVersions(const SystemVersions& versions) { current() = versions; }

}  // namespace dos
