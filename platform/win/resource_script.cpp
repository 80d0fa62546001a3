// The resource script parser: string tables, menus, dialogs, accelerators and the
// bitmap, icon and cursor files a script names.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/win/resources.h"
#include "platform/win/user.h"

namespace win {

namespace {

// One row of the table below. resourceSymbol compares these names with their case, unlike the
// statement keywords, which Parser::is matches in either case.
struct Symbol {
    const char* name;
    DWORD value;
};

// The names a script may use in styles, options and ids.
const Symbol symbols[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD}, {"WS_MINIMIZE", WS_MINIMIZE},
    {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED}, {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_MAXIMIZE", WS_MAXIMIZE}, {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER}, {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX}, {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX}, {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW},
    {"WS_POPUPWINDOW", WS_POPUPWINDOW}, {"WS_EX_TOPMOST", WS_EX_TOPMOST}, {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
    {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY}, {"WS_EX_ACCEPTFILES", WS_EX_ACCEPTFILES},
    {"DS_ABSALIGN", DS_ABSALIGN}, {"DS_SYSMODAL", DS_SYSMODAL}, {"DS_LOCALEDIT", DS_LOCALEDIT},
    {"DS_SETFONT", DS_SETFONT}, {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_NOIDLEMSG", DS_NOIDLEMSG},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE},
    {"BS_AUTO3STATE", BS_AUTO3STATE}, {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_USERBUTTON", BS_USERBUTTON},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON}, {"BS_OWNERDRAW", BS_OWNERDRAW}, {"BS_LEFTTEXT", BS_LEFTTEXT},
    {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
    {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_GRAYRECT", SS_GRAYRECT}, {"SS_WHITERECT", SS_WHITERECT},
    {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_GRAYFRAME", SS_GRAYFRAME}, {"SS_WHITEFRAME", SS_WHITEFRAME},
    {"SS_SIMPLE", SS_SIMPLE}, {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_NOPREFIX", SS_NOPREFIX},
    {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE},
    {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_LOWERCASE", ES_LOWERCASE}, {"ES_PASSWORD", ES_PASSWORD},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NOHIDESEL", ES_NOHIDESEL},
    {"ES_OEMCONVERT", ES_OEMCONVERT}, {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN},
    {"LBS_NOTIFY", LBS_NOTIFY}, {"LBS_SORT", LBS_SORT}, {"LBS_NOREDRAW", LBS_NOREDRAW},
    {"LBS_MULTIPLESEL", LBS_MULTIPLESEL}, {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED},
    {"LBS_OWNERDRAWVARIABLE", LBS_OWNERDRAWVARIABLE}, {"LBS_HASSTRINGS", LBS_HASSTRINGS},
    {"LBS_USETABSTOPS", LBS_USETABSTOPS}, {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    {"LBS_MULTICOLUMN", LBS_MULTICOLUMN}, {"LBS_WANTKEYBOARDINPUT", LBS_WANTKEYBOARDINPUT},
    {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL}, {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL}, {"LBS_STANDARD", LBS_STANDARD},
    {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED}, {"CBS_OWNERDRAWVARIABLE", CBS_OWNERDRAWVARIABLE},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_OEMCONVERT", CBS_OEMCONVERT}, {"CBS_SORT", CBS_SORT},
    {"CBS_HASSTRINGS", CBS_HASSTRINGS}, {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT},
    {"CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL}, {"SBS_HORZ", SBS_HORZ}, {"SBS_VERT", SBS_VERT},
    {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY}, {"IDIGNORE", IDIGNORE},
    {"IDYES", IDYES}, {"IDNO", IDNO},
    {"VK_BACK", VK_BACK}, {"VK_TAB", VK_TAB}, {"VK_RETURN", VK_RETURN}, {"VK_ESCAPE", VK_ESCAPE},
    {"VK_SPACE", VK_SPACE}, {"VK_PRIOR", VK_PRIOR}, {"VK_NEXT", VK_NEXT}, {"VK_END", VK_END}, {"VK_HOME", VK_HOME},
    {"VK_LEFT", VK_LEFT}, {"VK_UP", VK_UP}, {"VK_RIGHT", VK_RIGHT}, {"VK_DOWN", VK_DOWN}, {"VK_INSERT", VK_INSERT},
    {"VK_DELETE", VK_DELETE}, {"VK_F1", VK_F1}, {"VK_F2", VK_F2}, {"VK_F3", VK_F3}, {"VK_F4", VK_F4},
    {"VK_F5", VK_F5}, {"VK_F6", VK_F6}, {"VK_F7", VK_F7}, {"VK_F8", VK_F8}, {"VK_F9", VK_F9}, {"VK_F10", VK_F10},
    {"VK_F11", VK_F11}, {"VK_F12", VK_F12},
};

// number is set for a Number, text for a Word, String or Punct. A default Token is End, which is
// how both the end of input and a failure are shown.
struct Token {
    enum Kind { End, Word, Number, String, Punct } kind = End;
    std::string text;
    long number = 0;
};

// Recursive descent with one token of lookahead: tok_ is the next token not yet used, and a method
// that takes something leaves tok_ on what follows. The script, the file list and the result are
// held by reference and must outlive the parser.
class Parser {
public:
    Parser(const std::string& src, const std::vector<ResourceFile>& files, ResourceSet& out)
        : s_(src), files_(files), out_(out)
    {
        // Loads the first token, since the parsing methods look at tok_ before they advance.
        next();
    }

    void run()
    {
        while (tok_.kind != Token::End && out_.error.empty()) statement();
    }

private:
    const std::string& s_;
    const std::vector<ResourceFile>& files_;
    ResourceSet& out_;
    size_t p_ = 0;
    // Where the scan has got to, which may be past the current token; messages use tokenLine_
    // instead.
    int line_ = 1;
    int tokenLine_ = 1;   // where the current token starts
    int errorLine_ = 0;   // set when a problem belongs to an earlier token
    Token tok_;
    std::map<std::string, DWORD> defines_;
    // How deep the value being read is nested in brackets and NOTs: a script's own expressions
    // stay shallow, and a bound keeps a damaged one from exhausting the stack.
    static constexpr int kMaxNesting = 64;
    int nesting_ = 0;

    // Only the first error is kept, so the follow-up failures while callers unwind do not hide the
    // cause. The End token makes most loops stop, but a later next() can load a real token again,
    // which is why several loops also test out_.error.
    void fail(const std::string& what)
    {
        if (out_.error.empty()) out_.error = "line " + std::to_string(errorLine_ ? errorLine_ : tokenLine_) + ": " + what;
        tok_ = Token{};
    }

    void skipSpace()
    {
        for (;;) {
            while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) {
                if (s_[p_] == '\n') ++line_;
                ++p_;
            }
            // p_ may equal the size but never passes it; compare would throw for a position beyond
            // the end.
            if (s_.compare(p_, 2, "//") == 0) {
                while (p_ < s_.size() && s_[p_] != '\n') ++p_;
                continue;
            }
            if (s_.compare(p_, 2, "/*") == 0) {
                const size_t e = s_.find("*/", p_ + 2);
                // Newlines inside the comment still count, or later messages would name the wrong
                // line. When the closing mark is missing, e is npos and min keeps the loop inside
                // the text.
                for (size_t i = p_; i < std::min(e, s_.size()); ++i) line_ += s_[i] == '\n';
                p_ = e == std::string::npos ? s_.size() : e + 2;
                continue;
            }
            return;
        }
    }

    void next()
    {
        skipSpace();
        // Taken after the blanks and before the token is read, so a string spanning several lines
        // is reported at its opening quote.
        tokenLine_ = line_;
        tok_ = Token{};
        if (p_ >= s_.size()) return;
        const char c = s_[p_];
        if (c == '"') {
            tok_.kind = Token::String;
            ++p_;
            while (p_ < s_.size()) {
                char ch = s_[p_++];
                if (ch == '"') {
                    // A doubled quote stands for one quote and does not end the string: "a""b"
                    // reads as a"b.
                    if (p_ < s_.size() && s_[p_] == '"') {
                        tok_.text += '"';
                        ++p_;
                        continue;
                    }
                    return;
                }
                if (ch == '\\' && p_ < s_.size()) {
                    const char e = s_[p_++];
                    // An unlisted escape stands for the character itself, so a backslash before a
                    // quote or another backslash keeps that character. The zero escape puts a null
                    // byte inside the std::string.
                    ch = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'b' ? '\b' : e == 'r' ? '\r' : e == '0' ? '\0' : e;
                }
                if (ch == '\n') ++line_;
                tok_.text += ch;
            }
            fail("unterminated string");
            return;
        }
        // A minus sign belongs to the number only when a digit follows directly; otherwise it
        // becomes a Punct token, which term refuses.
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && p_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_ + 1])))) {
            char* end = nullptr;
            tok_.kind = Token::Number;
            // Base 0 lets the prefix choose the base: 0x10 is 16, 010 is 8 and 10 is ten. Any L
            // suffix is skipped below, so it does not turn into a separate word.
            tok_.number = std::strtol(s_.c_str() + p_, &end, 0);
            p_ = static_cast<size_t>(end - s_.c_str());
            while (p_ < s_.size() && (s_[p_] == 'L' || s_[p_] == 'l')) ++p_;
            return;
        }
        // Counting # as a word character makes #define and #include single tokens that is() can
        // match.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#') {
            tok_.kind = Token::Word;
            while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_' || s_[p_] == '#')) tok_.text += s_[p_++];
            return;
        }
        // Any other character is a token of its own, which is how commas, brackets and | reach
        // accept and expect.
        tok_.kind = Token::Punct;
        tok_.text = std::string(1, c);
        ++p_;
    }

    // A String never matches, so a caption or menu text reading "END" cannot close a block.
    bool is(const char* word) const
    {
        return (tok_.kind == Token::Word || tok_.kind == Token::Punct) && strcasecmp(tok_.text.c_str(), word) == 0;
    }

    bool accept(const char* word)
    {
        if (!is(word)) return false;
        next();
        return true;
    }

    void expect(const char* word)
    {
        if (!accept(word)) fail(std::string("expected ") + word);
    }

    // Takes a comma if there is one and goes on quietly if not, so separators read through here
    // are optional. Where a comma decides whether another field follows, accept(",") is used
    // instead.
    void comma() { accept(","); }

    bool begin() { return accept("BEGIN") || accept("{"); }
    // The end of input also counts as the end of a block, so a script that breaks off leaves the
    // loops, and the expect("END") after them reports it.
    bool atEnd() const { return is("END") || is("}") || tok_.kind == Token::End; }

    // Reads one operand: a number, a name, a bracketed expression or NOT of another operand.
    // Brackets recurse through expr and NOT through term itself, so the depth is counted here,
    // where both pass.
    DWORD term()
    {
        if (is("NOT") || is("(")) {
            // Tested before the count goes up, so 64 levels are accepted and the 65th fails. The
            // outer levels still lower nesting_ as they return.
            if (nesting_ == kMaxNesting) {
                fail("expression nested too deeply");
                return 0;
            }
            ++nesting_;
            // accept has already consumed a NOT; in the other branch the bracket is still the
            // current token and the next() there drops it.
            const bool negate = accept("NOT");
            DWORD v = 0;
            if (negate) {
                v = ~term();
            } else {
                next();
                v = expr();
                expect(")");
            }
            --nesting_;
            return v;
        }
        if (tok_.kind == Token::Number) {
            // A negative number becomes its two's complement bits, -1 giving 0xFFFFFFFF; callers
            // narrow that to the width they need.
            const DWORD v = static_cast<DWORD>(tok_.number);
            next();
            return v;
        }
        if (tok_.kind == Token::Word) {
            DWORD v = 0;
            if (!lookup(tok_.text, v)) fail("unknown name " + tok_.text);
            next();
            return v;
        }
        fail("expected a value");
        return 0;
    }

    // Styles combine with |; NOT x clears x from what the control had by default.
    DWORD expr(DWORD base = 0, DWORD* cleared = nullptr)
    {
        DWORD v = base;
        // Terms apply from left to right on the running value, and + sets bits just as | does.
        // Starting from WS_CHILD | WS_VISIBLE, the text NOT WS_VISIBLE | WS_BORDER ends as
        // WS_CHILD | WS_BORDER.
        for (;;) {
            if (accept("NOT")) {
                const DWORD t = term();
                v &= ~t;
                if (cleared) *cleared |= t;
            } else {
                v |= term();
            }
            if (!accept("|") && !accept("+")) return v;
        }
    }

    bool lookup(const std::string& name, DWORD& v) const
    {
        // The script's own definitions are searched first, so they win over a built-in name
        // spelled the same.
        auto it = defines_.find(name);
        if (it != defines_.end()) {
            v = it->second;
            return true;
        }
        return resourceSymbol(name, v);
    }

    // A resource name: a number, a #defined symbol or a word.
    std::string nameToken()
    {
        // The key must have the form resourceKey builds, or a lookup would miss the entry. The
        // number 5 gives "#5", and a word defined as 100 gives "#100". An undefined word such as
        // about is no error and gives "ABOUT". Built-in symbols are not consulted, so a resource
        // called IDOK keeps its word unless the script defines it.
        std::string key;
        DWORD v = 0;
        if (tok_.kind == Token::Number) key = "#" + std::to_string(static_cast<uint16_t>(tok_.number));
        else if (tok_.kind == Token::Word && defines_.count(tok_.text) && lookup(tok_.text, v)) key = "#" + std::to_string(static_cast<uint16_t>(v));
        else if (tok_.kind == Token::Word || tok_.kind == Token::String) {
            key = tok_.text;
            for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        } else {
            fail("expected a resource name");
        }
        next();
        return key;
    }

    int16_t number()
    {
        // Narrowing keeps the low 16 bits, so a coordinate of -1, which expr returns as
        // 0xFFFFFFFF, comes back as -1.
        return static_cast<int16_t>(expr());
    }

    std::string string()
    {
        if (tok_.kind != Token::String) {
            fail("expected a string");
            return {};
        }
        std::string t = tok_.text;
        next();
        return t;
    }

    std::vector<uint8_t> file()
    {
        // string() moves on to the following token, which may stand on a later line, so the line
        // of the file name is saved first for the message.
        const int at = tokenLine_;
        const std::string name = string();
        // The name must match an entry exactly, case and any path included. Nothing is read from
        // disk here; the caller gets its own copy of the bytes.
        for (const ResourceFile& f : files_)
            if (name == f.name) return std::vector<uint8_t>(f.data, f.data + f.size);
        errorLine_ = at;
        fail("file not compiled in: " + name);
        return {};
    }

    // A header shared with the C++ code: only its "#define NAME number" lines count, as
    // the rest is C++ the script cannot read.
    void defineNumbers(const std::string& header)
    {
        size_t at = 0;
        while (at < header.size()) {
            size_t end = header.find('\n', at);
            if (end == std::string::npos) end = header.size();
            std::string name;
            DWORD value = 0;
            // A line that does not qualify is skipped without an error, and a repeated name takes
            // the later value.
            if (numberDefinition(header.substr(at, end - at), name, value)) defines_[name] = value;
            at = end + 1;
        }
    }

    // True only for a #define of a plain unsigned number. name and value may already have been
    // written when the answer is false, so the caller uses them only on true.
    static bool numberDefinition(const std::string& line, std::string& name, DWORD& value)
    {
        const auto word = [&](size_t i) {
            return i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_');
        };
        size_t i = line.find_first_not_of(" \t");
        // The character after #define must not continue the word, so #defined is refused.
        if (i == std::string::npos || line.compare(i, 7, "#define") != 0 || word(i + 7)) return false;
        i = line.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos || std::isdigit(static_cast<unsigned char>(line[i])) || !word(i)) return false;
        // nameEnd is the index of the name's first character; the loop below moves i past its last
        // one.
        const size_t nameEnd = i;
        while (word(i)) ++i;
        name = line.substr(nameEnd, i - nameEnd);
        i = line.find_first_not_of(" \t", i);
        // A gap must separate name and value, which rules out macros with parameters: in F(x) the
        // bracket follows the name at once. A name with no value, or one starting with a sign, is
        // refused as well.
        if (i == std::string::npos || i == nameEnd + name.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
        char* stop = nullptr;
        value = static_cast<DWORD>(std::strtoul(line.c_str() + i, &stop, 0));
        // Only blanks or a comment may follow the number: "10 // ten" counts, while "10 + 1" and
        // "10L" do not.
        const size_t rest = line.find_first_not_of(" \t\r", static_cast<size_t>(stop - line.c_str()));
        return rest == std::string::npos || line.compare(rest, 2, "//") == 0 || line.compare(rest, 2, "/*") == 0;
    }

    void statement()
    {
        if (is("#define")) {
            next();
            if (tok_.kind != Token::Word) return fail("expected a name after #define");
            // The name is copied from the raw token, because reading it through expr would look it
            // up and fail on a new name. The value may use names defined earlier.
            const std::string name = tok_.text;
            next();
            defines_[name] = expr();
            return;
        }
        if (is("#include")) {
            next();
            if (tok_.kind != Token::String) return fail("expected a quoted file name after #include");
            // The header is one of the files handed to the parser, and its numbers join defines_,
            // so they are known only to the statements after this one.
            const std::vector<uint8_t> header = file();
            defineNumbers(std::string(header.begin(), header.end()));
            return;
        }
        // This test and the two above must come before nameToken, because these statements have no
        // resource name in front and their keyword would be taken for one.
        if (accept("STRINGTABLE")) {
            while (!begin() && tok_.kind != Token::End) next();
            while (!atEnd()) {
                // Ids keep their low 16 bits, and a repeated id takes the later text.
                const uint16_t id = static_cast<uint16_t>(expr());
                comma();
                out_.strings[id] = string();
            }
            expect("END");
            return;
        }
        // All other statements put the name first and the keyword second. A name used twice for
        // the same kind of resource keeps the later one.
        const std::string name = nameToken();
        if (accept("MENU")) {
            while (!begin() && tok_.kind != Token::End) next();
            out_.menus[name] = menuItems();
            expect("END");
        } else if (accept("DIALOG")) {
            dialog(name);
        } else if (accept("ACCELERATORS")) {
            accelerators(name);
        } else if (accept("BITMAP")) {
            out_.bitmaps[name] = file();
        } else if (accept("ICON")) {
            out_.icons[name] = file();
        } else if (accept("CURSOR")) {
            out_.cursors[name] = file();
        } else {
            fail("unknown statement " + tok_.text);
        }
    }

    // Reads entries up to the closing END but leaves that token to the caller, so the same method
    // serves the whole menu and, by calling itself, each popup inside it.
    std::vector<MenuTemplateItem> menuItems()
    {
        std::vector<MenuTemplateItem> items;
        while (!atEnd() && out_.error.empty()) {
            MenuTemplateItem item;
            if (accept("POPUP")) {
                item.flags = MF_POPUP;
                item.text = string();
                menuOptions(item);
                // The comma operator records the error and then returns the entries read so far.
                if (!begin()) return fail("expected BEGIN"), items;
                item.popup = menuItems();
                expect("END");
            } else if (accept("MENUITEM")) {
                // A separator has no text, id or options, so none are read for it.
                if (accept("SEPARATOR")) {
                    item.flags = MF_SEPARATOR;
                } else {
                    item.text = string();
                    comma();
                    item.id = static_cast<UINT>(expr());
                    menuOptions(item);
                }
            } else {
                fail("expected MENUITEM or POPUP");
                break;
            }
            items.push_back(std::move(item));
        }
        return items;
    }

    void menuOptions(MenuTemplateItem& item)
    {
        // Takes options in any order, with or without commas, and stops at the first word that is
        // not one. That word stays current: BEGIN for a popup, or the next entry or END for an
        // item.
        for (;;) {
            comma();
            if (accept("GRAYED")) item.flags |= MF_GRAYED;
            else if (accept("INACTIVE")) item.flags |= MF_DISABLED;
            else if (accept("CHECKED")) item.flags |= MF_CHECKED;
            else if (accept("MENUBARBREAK")) item.flags |= MF_MENUBARBREAK;
            else if (accept("MENUBREAK")) item.flags |= MF_MENUBREAK;
            else if (accept("HELP")) item.flags |= MF_HELP;
            else return;
        }
    }

    void dialog(const std::string& name)
    {
        DialogTemplate d;
        d.x = number(); comma();
        d.y = number(); comma();
        d.cx = number(); comma();
        d.cy = number();
        // The style of a dialog that names none. STYLE replaces the whole value, while CAPTION and
        // FONT each add a bit to the style as it stands at that moment.
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        for (;;) {
            if (accept("STYLE")) d.style = expr();
            else if (accept("EXSTYLE")) d.exStyle = expr();
            else if (accept("CAPTION")) { d.caption = string(); d.style |= WS_CAPTION; }
            else if (accept("FONT")) { d.pointSize = number(); comma(); d.faceName = string(); d.style |= DS_SETFONT; }
            else if (accept("MENU")) d.menu = nameToken();
            else if (accept("CLASS")) d.className = string();
            else break;
        }
        // The loop above ends at the first word that is no option, so a misspelt option is also
        // reported here.
        if (!begin()) return fail("expected BEGIN in dialog");
        while (!atEnd() && out_.error.empty()) d.items.push_back(control());
        expect("END");
        out_.dialogs[name] = std::move(d);
    }

    // Reads one control in either of two forms: the general CONTROL, which spells out its class
    // and style, or a keyword from the table, which supplies both. The fields come in a different
    // order in each, with the style before the position in the first and after the size in the
    // second.
    DialogItem control()
    {
        // What a keyword implies: the window class, the style bits added to WS_CHILD | WS_VISIBLE,
        // and whether a text comes before the id.
        struct Kind {
            const char* keyword;
            const char* className;
            DWORD style;
            bool text;
        };
        static const Kind kinds[] = {
            {"LTEXT", "Static", SS_LEFT | WS_GROUP, true}, {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", "Static", SS_CENTER | WS_GROUP, true}, {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true}, {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true}, {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
            {"STATE3", "Button", BS_3STATE | WS_TABSTOP, true}, {"AUTO3STATE", "Button", BS_AUTO3STATE | WS_TABSTOP, true},
            {"GROUPBOX", "Button", BS_GROUPBOX, true}, {"ICON", "Static", SS_ICON, true},
            {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
            {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false}, {"COMBOBOX", "ComboBox", CBS_SIMPLE | WS_TABSTOP, false},
            {"SCROLLBAR", "ScrollBar", SBS_HORZ, false},
        };
        DialogItem item;
        if (accept("CONTROL")) {
            // The text may also be a number, kept as decimal digits: 7 becomes "7".
            item.text = tok_.kind == Token::String ? string() : std::to_string(static_cast<uint16_t>(expr()));
            comma();
            // An id of -1 is stored as 65535 in 16 bits.
            item.id = static_cast<uint16_t>(expr());
            comma();
            // A quoted class name is consumed by string(), while a bare word is only copied and
            // must be dropped by the line below.
            item.className = tok_.kind == Token::String ? string() : tok_.text;
            if (tok_.kind == Token::Word) next();
            comma();
            // Child and visible are the starting bits, so a control is hidden only by writing NOT
            // WS_VISIBLE.
            item.style = expr(WS_CHILD | WS_VISIBLE);
            comma();
            item.x = number(); comma();
            item.y = number(); comma();
            item.cx = number(); comma();
            item.cy = number();
            if (accept(",")) item.exStyle = expr();
            return item;
        }
        for (const Kind& k : kinds) {
            // accept consumes the keyword on a match, so the fields can be read directly; on a
            // mismatch it changes nothing and the next row is tried.
            if (!accept(k.keyword)) continue;
            item.className = k.className;
            if (k.text) {
                item.text = string();
                comma();
            }
            item.id = static_cast<uint16_t>(expr());
            comma();
            item.x = number(); comma();
            item.y = number();
            const bool icon = std::strcmp(k.keyword, "ICON") == 0;
            // An icon may leave out its size. Without a comma after y the next token already
            // belongs to the next control, so reading a size would swallow it; cx and cy then keep
            // their defaults.
            if (!icon || is(",")) {
                comma();
                item.cx = number(); comma();
                item.cy = number();
            }
            item.style = WS_CHILD | WS_VISIBLE | k.style;
            // The script's style is applied on top of the keyword's defaults, so it can add bits
            // or clear one: LTEXT with NOT WS_GROUP loses only that bit.
            if (accept(",")) item.style = expr(item.style);
            if (accept(",")) item.exStyle = expr();
            return item;
        }
        fail("unknown control " + tok_.text);
        return item;
    }

    void accelerators(const std::string& name)
    {
        while (!begin() && tok_.kind != Token::End) next();
        std::vector<ACCEL> list;
        while (!atEnd() && out_.error.empty()) {
            // Zeroed, so an entry without options has no VIRTKEY flag and its key is a character
            // code.
            ACCEL a{};
            if (tok_.kind == Token::String) {
                const std::string ev = string();
                if (ev.size() == 2 && ev[0] == '^') {
                    // A caret and a letter give the control code, in either case: "^C" and "^c"
                    // both become 67 & 0x1F = 3.
                    a.key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(ev[1])) & 0x1F);
                } else if (ev.size() == 1) {
                    // A single character keeps its case, so "a" is 97 and "A" is 65.
                    a.key = static_cast<WORD>(static_cast<unsigned char>(ev[0]));
                } else {
                    fail("bad accelerator key");
                }
            } else {
                // Without quotes the key is a number or a name such as VK_F1. Naming a VK_ key
                // does not set FVIRTKEY; the VIRTKEY option does.
                a.key = static_cast<WORD>(expr());
            }
            comma();
            a.cmd = static_cast<WORD>(expr());
            // A comma is required before each option here, since it is what tells an option from
            // the key of the next entry.
            while (accept(",")) {
                if (accept("VIRTKEY")) a.fVirt |= FVIRTKEY;
                else if (accept("ASCII")) a.fVirt &= static_cast<BYTE>(~FVIRTKEY);
                else if (accept("SHIFT")) a.fVirt |= FSHIFT;
                else if (accept("CONTROL")) a.fVirt |= FCONTROL;
                else if (accept("ALT")) a.fVirt |= FALT;
                else if (accept("NOINVERT")) a.fVirt |= FNOINVERT;
                else fail("bad accelerator option " + tok_.text);
            }
            list.push_back(a);
        }
        expect("END");
        out_.accelerators[name] = std::move(list);
    }
};

}  // namespace

// Leaves value untouched when the name is unknown. The parser asks here only after its own
// definitions have failed to match.
bool resourceSymbol(const std::string& name, DWORD& value)
{
    for (const Symbol& s : symbols)
        if (name == s.name) {
            value = s.value;
            return true;
        }
    // Letter and digit keys are not in the table because their code is the upper-case character
    // itself: VK_C is 67 and VK_7 is 55. The length test leaves longer names such as VK_F1 to the
    // table.
    if (name.size() == 4 && name.compare(0, 3, "VK_") == 0 && std::isalnum(static_cast<unsigned char>(name[3]))) {
        value = static_cast<DWORD>(std::toupper(static_cast<unsigned char>(name[3])));
        return true;
    }
    return false;
}

// The result is returned even when parsing stops early, holding whatever was read up to then, so a
// caller must look at error before relying on it.
ResourceSet parseResources(const std::string& script, const std::vector<ResourceFile>& files)
{
    ResourceSet out;
    Parser(script, files, out).run();
    return out;
}

// Builds the key under which the parser filed a resource, so it has to stay in step with
// Parser::nameToken.
std::string resourceKey(LPCSTR name)
{
    if (!name) return {};
    // Must come before any character is read: such a pointer is a small integer and not an
    // address. The integer 5 gives "#5", the same key as the text "#5" handled below.
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    if (name[0] == '#') return name;
    std::string key(name);
    // The cast to unsigned char matters because toupper is undefined for negative values, which
    // plain char can hold above 127.
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return key;
}

}  // namespace win
