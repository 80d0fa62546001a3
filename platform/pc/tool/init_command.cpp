/*
 * Creates the default machine's profile at pc::profilePath() unless one is there, which counts as
 * success, so the command can be repeated.
 */
#include <filesystem>

#include "platform/machine/machine_startup.h"
#include "platform/pc/machine_profile.h"
#include "platform/pc/tool/commands.h"

namespace tavikpc {

int initCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (!args.empty()) {
        err << "usage: tavikpc init\n";
        return 2;
    }
    const std::string path = pc::profilePath();
    std::error_code ec;
    // With an error_code a failed check returns false instead of throwing, and
    // createDefaultMachine then gets its try.
    if (std::filesystem::exists(path, ec)) {
        out << "The PC's profile " << path << " exists; it is left as it is.\n";
        return 0;
    }
    std::string error;
    if (!machine::createDefaultMachine(path, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    out << "Created the default PC: " << path << "\n";
    return 0;
}

}  // namespace tavikpc
