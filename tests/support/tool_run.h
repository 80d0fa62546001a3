#pragma once
// Runs a command line as a person types it, with its standard output and error together.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace test_support {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

inline ToolRun runCommand(const std::string& command)
{
    ToolRun r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.output.append(buffer, n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace test_support
