#pragma once
// Larkspan: the help viewer of the DOS tape backup. Shows LARKSPAN.HLP, which lies beside
// the program, in the kit's help window and lets the user browse it until Esc.
#include <ostream>
#include <string>

namespace textui {
class Host;
}

// Runs the viewer on a host; `programPath` is the program's own path, `out` its standard
// output (where its two failure messages go). Returns the exit code.
int RunLarkspan(const std::string& programPath, textui::Host& host, std::ostream& out);
