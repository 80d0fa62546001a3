// Larkspan on a terminal: the help window through ncurses. Its messages are printed
// once the terminal is given back, so they stay readable.
#include <cstdio>
#include <sstream>

#include "doshelp/larkspan.h"
#include "platform/textui/host_terminal.h"
#include "platform/textui/program_path.h"

int main(int, char** argv) {
    if (!textui::TerminalHost::available()) {
        std::fprintf(stderr, "larkspan: needs a terminal\n");
        return 2;
    }
    std::ostringstream out;
    int code;
    {
        textui::TerminalHost host;
        code = RunLarkspan(textui::programPath(argv[0]), host, out);
    }
    std::fputs(out.str().c_str(), stdout);
    return code;
}
