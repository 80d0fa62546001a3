// Gantry: the DOS driver configuration program. On a terminal it shows its screens
// through ncurses; the settings file may be named on the command line, else it is
// TVKSCSI.INI beside the program. "--rows N" starts the simulated PC in N-line mode.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "drvsetup/gantry.h"
#include "platform/textui/host_terminal.h"

namespace {

// The program's own path: where GANTRY.SLB and GANTRY.HLP are found.
std::string ProgramPath(const char* argv0) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    return argv0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string settings;
    int rows = 25;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            rows = std::atoi(argv[++i]);
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: gantry [--rows 25|43|50] [SETTINGS-FILE]\n");
            return 2;
        } else {
            settings = argv[i];
        }
    }
    if (!textui::TerminalHost::available()) {
        std::fprintf(stderr, "gantry: needs a terminal\n");
        return 2;
    }
    textui::TerminalHost host(rows);
    return RunGantry(ProgramPath(argv[0]), settings, host);
}
