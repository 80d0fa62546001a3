#pragma once
// Where a program lies: the DOS programs find their files (string libraries, help files,
// settings) in the directory of their own executable.
#include <string>

namespace textui {

// The running executable's full path; `argv0` when the system cannot say.
std::string programPath(const char* argv0);

}  // namespace textui
