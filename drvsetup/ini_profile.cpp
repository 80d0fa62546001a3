#include "drvsetup/ini_profile.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drvsetup/host_paths.h"

namespace {

constexpr int kLineChars = 254;
constexpr const char* kBackupName = "$$TEMP$$.GSP";
constexpr const char* kTempPattern = "GSXXXXXX";

bool IsSectionHeader(const char* line, const char* section) {
    size_t n = std::strlen(section);
    return line[0] == '[' && strncasecmp(line + 1, section, n) == 0 && line[1 + n] == ']';
}

bool IsKeyLine(const char* line, const char* key) {
    size_t n = std::strlen(key);
    return strncasecmp(line, key, n) == 0 && line[n] == '=';
}

// Cuts a line read by fgets at its newline, and a CR before it.
void TrimLineEnd(char* line) {
    char* nl = std::strchr(line, '\n');
    if (nl) *nl = 0;
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\r') line[n - 1] = 0;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(HostPath(path).c_str(), &st) == 0;
}

// The rewritten text, counted so the result can be checked against the file on disk.
class Output {
public:
    explicit Output(FILE* f) : f_(f) {}
    void line(const std::string& text) { put(text + "\n"); }
    void header(const std::string& text) {
        if (headers_++ > 0) put("\n");
        line(text);
    }
    void keyLine(const char* key, const char* value) { line(std::string(key) + "=" + value); }
    long written() const { return written_; }
    bool failed() const { return failed_; }

private:
    void put(const std::string& s) {
        if (std::fwrite(s.data(), 1, s.size(), f_) != s.size()) failed_ = true;
        written_ += static_cast<long>(s.size());
    }
    FILE* f_;
    long written_ = 0;
    int headers_ = 0;
    bool failed_ = false;
};

// Steps 3 to 7 of the rewrite: copies `in` to `out` with the key set, removed, or
// the section removed.
void RewriteInto(FILE* in, Output& out, const char* section, const char* key, const char* value) {
    std::string line;
    bool found = false;
    bool pending = false;   // `line` holds a header read but not yet written
    while (ReadIniLine(in, line)) {
        if (IsBlankIniLine(line)) continue;
        if (line[0] != '[') {
            out.line(line);
            continue;
        }
        if (!IsSectionHeader(line.c_str(), section)) {
            out.header(line);
            continue;
        }
        found = true;
        if (!key) {
            pending = SkipToNextSection(in, line) == 0;
            break;
        }
        out.header(line);
        while (ReadIniLine(in, line)) {
            if (line[0] == '[') {
                pending = true;
                break;
            }
            if (IsKeyLine(line.c_str(), key)) break;
            if (!IsBlankIniLine(line)) out.line(line);
        }
        if (value) out.keyLine(key, value);
        break;
    }
    if (!found) {
        out.header(std::string("[") + section + "]");
        if (key && value) out.keyLine(key, value);
        return;
    }
    if (pending) out.header(line);
    while (ReadIniLine(in, line)) {
        if (IsBlankIniLine(line)) continue;
        if (line[0] == '[') out.header(line);
        else out.line(line);
    }
}

int CreateIniFile(const char* section, const char* key, const char* value, const std::string& path) {
    FILE* f = std::fopen(HostPath(path).c_str(), "wx");
    if (!f) return 0;
    Output out(f);
    out.line(std::string("[") + section + "]");
    if (key && value) out.keyLine(key, value);
    bool ok = !out.failed() && std::fflush(f) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(HostPath(path).c_str());
    return ok ? 1 : 0;
}

}  // namespace

bool ReadIniLine(FILE* input, std::string& line) {
    line.clear();
    char buf[256];
    bool any = false;
    while (std::fgets(buf, sizeof buf, input)) {
        any = true;
        line += buf;
        if (!line.empty() && line.back() == '\n') break;
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

int ReadIniString(const char* section, const char* key, const char* defaultText, char* result, int size,
                  const char* path) {
    std::string value = defaultText ? defaultText : "";
    if (FILE* f = std::fopen(HostPath(path).c_str(), "r")) {
        char line[kLineChars + 1];
        bool inSection = false;
        while (std::fgets(line, sizeof line, f)) {
            TrimLineEnd(line);
            if (!inSection) {
                inSection = IsSectionHeader(line, section);
                continue;
            }
            if (line[0] == '[') break;
            if (IsKeyLine(line, key)) {
                value = line + std::strlen(key) + 1;
                break;
            }
        }
        std::fclose(f);
    }
    if (size <= 0) return 0;
    size_t n = value.size() < static_cast<size_t>(size - 1) ? value.size() : static_cast<size_t>(size - 1);
    std::memcpy(result, value.data(), n);
    result[n] = 0;
    return static_cast<int>(n);
}

int16_t ReadIniInt(const char* section, const char* key, int16_t defaultValue, const char* path) {
    char buf[256];
    ReadIniString(section, key, "__DEF__", buf, 255, path);
    if (buf[0] == 0 || std::strcmp(buf, "__DEF__") == 0) return defaultValue;
    return static_cast<int16_t>(std::atoi(buf));
}

int WriteIniString(const char* section, const char* key, const char* value, const char* pathText) {
    std::string path = pathText;
    FILE* in = std::fopen(HostPath(path).c_str(), "rb");
    if (!in) {
        // An existing file that cannot be read is never replaced by a new one.
        if (FileExists(path)) return 0;
        return CreateIniFile(section, key, value, path);
    }
    std::string tempPath = HostPath(DirectoryOf(path) + kTempPattern);
    int fd = mkstemp(tempPath.data());
    if (fd < 0 || !SaveIniBackup(path)) {
        RemoveIniBackup(path);
        if (fd >= 0) {
            close(fd);
            std::remove(tempPath.c_str());
        }
        std::fclose(in);
        return 0;
    }
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        std::remove(tempPath.c_str());
        std::fclose(in);
        RemoveIniBackup(path);
        return 0;
    }
    Output writer(out);
    RewriteInto(in, writer, section, key, value);
    bool ok = !writer.failed() && !std::ferror(in) && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    ok = std::fclose(out) == 0 && ok;
    std::fclose(in);
    struct stat st;
    ok = ok && stat(tempPath.c_str(), &st) == 0 && st.st_size == writer.written();
    if (ok && std::rename(tempPath.c_str(), HostPath(path).c_str()) != 0) {
        RestoreIniBackup(path);
        ok = false;
    }
    if (!ok) std::remove(tempPath.c_str());
    RemoveIniBackup(path);
    return ok ? 1 : 0;
}

bool IsBlankIniLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string IniBackupPath(const std::string& path) { return DirectoryOf(path) + kBackupName; }

bool SaveIniBackup(const std::string& path) { return CopyTextFile(IniBackupPath(path), path); }

bool RestoreIniBackup(const std::string& path) { return CopyTextFile(path, IniBackupPath(path)); }

void RemoveIniBackup(const std::string& path) { std::remove(HostPath(IniBackupPath(path)).c_str()); }

bool CopyTextFile(const std::string& target, const std::string& source) {
    FILE* in = std::fopen(HostPath(source).c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(HostPath(target).c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buf[kLineChars + 1];
    bool ok = true;
    while (std::fgets(buf, sizeof buf, in))
        if (std::fputs(buf, out) < 0) ok = false;
    ok = ok && !std::ferror(in);
    ok = std::fclose(out) == 0 && ok;
    std::fclose(in);
    return ok;
}

int SkipToNextSection(FILE* input, std::string& line) {
    while (ReadIniLine(input, line))
        if (!line.empty() && line[0] == '[') return 0;
    return 1;
}
