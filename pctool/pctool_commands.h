#pragma once
// The commands of tavikpc that stand above the platform: the list of the PC's devices, asked
// through the SCSI library, and the DOS session, in which the PC's DOS programs are started
// one after another and interrupts issued by hand.
#include <ostream>

#include "platform/pc/tool/commands.h"

namespace tavikpc {

int listCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int dosCommand(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace tavikpc
