#pragma once
// Where KERNEL's files live on the host: DOS paths of the simulated PC through the
// machine's path mapping; a bare name is a file of the Windows directory.
#include <string>

namespace win {

std::string hostPathOf(const std::string& dosPath);
std::string profilePath(const std::string& name);

}  // namespace win
