/*
 * Turns typed command lines into work on one simulated DOS. The input loop passes each line to the
 * command step, which upper-cases the first word, tries the built-in commands and only then looks
 * for a program of that name. Programs all run on the session's single kernel, so memory blocks
 * and vectors changed by one are there for the next command. Numbers go through one pair of
 * hexadecimal helpers, and bad input is answered with a message while the session goes on.
 */
#include "platform/dos/dos_session.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "platform/dos/text_case.h"

namespace dos {

namespace {

// `digits` is a minimum width: shorter values are padded with zeros, longer ones are not cut.
// hex(0x21, 4) gives "0021".
std::string hex(unsigned value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// A hexadecimal number of at most `digits` digits, with an optional trailing "H".
bool parseHex(std::string text, int digits, unsigned& value)
{
    // The size test keeps a lone "H" from becoming an empty text; it then fails as a non-digit.
    if (text.size() > 1 && (text.back() == 'H' || text.back() == 'h'))
        text.pop_back();
    // The length limit also bounds the value: 2 digits cannot pass FF and 4 cannot pass FFFF, so
    // the callers' narrowing casts lose nothing.
    if (text.empty() || static_cast<int>(text.size()) > digits)
        return false;
    value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        // For "1F" the value goes 0, 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return true;
}

struct RegisterName {
    const char* name;
    uint16_t Registers::*field;
};

// This table serves both directions, printing registers in this order and finding the one named in
// an INT setting, so a register added here appears in both.
constexpr RegisterName kRegisters[] = {
    {"AX", &Registers::ax}, {"BX", &Registers::bx}, {"CX", &Registers::cx}, {"DX", &Registers::dx},
    {"SI", &Registers::si}, {"DI", &Registers::di}, {"BP", &Registers::bp}, {"DS", &Registers::ds},
    {"ES", &Registers::es},
};

}  // namespace

std::string formatRegisters(const Registers& r)
{
    std::string s;
    for (const RegisterName& n : kRegisters)
        s += std::string(n.name) + "=" + hex(r.*n.field, 4) + " ";
    return s + "CY=" + (r.carry() ? "1" : "0");
}

Session::Session(std::span<const DosProgram* const> programs, std::ostream& out) : programs_(programs), out_(out) {}

// Expects `name` in upper case, as execute() passes it. A program named "TOOL.EXE" answers to
// "TOOL.EXE" and "TOOL"; with equal names the first in the list wins.
const DosProgram* Session::find(const std::string& name) const
{
    for (const DosProgram* p : programs_) {
        const std::string full = upperCase(std::string(p->name));
        if (name == full || name == full.substr(0, full.find('.')))
            return p;
    }
    return nullptr;
}

bool Session::execute(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    // A blank line is no error and keeps the session going.
    if (!(in >> word))
        return true;
    word = upperCase(word);
    std::string rest;
    std::getline(in, rest);
    // getline leaves the blanks between the command and its arguments in front. With nothing but
    // spaces, find_first_not_of gives npos and the whole text is erased.
    rest.erase(0, rest.find_first_not_of(' '));
    if (word == "EXIT")
        return false;
    if (word == "HELP")
        help();
    else if (word == "INT")
        interrupt(rest);
    else if (word == "MEM")
        listMemory();
    else if (word == "VECTOR") {
        unsigned n = 0;
        if (!parseHex(rest, 2, n))
            out_ << "VECTOR needs a vector number (00 to FF)\n";
        else {
            // The entry holds the segment in the high word and the offset in the low word:
            // F0001234 prints as F000:1234.
            const uint32_t v = kernel_.vector(static_cast<uint8_t>(n));
            out_ << "INT " << hex(n, 2) << ": " << hex(v >> 16, 4) << ":" << hex(v & 0xFFFF, 4) << "\n";
        }
    } else if (const DosProgram* p = find(word))
        runProgram(*p, rest);
    else
        out_ << "No such command or program: " << word << "\n";
    return true;
}

void Session::run(std::istream& in, bool prompt)
{
    std::string line;
    for (;;) {
        if (prompt)
            out_ << "C:\\>" << std::flush;
        // The read is tested first, so the end of input stops the loop without executing a stale
        // line.
        if (!std::getline(in, line) || !execute(line))
            return;
    }
}

void Session::runProgram(const DosProgram& program, const std::string& tail)
{
    ExitStatus status;
    std::string error;
    // A false result means the program never started, so `status` is not looked at and only
    // `error` is printed.
    if (!kernel_.run(program, tail, status, error)) {
        out_ << program.name << " was not started: " << error << "\n";
        return;
    }
    if (status.kind == ExitKind::resident)
        out_ << program.name << " stays resident with exit code " << int(status.code) << ", "
             << hex(status.keptParagraphs, 4) << "h paragraphs kept\n";
    else
        out_ << program.name << " ended with exit code " << int(status.code) << "\n";
}

void Session::interrupt(const std::string& args)
{
    std::istringstream in(args);
    std::string word;
    unsigned vector = 0;
    if (!(in >> word) || !parseHex(word, 2, vector)) {
        out_ << "INT needs a vector number (00 to FF)\n";
        return;
    }
    // The settings collect in a local register set and the interrupt is issued after all have
    // parsed, so one bad setting means no interrupt at all.
    Registers r;
    while (in >> word) {
        const size_t eq = word.find('=');
        const std::string name = upperCase(word.substr(0, eq));
        const RegisterName* reg = nullptr;
        for (const RegisterName& n : kRegisters)
            if (name == n.name)
                reg = &n;
        unsigned value = 0;
        // Without "=", substr(0, npos) takes the whole word as the name, so "AX" alone finds a
        // register and must be refused by the npos test. That test also comes before eq + 1 is
        // used.
        if (eq == std::string::npos || reg == nullptr || !parseHex(word.substr(eq + 1), 4, value)) {
            out_ << "Not a register setting: " << word << " (write REG=VALUE, e.g. AX=C000)\n";
            return;
        }
        r.*reg->field = static_cast<uint16_t>(value);
    }
    // The handler changes `r` in place, so the line printed next shows the returned registers.
    const bool answered = interrupts().issue(static_cast<uint8_t>(vector), r);
    out_ << formatRegisters(r) << (answered ? "\n" : "  (no handler answered)\n");
}

void Session::listMemory()
{
    if (!kernel_.started()) {
        out_ << "DOS has no conventional memory\n";
        return;
    }
    out_ << "Segment  Paragraphs  Owner  Name\n";
    for (const MemoryBlock& b : kernel_.memory().blocks()) {
        out_ << hex(b.segment, 4) << "     " << hex(b.paragraphs, 4) << "        ";
        // Owner 0 marks a free block, which has no owner or name column.
        if (b.owner == 0)
            out_ << "free\n";
        else
            out_ << hex(b.owner, 4) << "   " << b.name << "\n";
    }
}

void Session::help()
{
    out_ << "NAME [ARGUMENTS]        start a program:";
    for (const DosProgram* p : programs_)
        out_ << " " << p->name;
    out_ << "\n"
            "INT NN [REG=VALUE ...]  issue an interrupt (hexadecimal; AX BX CX DX SI DI BP DS ES, others 0)\n"
            "                        and show the registers it returns\n"
            "MEM                     list the memory blocks\n"
            "VECTOR NN               show an interrupt vector\n"
            "EXIT                    end the session\n";
}

}  // namespace dos
