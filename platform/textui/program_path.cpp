/*
 * Finds the running executable through the /proc/self/exe link, falling back to argv0.
 */
#include "platform/textui/program_path.h"

#include <climits>
#include <unistd.h>

namespace textui {

std::string programPath(const char* argv0) {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    return argv0;
}

}  // namespace textui
