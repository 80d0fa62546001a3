#pragma once
// Where Gantry's file names meet the machine: every path the program opens passes
// through HostPath. Today paths are host paths and pass unchanged; this is the one
// place that will map DOS drive paths once the program runs on the DOS drives.
#include <string>

std::string HostPath(const std::string& path);

// Splits a program path into drive ("C:" or empty), directory (with its final
// separator, or empty) and name, at the last "\" or "/".
void SplitProgramPath(const std::string& path, std::string& drive, std::string& dir, std::string& name);

// The directory part of a file path, with its final separator ("" for a bare name).
std::string DirectoryOf(const std::string& path);
