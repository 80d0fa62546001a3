#pragma once
// Test doors of the shell stand-ins.
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace win {

std::vector<std::string> splitCommandLine(const std::string& line);
// Posts WM_DROPFILES to a window as if the files were dropped on it at a client point.
void dropFiles(HWND hwnd, const std::vector<std::string>& files, POINT at);

}  // namespace win
