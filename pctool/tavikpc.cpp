// tavikpc: sets up and shows the simulated PC that the TavikSCSI programs run on.
#include <iostream>
#include <string_view>

#include "pctool/pctool_commands.h"
#include "platform/pc/tool/commands.h"

namespace {

// One row ties a command's name to its help text and its function.
struct Command {
    // Compared exactly, so case matters.
    std::string_view name;
    // The text after "tavikpc " in the help, with its own padding to line up the descriptions.
    std::string_view usage;
    // Receives only the arguments after the command name; its result becomes the exit code of the
    // process.
    int (*run)(const tavikpc::Arguments&, std::ostream&, std::ostream&);
};

// Serves both the dispatch in main and the help in usage, so a new command needs just a row here.
constexpr Command kCommands[] = {
    {"init", "init                  create the default PC unless the profile exists", tavikpc::initCommand},
    {"list", "list                  list the PC's host adapters and devices", tavikpc::listCommand},
    {"create-disk", "create-disk PATH SIZE  create a blank disk image (SIZE in bytes, or with K, M or G)",
     tavikpc::createDiskCommand},
    {"make-cd", "make-cd PATH.cue [--data N] [--upc D] [SECONDS ...]  make a disc of tone tracks",
     tavikpc::makeCdCommand},
    {"insert-disc", "insert-disc A:T[:L] PATH.cue  put a disc into a CD-ROM drive", tavikpc::insertDiscCommand},
    {"eject-disc", "eject-disc A:T[:L]    take the disc out of a CD-ROM drive", tavikpc::ejectDiscCommand},
    {"create-tape", "create-tape PATH [--density HH] [--size MIB] [--protect]  create a blank tape",
     tavikpc::createTapeCommand},
    {"insert-tape", "insert-tape A:T[:L] PATH  put a tape into a tape drive", tavikpc::insertTapeCommand},
    {"eject-tape", "eject-tape A:T[:L]    take the tape out of a tape drive", tavikpc::ejectTapeCommand},
    {"create-cartridge", "create-cartridge PATH worm|eworm|rewritable [--sectors N]  create a blank optical cartridge",
     tavikpc::createCartridgeCommand},
    {"insert-cartridge", "insert-cartridge A:T[:L] PATH  put a cartridge into an optical drive",
     tavikpc::insertCartridgeCommand},
    {"eject-cartridge", "eject-cartridge A:T[:L]  take the cartridge out of an optical drive",
     tavikpc::ejectCartridgeCommand},
    {"dos", "dos                   a DOS session: start DOS programs, issue interrupts", tavikpc::dosCommand},
};

// Returns 2 so that main can pass it straight on as the exit code for a wrong command line.
int usage(std::ostream& err)
{
    err << "usage: tavikpc COMMAND [ARGUMENTS]\n";
    for (const Command& c : kCommands)
        err << "  tavikpc " << c.usage << "\n";
    err << "The profile is $TAVIK_PC, else $XDG_DATA_HOME/tavikscsi/pc.ini, else ~/.local/share/tavikscsi/pc.ini.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // argc counts the program's own name, so below 2 no command was given.
    if (argc < 2)
        return usage(std::cerr);
    const std::string_view name = argv[1];
    // The arguments start at argv[2]: for "tavikpc list" argc is 2 and the range is empty, while
    // "tavikpc eject-disc 0:3" passes one argument.
    for (const Command& c : kCommands)
        if (c.name == name)
            return c.run(tavikpc::Arguments(argv + 2, argv + argc), std::cout, std::cerr);
    std::cerr << "tavikpc: unknown command \"" << name << "\"\n";
    return usage(std::cerr);
}
