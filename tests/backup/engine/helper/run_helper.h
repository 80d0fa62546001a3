#pragma once
// The catalog helper (a second program on the same PC) run from a test.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace engine_test {

// Runs the helper with an argument vector (no shell) and gives its standard output.
inline std::string runHelper(const std::vector<std::string>& args, int* status)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(CATALOG_HELPER));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(CATALOG_HELPER, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    waitpid(pid, status, 0);
    return out;
}

}  // namespace engine_test
