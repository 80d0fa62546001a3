// The simulated PC's DOS as a person uses it: one session in which the PC's DOS programs
// are started one after another and interrupts are issued by hand.
#include <array>
#include <iostream>
#include <unistd.h>

#include "marker/hailmark.h"
#include "pctool/pctool_commands.h"
#include "platform/dos/dos_session.h"

namespace tavikpc {

int dosCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (!args.empty()) {
        err << "usage: tavikpc dos   (commands from standard input; HELP lists them)\n";
        return 2;
    }
    const std::array<const dos::DosProgram*, 1> programs = {&HailmarkProgram()};
    dos::Session session(programs, out);
    if (!session.kernel().started()) {
        err << "tavikpc: no conventional memory for DOS\n";
        return 1;
    }
    const bool terminal = isatty(STDIN_FILENO) != 0;
    if (terminal)
        out << "DOS session of the simulated PC. HELP lists the commands, EXIT ends it.\n";
    session.run(std::cin, terminal);
    return 0;
}

}  // namespace tavikpc
