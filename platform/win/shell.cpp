// The world outside the program: WinExec with an argument vector (never a shell),
// WinHelp and ExitWindows recorded, drag and drop and the registration database as
// stores that tests seed, the clipboard.
#include <cctype>
#include <cstring>

#include "platform/win/dialog_manager.h"
#include "platform/win/machine_restart.h"
#include "platform/win/shell.h"
#include "platform/win/kernel.h"
#include "platform/win/window_manager.h"

namespace win {

// Splits a command line into words; double quotes group, nothing else is special.
std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string cur;
    // The flag any records that a word has begun even if it has no characters, so "" in quotes
    // yields an empty word while a run of blanks yields none.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            // Quotes toggle grouping and are dropped, even inside a word: x"y z" becomes the
            // single word xy z.
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // The last word has no blank after it. An unclosed quote simply runs to the end of the line.
    if (any) words.push_back(cur);
    return words;
}

void dropFiles(HWND hwnd, const std::vector<std::string>& files, POINT at)
{
    auto d = std::make_unique<Drop>();
    d->files = files;
    d->point = at;
    const HDROP h = system().add(std::move(d));
    // The message is only queued, so the Drop object has to outlive this call. Its handle travels
    // as the first message parameter, and the receiver releases it with DragFinish.
    PostMessage(hwnd, WM_DROPFILES, h, 0);
}

}  // namespace win

using namespace win;

UINT WinExec(LPCSTR commandLine, UINT show)
{
    System& s = system();
    const std::vector<std::string> argv = splitCommandLine(commandLine ? commandLine : "");
    std::vector<std::string> args = argv;
    // The show value goes only into the recorded arguments; the launcher gets the plain words.
    args.push_back("show=" + std::to_string(show));
    s.record("WinExec", args);
    // WinExec reports errors as values below 32, so an empty command gives 2, and 33 counts as
    // success when no launcher is set.
    if (argv.empty()) return 2;
    return s.launcher ? s.launcher(argv) : 33;
}

// Records each request, then keeps at most one help window in s.helpWindow. Later requests change
// the text of that window, and HELP_QUIT closes it and succeeds even when none is open.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data)
{
    System& s = system();
    const std::string file = helpFile ? helpFile : "";
    s.record("WinHelp", {file, std::to_string(command), std::to_string(data)});
    if (command == HELP_QUIT) {
        // The stored handle may belong to a window that has since been closed, hence the check
        // before use.
        if (IsWindow(s.helpWindow)) DestroyWindow(s.helpWindow);
        s.helpWindow = 0;
        return TRUE;
    }
    // The help viewer's stand-in: a small window that names the file and the topic.
    const std::string topic = command == HELP_CONTEXT ? "Topic " + std::to_string(data) : command == HELP_KEY ? "Keyword" : "Contents";
    const std::string text = file + "\n" + topic;
    if (IsWindow(s.helpWindow)) {
        // The 1 is the id given to the label below; the two must stay equal for the update to
        // reach it.
        SetDlgItemText(s.helpWindow, 1, text.c_str());
        return TRUE;
    }
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_ABSALIGN;
    t.caption = "Help";
    t.x = 40;
    t.y = 30;
    t.cx = 160;
    t.cy = 40;
    DialogItem label;
    label.className = "Static";
    label.text = text;
    label.id = 1;
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    label.x = 6;
    label.y = 6;
    label.cx = 148;
    label.cy = 28;
    t.items.push_back(label);
    // The owner is the top-level window of the caller, or none when no window was passed.
    s.helpWindow = createDialog(0, t, hwnd ? topLevelOf(hwnd) : 0, nullptr, 0);
    return s.helpWindow != 0;
}

BOOL ExitWindows(DWORD returnCode, UINT reserved)
{
    system().record("ExitWindows", {std::to_string(returnCode), std::to_string(reserved)});
    // The restart is tried only for EW_REBOOTSYSTEM. Any other code is just recorded and returns
    // FALSE, so the program carries on.
    return returnCode == EW_REBOOTSYSTEM && restartMachine() ? TRUE : FALSE;
}

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    if (Window* w = windowOf(hwnd)) {
        // The flag and the extended style bit express the same setting and are changed together.
        w->acceptFiles = accept != 0;
        if (accept) w->exStyle |= WS_EX_ACCEPTFILES;
        else w->exStyle &= ~WS_EX_ACCEPTFILES;
    }
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    const Drop* d = system().get<Drop>(drop, Kind::Drop);
    if (!d) return 0;
    // The index 0xFFFF asks for the number of files and not for a name.
    if (index == 0xFFFF) return static_cast<UINT>(d->files.size());
    if (index >= d->files.size()) return 0;
    const std::string& f = d->files[index];
    // Without a buffer the result is the name's length, not counting the terminator, so callers
    // need one byte more.
    if (!buffer) return static_cast<UINT>(f.size());
    if (size == 0) return 0;
    // One byte is reserved for the terminator: a 12-character name in a buffer of 8 is cut to 7.
    const size_t n = std::min<size_t>(f.size(), size - 1u);
    std::memcpy(buffer, f.data(), n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    const Drop* d = system().get<Drop>(drop, Kind::Drop);
    if (!d || !point) return FALSE;
    *point = d->point;
    return TRUE;
}

void DragFinish(HDROP drop)
{
    // The kind is checked first, so a handle to some other object is not removed by mistake.
    if (system().get<Drop>(drop, Kind::Drop)) system().remove(drop);
}

