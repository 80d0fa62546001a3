/*
 * Keeps track of loaded program modules through files named KEY.PID, where an flock on the file
 * proves that its process still lives. ModuleHold creates and locks such a file and removes it
 * when destroyed. ModuleRegistry answers queries by scanning the directory and trying the matching
 * locks; a file whose lock it can take is a leftover and is deleted on the way. Holders and
 * queries both pass names through moduleKey, so the two sides agree on spelling. The process-wide
 * registry sits behind current() and is built on first use unless setModuleRegistry has set one.
 */
#include "platform/win/module_registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc/machine_state.h"

namespace win {

namespace {

constexpr size_t kMaxModuleName = 8;

// The holder's pid of a registry file name "NAME.PID" for module `key` (any module when
// `key` is empty); 0 when the name is not one of ours.
pid_t holderOf(const std::string& file, const std::string& key)
{
    // The first dot splits the name, which works because moduleKey lets no dot into a key.
    // "WRITE.123" gives 123; "WRITE.12A", "WRITE." and "..", give 0.
    const size_t dot = file.find('.');
    if (dot == std::string::npos || dot == 0 || (!key.empty() && file.compare(0, dot, key) != 0))
        return 0;
    pid_t pid = 0;
    for (size_t i = dot + 1; i < file.size(); ++i) {
        // The bound is tested before the next digit is added, so the result stays at or below
        // 999999999 and cannot overflow a 32-bit pid_t.
        if (!std::isdigit(static_cast<unsigned char>(file[i])) || pid > 99999999)
            return 0;
        pid = pid * 10 + (file[i] - '0');
    }
    return pid;
}

// Whether a live process holds the lock of the file; a file nobody holds is removed.
bool heldByLiveProcess(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = false;
    // An flock belongs to the open file, not the process, so this fresh open also conflicts with a
    // hold of our own. Taking the lock proves that nobody holds it, and the unlink happens while
    // we have it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        held = errno == EWOULDBLOCK;
    else
        unlink(path.c_str());
    close(fd);
    return held;
}

// The holders of module `key` (every module when empty) whose lock is still held.
std::vector<pid_t> liveHolders(const std::string& directory, const std::string& key)
{
    std::vector<pid_t> holders;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (!dir)
        return holders;
    while (const dirent* e = readdir(dir.get())) {
        const pid_t pid = holderOf(e->d_name, key);
        if (pid != 0 && heldByLiveProcess(directory + "/" + e->d_name))
            holders.push_back(pid);
    }
    return holders;
}

std::unique_ptr<ModuleRegistry>& current()
{
    static std::unique_ptr<ModuleRegistry> registry;
    return registry;
}

}  // namespace

std::string moduleKey(const std::string& name)
{
    std::string key = name;
    const size_t slash = key.find_last_of("\\/:");
    if (slash != std::string::npos)
        key = key.substr(slash + 1);
    // Cut only after the path is gone, or a dot in a folder name would end the key:
    // "C:\APP.1\write.exe" becomes "WRITE".
    key = key.substr(0, key.find('.'));
    if (key.empty() || key.size() > kMaxModuleName)
        return {};
    for (char& c : key) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return {};
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

bool ModuleRegistry::present(const std::string& name) const
{
    // An invalid name must stop here, because liveHolders takes an empty key to mean every module.
    const std::string key = moduleKey(name);
    return !key.empty() && !directory_.empty() && !liveHolders(directory_, key).empty();
}

std::vector<pid_t> ModuleRegistry::otherHolders() const
{
    std::vector<pid_t> holders = directory_.empty() ? std::vector<pid_t>{} : liveHolders(directory_, "");
    std::erase(holders, getpid());
    // A process that holds several modules appears once per file; sorting brings the repeats
    // together for unique.
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    return holders;
}

ModuleHold::ModuleHold(const ModuleRegistry& registry, const std::string& name)
{
    const std::string key = moduleKey(name);
    if (key.empty() || registry.directory().empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(registry.directory(), ec);
    path_ = registry.directory() + "/" + key + "." + std::to_string(getpid());
    // Another process may clear the file away as stale between our open and our lock;
    // the lock counts only once the path still names the locked file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return;
        struct stat locked, named;
        // A refused lock is retried too, since a query in another process may have it for a
        // moment. After eight failures fd_ stays -1 and held() is false.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &locked) == 0 && stat(path_.c_str(), &named) == 0 &&
            locked.st_ino == named.st_ino && locked.st_dev == named.st_dev) {
            fd_ = fd;
            return;
        }
        close(fd);
    }
}

ModuleHold::~ModuleHold()
{
    if (fd_ < 0)
        return;
    // The name goes while the lock is still held, so no unlocked file is left on disk in between.
    unlink(path_.c_str());
    close(fd_);
}

const ModuleRegistry& moduleRegistry()
{
    if (!current())
        current() = std::make_unique<ModuleRegistry>(pc::stateDirectory() + "/modules");
    return *current();
}

// References obtained from moduleRegistry() earlier dangle after this; a ModuleHold keeps its own
// path and is unaffected.
void setModuleRegistry(const std::string& directory) { current() = std::make_unique<ModuleRegistry>(directory); }

HMODULE heldModuleHandle(const std::string& name)
{
    static std::vector<std::string> names;
    const std::string key = moduleKey(name);
    if (!moduleRegistry().present(key))
        return 0;
    auto it = std::find(names.begin(), names.end(), key);
    if (it == names.end())
        it = names.insert(names.end(), key);
    // The first name asked for gets 0xFFFF and the second 0xFFFE. Names are only appended, which
    // keeps handles stable; the 257th name wraps round to 0xFFFF again.
    return static_cast<HMODULE>(0xFFFF - (it - names.begin()) % 0x100);
}

}  // namespace win
