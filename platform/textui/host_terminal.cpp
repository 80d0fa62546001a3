/*
 * Shows the kit's screen on a curses terminal and turns curses input into kit events. The
 * constructor takes over the terminal and the destructor gives it back, so both present() and
 * nextEvent() depend on a living host. present() maps each cell's character to Unicode and its
 * attribute to a colour pair set up in the constructor. The kit counts rows and columns from 1 and
 * curses from 0, so positions shift by one in both directions.
 */
#include "platform/textui/host_terminal.h"

#include <clocale>
#include <ctime>
#include <curses.h>
#include <unistd.h>

#include "platform/textui/cp437.h"
#include "platform/textui/screen.h"

namespace textui {

namespace {

// PC colour numbers (black, blue, green, cyan, red, magenta, brown, grey) in curses order.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair 0 is the terminal's own white on black, so pairs count down from white.
short pairOf(uint8_t attr) {
    // The low three bits are the foreground and bits 4 to 6 the background: 0x07 gives pair 0 and
    // 0x1F gives pair 8. The constructor must number its pairs by the same formula.
    int fg = attr & 7, bg = (attr >> 4) & 7;
    return static_cast<short>(bg * 8 + (7 - fg));
}

uint16_t translateKey(int ch) {
    switch (ch) {
    case KEY_UP: return kUp;
    case KEY_DOWN: return kDown;
    case KEY_LEFT: return kLeft;
    case KEY_RIGHT: return kRight;
    case KEY_HOME: return kHome;
    case KEY_END: return kEnd;
    case KEY_PPAGE: return kPgUp;
    case KEY_NPAGE: return kPgDn;
    case KEY_DC: return kDel;
    case KEY_IC: return kIns;
    case KEY_BTAB: return kShiftTab;
    case KEY_F(1): return kF1;
    case KEY_BACKSPACE: case 127: case 8: return kBackspace;
    case KEY_ENTER: case '\n': case '\r': return kEnter;
    case '\t': return kTab;
    // 0 means that the kit has no such key, and nextEvent() goes on waiting. Curses key codes lie
    // above 0xFF, so they cannot pass for characters.
    default: return ch >= 0x20 && ch <= 0xFF ? static_cast<uint16_t>(ch) : 0;
    }
}

}  // namespace

bool TerminalHost::available() { return isatty(0) && isatty(1); }

TerminalHost::TerminalHost(int startRows) : startRows_(Screen::validRows(startRows)) {
    // The locale has to be set before initscr() for curses to put out wide characters. ESCDELAY
    // limits how long curses waits, in milliseconds, to tell a lone Esc from a key sequence.
    std::setlocale(LC_ALL, "");
    ESCDELAY = 25;
    initscr();
    // Raw mode delivers keys such as Ctrl-C as input instead of signals.
    raw();
    noecho();
    keypad(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg) {
                // Terminals may offer fewer than the 64 pairs used here, hence the check against
                // COLOR_PAIRS.
                short pair = static_cast<short>(bg * 8 + (7 - fg));
                if (pair != 0 && pair < COLOR_PAIRS) init_pair(pair, kCursesColor[fg], kCursesColor[bg]);
            }
    }
    mmask_t old = 0;
    mouse_ = mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED, &old) != 0;
    // With no click interval, curses reports a press at once instead of waiting to see whether it
    // becomes a click.
    mouseinterval(0);
}

TerminalHost::~TerminalHost() {
    // present() may have left the cursor hidden.
    curs_set(1);
    endwin();
}

int TerminalHost::startRows() const { return startRows_; }

void TerminalHost::present(const Screen& screen) {
    // On a terminal smaller than the screen, the rows and columns that do not fit are left out.
    int rows = screen.rows() < LINES ? screen.rows() : LINES;
    int cols = screen.cols() < COLS ? screen.cols() : COLS;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            Cell cell = screen.at(r, c);
            wchar_t wch[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), 0};
            // Bit 3 of the attribute, the bright foreground, is shown as bold.
            attr_t a = (cell.attr & 0x08) ? A_BOLD : A_NORMAL;
            short pair = has_colors() ? pairOf(cell.attr) : 0;
            // Without colours, a background other than black is shown in reverse video.
            if (!has_colors() && (cell.attr & 0x70) != 0) a |= A_REVERSE;
            cchar_t cc;
            setcchar(&cc, wch, a, pair, nullptr);
            mvadd_wch(r - 1, c - 1, &cc);
        }
    if (screen.cursorVisible() && screen.cursorRow() <= rows && screen.cursorCol() <= cols) {
        curs_set(1);
        move(screen.cursorRow() - 1, screen.cursorCol() - 1);
    } else {
        curs_set(0);
    }
    refresh();
}

Event TerminalHost::nextEvent(const Screen& screen) {
    for (;;) {
        int ch = getch();
        // getch() blocks here, so ERR means the input has ended rather than that no key is
        // waiting.
        if (ch == ERR) return Event::end();
        if (ch == KEY_RESIZE) {
            clear();
            present(screen);
            continue;
        }
        if (ch == KEY_MOUSE) {
            MEVENT m;
            if (getmouse(&m) == OK && (m.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)))
                return Event::click(m.y + 1, m.x + 1);
            continue;
        }
        if (ch == 27) {
            // Looks for a character already waiting behind Esc, which is how terminals send Alt
            // combinations. Blocking must be restored afterwards, or the next getch() above would
            // give ERR and pass for the end of input.
            nodelay(stdscr, TRUE);
            int next = getch();
            nodelay(stdscr, FALSE);
            if (next != ERR && next < 0x80 && altKey(static_cast<char>(next)))
                return Event::keyPress(altKey(static_cast<char>(next)));
            if (next != ERR) ungetch(next);   // a key of its own, typed right after Esc
            return Event::keyPress(kEsc);
        }
        if (uint16_t key = translateKey(ch)) return Event::keyPress(key);
    }
}

// The :: picks the curses function; without it the method would call itself.
void TerminalHost::beep() { ::beep(); }

void TerminalHost::pause(uint32_t milliseconds) {
    // Nanoseconds must stay below one second, so whole seconds are split off: 1500 ms becomes 1 s
    // and 500000000 ns.
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

}  // namespace textui
