#pragma once
// The commands of tavikpc, the simulated PC's own control tool, that need nothing above the
// platform (the list, which asks through the SCSI library, and the DOS session, which starts
// the PC's DOS programs, are pctool's). Each takes the words after its name and returns the
// process's exit code, writing its report to `out` and its complaints to `err`.
#include <ostream>
#include <string>
#include <vector>

namespace tavikpc {

using Arguments = std::vector<std::string>;

int initCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int createDiskCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int makeCdCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int insertDiscCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int ejectDiscCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int createTapeCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int insertTapeCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int ejectTapeCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int createCartridgeCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int insertCartridgeCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int ejectCartridgeCommand(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace tavikpc
