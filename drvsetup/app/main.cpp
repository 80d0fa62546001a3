// Gantry: the DOS driver configuration program. On a terminal it shows its screens
// through ncurses; the settings file may be named on the command line, else it is
// TVKSCSI.INI beside the program. "--rows N" starts the simulated PC in N-line mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drvsetup/gantry.h"
#include "platform/textui/host_terminal.h"
#include "platform/textui/program_path.h"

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
    return RunGantry(textui::programPath(argv[0]), settings, host);
}