// Builds the full path under which the store keeps a key. An empty result means that the handle is
// not open, so the root itself is written as a single backslash to tell the two apart. For an open
// key txtfile and the subkey shell, the path is txtfile\shell.
static std::string keyPath(HKEY key, LPCSTR sub)
{
    System& s = system();
    std::string base;
    if (key != HKEY_CLASSES_ROOT) {
        auto it = s.openKeys.find(key);
        if (it == s.openKeys.end()) return {};
        base = it->second;
    }
    std::string p = base;
    if (sub && *sub) p += (p.empty() ? "" : "\\") + std::string(sub);
    return p.empty() ? "\\" : p;
}

static HKEY openKey(const std::string& path)
{
    System& s = system();
    const HKEY k = static_cast<HKEY>(0x100 + s.openKeys.size() + 1);
    s.openKeys[k] = path;
    return k;
}

LONG RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result)
{
    if (!result) return ERROR_BADKEY;
    const std::string p = keyPath(key, subKey);
    if (p.empty()) return ERROR_BADKEY;
    const System& s = system();
    // A key exists if it is stored itself or if something is stored below it. With only
    // txt\shell\open in the store, txt\shell can be opened, but txt\sh cannot, because the
    // separator is part of the comparison.
    bool exists = p == "\\";
    for (const auto& [k, v] : s.registry)
        if (k == p || k.rfind(p + "\\", 0) == 0) exists = true;
    if (!exists) return ERROR_BADKEY;
    *result = openKey(p);
    return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result)
{
    if (!result) return ERROR_BADKEY;
    const std::string p = keyPath(key, subKey);
    if (p.empty()) return ERROR_BADKEY;
    // emplace does nothing when the key is already there, so creating an existing key keeps its
    // value.
    system().registry.emplace(p, "");
    *result = openKey(p);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // Closing forgets the handle only; the stored keys and values remain.
    return system().openKeys.erase(key) ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size)
{
    const std::string p = keyPath(key, subKey);
    const System& s = system();
    auto it = s.registry.find(p);
    if (it == s.registry.end()) return ERROR_BADKEY;
    if (!value || !size || *size <= 0) return ERROR_BADKEY;
    // On entry the size is the room in the buffer, on return the bytes written, both with the
    // terminator. The value "open" read into 10 bytes sets the size to 5.
    const size_t n = std::min<size_t>(it->second.size(), static_cast<size_t>(*size - 1));
    std::memcpy(value, it->second.data(), n);
    value[n] = 0;
    *size = static_cast<LONG>(n + 1);
    return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0) return ERROR_BADKEY;
    const std::string p = keyPath(key, nullptr);
    if (p.empty()) return ERROR_BADKEY;
    // Below the root every stored path qualifies, so its prefix is empty.
    const std::string prefix = p == "\\" ? std::string() : p + "\\";
    std::string last;
    DWORD n = 0;
    for (const auto& [k, v] : system().registry) {
        // This passes over the key itself and whatever lies outside it.
        if (k.size() <= prefix.size() || k.compare(0, prefix.size(), prefix) != 0) continue;
        // Takes the one path part after the prefix: txt\shell\open under txt gives shell. If no
        // further backslash follows, find returns npos and substr takes the rest.
        const std::string name = k.substr(prefix.size(), k.find('\\', prefix.size()) - prefix.size());
        if (name == last) continue;
        last = name;
        if (n++ != index) continue;
        const size_t count = std::min<size_t>(name.size(), size - 1);
        std::memcpy(buffer, name.data(), count);
        buffer[count] = 0;
        return ERROR_SUCCESS;
    }
    return ERROR_BADKEY;
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD)
{
    // Only text values are stored. The length parameter is ignored, and the text ends at its
    // terminator.
    if (type != REG_SZ || !value) return ERROR_BADKEY;
    const std::string p = keyPath(key, subKey);
    if (p.empty()) return ERROR_BADKEY;
    // Writes over an old value or creates the key, so no earlier RegCreateKey is needed.
    system().registry[p] = value;
    return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey)
{
    const std::string p = keyPath(key, subKey);
    auto& reg = system().registry;
    const size_t before = reg.size();
    // Deletes the key with everything below it. Removing txt also removes txt\shell, but txtfile
    // stays because the separator must match.
    std::erase_if(reg, [&](const auto& kv) { return kv.first == p || kv.first.rfind(p + "\\", 0) == 0; });
    return reg.size() != before ? ERROR_SUCCESS : ERROR_BADKEY;
}

// Opening and closing keep no owner, so neither call can fail or block another window.
BOOL OpenClipboard(HWND) { return TRUE; }
BOOL CloseClipboard() { return TRUE; }
BOOL EmptyClipboard()
{
    system().clipboard.clear();
    return TRUE;
}
BOOL IsClipboardFormatAvailable(UINT format)
{
    // The clipboard store holds text alone, and empty text counts as nothing available.
    return format == CF_TEXT && !system().clipboard.empty();
}

UINT WNetGetConnection(LPCSTR localName, LPSTR remoteName, UINT* size)
{
    if (!localName || !remoteName || !size || *size == 0) return WN_NOT_CONNECTED;
    std::string local = localName;
    // The lookup is by upper case, so the stored device names must be upper case too: lpt1: finds
    // LPT1:.
    for (char& c : local) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto& connections = system().networkConnections;
    const auto it = connections.find(local);
    if (it == connections.end()) return WN_NOT_CONNECTED;
    // The needed size includes the terminator, so a 9-character remote name needs 10. If the
    // buffer is too small, it is left untouched and the caller learns the size for a second try.
    if (it->second.size() + 1 > *size) {
        *size = static_cast<UINT>(it->second.size() + 1);
        return WN_MORE_DATA;
    }
    std::memcpy(remoteName, it->second.c_str(), it->second.size() + 1);
    return WN_SUCCESS;
}
