#pragma once
// A DOS session of the simulated PC: a command interpreter that starts DOS programs one
// after another on one DOS, so what a program leaves resident stays for the next, and that
// lets a person issue interrupts and read the registers back.
//
// Commands (case does not matter, numbers are hexadecimal):
//   NAME [ARGUMENTS]          start a program (NAME or NAME.EXE)
//   INT NN [REG=VALUE ...]    issue INT NN with AX..ES given (others 0), print the registers
//   MEM                       list the memory blocks
//   VECTOR NN                 print a vector table entry
//   HELP, EXIT
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "platform/dos/dos_process.h"

namespace dos {

class Session {
public:
    Session(std::span<const DosProgram* const> programs, std::ostream& out);

    // Carries out one command line; false when it was EXIT.
    bool execute(const std::string& line);
    // Reads commands until EXIT or the end of input; `prompt` shows a prompt before each.
    void run(std::istream& in, bool prompt);

    DosKernel& kernel() { return kernel_; }

private:
    const DosProgram* find(const std::string& name) const;
    void runProgram(const DosProgram& program, const std::string& tail);
    void interrupt(const std::string& args);
    void listMemory();
    void help();

    std::span<const DosProgram* const> programs_;
    std::ostream& out_;
    DosKernel kernel_;
};

// "AX=0000 BX=0000 ... ES=0000 CY=0".
std::string formatRegisters(const Registers& r);

}  // namespace dos
