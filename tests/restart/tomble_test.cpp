// Tomble on the Windows layer, in this process and as a process of its own beside others
// that hold modules of the same simulated PC.
#include "restart/tomble.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/pc/machine_state.h"
#include "platform/win/machine_restart.h"
#include "platform/win/module_registry.h"
#include "platform/win/system.h"
#include "platform/win/windows.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

const std::string kTomble = TAVIK_BINARY_DIR "/restart/tomble";

using Clock = std::chrono::steady_clock;

// The exit status of a child, or -1 when it has not ended within `seconds`.
int WaitFor(pid_t pid, double seconds, rusage* usage = nullptr)
{
    // A steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (Clock::now() < end) {
        // WNOHANG makes wait4 return 0 while the child is still running. The result is the raw
        // wait status, so callers need the W... macros for an exit code, while a death by SIGKILL
        // compares equal to the signal number. A child reported here has been reaped and cannot be
        // waited for again.
        if (wait4(pid, &status, WNOHANG, usage) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// A child process that holds a module until it is killed.
pid_t Holder(const win::ModuleRegistry& registry, const std::string& name)
{
    // The pipe makes the parent wait until the child has tried to take the module, so the caller
    // never races with the lock.
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        win::ModuleHold hold(registry, name);
        const char ok = hold.held() ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    // The parent must close its own write end before reading. Otherwise a child that died early
    // would leave read() waiting for ever instead of reporting end of file.
    close(ready[1]);
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || ok != 1)
        ok = 0;
    close(ready[0]);
    return ok ? pid : -1;
}

// A file that does not exist counts as 0 lines.
int CountLines(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        ++n;
    return n;
}

LRESULT Refuses(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answering 0 to this message is how a window refuses to let the Windows session end.
    if (message == WM_QUERYENDSESSION)
        return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

class TombleTest : public test_support::TempDirTest {
protected:
    void SetUp() override
    {
        test_support::TempDirTest::SetUp();
        // The state directory is derived from the profile path, so a child that is given the same
        // profile finds the same modules and restart records.
        profile = (dir / "pc.ini").string();
        state = pc::stateDirectoryOf(profile);
        std::filesystem::create_directories(state);
        registry = std::make_unique<win::ModuleRegistry>(state + "/modules");
        // The layer in this process must look in the same folder as the registry object, or holds
        // taken through one would not be seen by the other.
        win::setModuleRegistry(registry->directory());
        win::setMachineStateDirectory(state);
        win::reset();
    }
    void TearDown() override
    {
        // The layer is reset while its directories still exist; the base class cleans up after
        // that.
        win::reset();
        test_support::TempDirTest::TearDown();
    }
    // Starts Tomble as a process of the PC at `profile`.
    pid_t startTomble()
    {
        // Copies the environment without an inherited TAVIK_PC, so the entry added at the end is
        // the only one.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("TAVIK_PC=", 0) != 0)
                env.push_back(*e);
        env.push_back("TAVIK_PC=" + profile);
        std::vector<char*> envp;
        // The pointers lead into the strings of env, which must not change until the process has
        // been spawned.
        for (std::string& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(kTomble.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, kTomble.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            return -1;
        return pid;
    }

    std::string profile, state;
    std::unique_ptr<win::ModuleRegistry> registry;
};

TEST_F(TombleTest, RestartsAtOnceWhenFendrimaIsAbsent)
{
    EXPECT_EQ(TombleMain(), TRUE);
    ASSERT_EQ(win::system().calls.size(), 1u);
    EXPECT_EQ(win::system().calls[0].name, "ExitWindows");
    EXPECT_EQ(win::system().calls[0].args, (std::vector<std::string>{"67", "0"}));
    // One restart leaves three traces: the recorded call, a line in the log and a power-on count
    // of 1.
    EXPECT_EQ(CountLines(state + "/restarts.log"), 1);
    EXPECT_EQ(win::powerOnCount(), 1u);
}

TEST_F(TombleTest, DrainsItsQueueWhileFendrimaIsHereInThisProcess)
{
    auto fendrima = std::make_unique<win::ModuleHold>(*registry, "fendrima.exe");
    ASSERT_TRUE(fendrima->held());
    // The module is found by its bare name and by a full path in capitals, although it was held as
    // "fendrima.exe".
    EXPECT_NE(GetModuleHandle("FENDRIMA"), 0);
    EXPECT_NE(GetModuleHandle("C:\\TAVIK\\FENDRIMA.EXE"), 0);
    for (int i = 0; i < 3; ++i)
        PostMessage(0, WM_USER + i, 0, 0);
    // Releases the module from a second thread, because TombleMain() occupies this one until it is
    // gone. The unique_ptr is shared by reference and not touched here before the join.
    std::thread leave([&fendrima] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fendrima.reset();
    });
    EXPECT_EQ(TombleMain(), TRUE);
    leave.join();
    MSG msg;
    // An empty queue shows that the three messages posted above were taken out during the wait.
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(GetModuleHandle("FENDRIMA"), 0);
    EXPECT_EQ(win::powerOnCount(), 1u);
}

TEST_F(TombleTest, EndsWithoutRetryingWhenAWindowRefuses)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = Refuses;
    wc.lpszClassName = "Refuser";
    ASSERT_NE(RegisterClass(&wc), 0);
    ASSERT_NE(CreateWindow("Refuser", "busy", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(TombleMain(), FALSE);
    // A single recorded call means that the refusal was accepted and the exit not asked for again.
    EXPECT_EQ(win::system().calls.size(), 1u);
    EXPECT_EQ(win::powerOnCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(state + "/restarts.log"));
}

TEST_F(TombleTest, WaitsForAnotherProcessHoldingFendrimaToEnd)
{
    const pid_t fendrima = Holder(*registry, "FENDRIMA");
    ASSERT_GT(fendrima, 0);
    // A second program with an unrelated module: it does not keep Tomble waiting, but it has to be
    // ended by the restart.
    const pid_t backup = Holder(*registry, "BACKUP");
    ASSERT_GT(backup, 0);
    const auto started = Clock::now();
    const pid_t tomble = startTomble();
    ASSERT_GT(tomble, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(WaitFor(tomble, 0), -1) << "Tomble did not wait for FENDRIMA";
    EXPECT_TRUE(registry->present("TOMBLE"));
    EXPECT_EQ(win::powerOnCount(), 0u);

    // FENDRIMA's process goes without a word: its lock goes with it.
    kill(fendrima, SIGKILL);
    // Reaps the process as well, and the raw status of a child killed this way is the signal
    // number itself.
    EXPECT_EQ(WaitFor(fendrima, 5), SIGKILL);
    rusage usage{};
    const int status = WaitFor(tomble, 10, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_NE(status, -1) << "Tomble did not restart the PC";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), TRUE);
    // The restart took place in the child, yet this process sees the count go up.
    EXPECT_EQ(win::powerOnCount(), 1u);
    EXPECT_EQ(CountLines(state + "/restarts.log"), 1);
    // The other program of the PC was told to end, and Tomble waited without spinning.
    const int backupStatus = WaitFor(backup, 5);
    EXPECT_TRUE(WIFSIGNALED(backupStatus) && WTERMSIG(backupStatus) == SIGTERM);
    // Adds user and system time, with the microseconds turned into seconds. With 0.6 s of wall
    // time, Tomble may use less than 0.3 s of processor time.
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec / 1e6;
    EXPECT_LT(cpu, wall / 2) << "Tomble used " << cpu << " s of processor in " << wall << " s";
    // Nobody released these by hand; the holds went when their processes ended.
    EXPECT_FALSE(registry->present("TOMBLE"));
    EXPECT_FALSE(registry->present("FENDRIMA"));
}

TEST(ModuleKeyTest, NamesAsTheRegistryKeepsThem)
{
    EXPECT_EQ(win::moduleKey("fendrima"), "FENDRIMA");
    // The folder and the extension are dropped and the rest is put in capitals.
    EXPECT_EQ(win::moduleKey("C:\\WINDOWS\\Fendrima.Exe"), "FENDRIMA");
    // An empty key marks a name that cannot be a module: nothing before the extension, eleven
    // letters where DOS allows eight, a wildcard, dots alone or a space.
    for (const char* bad : {"", ".EXE", "TOOLONGNAME", "A*B", "..", "A B"})
        EXPECT_EQ(win::moduleKey(bad), "") << bad;
}
