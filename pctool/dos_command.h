#pragma once
// tavikpc's DOS session: the PC's DOS programs started one after another, interrupts issued by hand.
#include <ostream>

#include "platform/pc/tool/commands.h"

namespace tavikpc {

int dosCommand(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace tavikpc
