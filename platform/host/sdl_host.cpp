/*
 * Shows the desktop framebuffer in an SDL window and feeds the window's mouse and keyboard events
 * to the windowing layer. Each pump() presents the screen and drains the events; only when no
 * input came does it run a script step or wait. Closing the window sets a flag that makes pump()
 * return false, which ends the message loops.
 */
#include "platform/host/sdl_host.h"

#if TAVIK_HAVE_SDL2

#include <SDL.h>

#include <algorithm>

#include "platform/win/input.h"
#include "platform/win/message_loop.h"

namespace host {

// The window stays null until open() succeeds, and the methods that draw or read test for that.
struct SdlHost::Impl {
    SDL_Window* window = nullptr;
    bool quit = false;
};

namespace {

// Returns 0 for a key without a mapping, and handleEvents then drops the event.
uint16_t virtualKey(SDL_Keycode k)
{
    // SDL letter keycodes are lower-case ASCII and virtual keys upper-case: SDLK_c is 2 past
    // SDLK_a and gives 'C'.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint16_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uint16_t>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<uint16_t>(VK_F1 + (k - SDLK_F1));
    switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    // Left and right modifiers share one virtual key.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    // Punctuation is mapped by its unshifted key on a US layout; Shift arrives as an event of its
    // own.
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
    }
}

int buttonOf(uint8_t b)
{
    // Every button other than left and right, side buttons included, counts as 2.
    return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2;
}

}  // namespace

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}

SdlHost::~SdlHost()
{
    // A window exists only while open()'s video initialisation is still held, so this quit
    // balances it exactly once.
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlHost::open(const char* title)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const win::Surface& screen = win::system().screen;
    impl_->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.width, screen.height, 0);
    if (!impl_->window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    present();
    return true;
}

void SdlHost::present()
{
    if (!impl_->window) return;
    win::Surface& screen = win::system().screen;
    // The window owns this surface, so it is not freed here, and SDL may replace it, so it is
    // fetched each time.
    SDL_Surface* target = SDL_GetWindowSurface(impl_->window);
    if (!target) return;
    // Wraps the framebuffer's pixels without copying them; the pitch is in bytes, 2560 for a width
    // of 640. The blit converts to the window's format, and freeing the wrapper leaves the pixels
    // alone.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(screen.pixels.data(), screen.width, screen.height, 32, screen.width * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(impl_->window);
}

bool SdlHost::readBack(win::Surface& out)
{
    if (!impl_->window) return false;
    SDL_Surface* shown = SDL_GetWindowSurface(impl_->window);
    if (!shown) return false;
    // The display chooses the window's format, so a conversion gives known 32-bit pixels before
    // reading.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGB888, 0);
    if (!copy) return false;
    out.resize(copy->w, copy->h);
    SDL_LockSurface(copy);
    for (int y = 0; y < copy->h; ++y) {
        // Rows are found by the pitch in bytes, which may exceed width * 4 because of padding.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(copy->pixels) + y * copy->pitch);
        for (int x = 0; x < copy->w; ++x) out.row(y)[x] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(copy);
    SDL_FreeSurface(copy);
    return true;
}

// Returns true only when mouse or mapped key input was injected; a quit, an expose or an unknown
// key does not count.
bool SdlHost::handleEvents(bool wait, int timeoutMs)
{
    SDL_Event e;
    bool any = false;
    // Only the first fetch may wait; the loop then polls until the queue is empty.
    int got = wait ? SDL_WaitEventTimeout(&e, timeoutMs) : SDL_PollEvent(&e);
    while (got) {
        switch (e.type) {
        case SDL_QUIT: impl_->quit = true; break;
        case SDL_MOUSEMOTION: win::injectMouseMove(e.motion.x, e.motion.y); any = true; break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
            win::injectButton(buttonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
            any = true;
            break;
        case SDL_KEYDOWN: case SDL_KEYUP:
            if (const uint16_t vk = virtualKey(e.key.keysym.sym)) {
                win::injectKey(vk, e.type == SDL_KEYDOWN);
                any = true;
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) present();
            break;
        default: break;
        }
        got = SDL_PollEvent(&e);
    }
    return any;
}

bool SdlHost::pump(bool mayBlock)
{
    present();
    if (handleEvents(false, 0)) return !impl_->quit;
    if (impl_->quit) return false;
    // Window events come before script steps. Once the steps are used up, a blocking call returns
    // false and ends the loop.
    if (scripted) return script_.pump(mayBlock);
    if (!mayBlock) return true;
    // Wait for the user, but no longer than the next timer.
    const int64_t delay = win::nextTimerDelay();
    // A delay of 30 waits 30 ms, while 5000 or a negative one waits 100 ms. The cap brings control
    // back to the caller, so the next pump presents the screen again.
    handleEvents(true, delay < 0 ? 100 : static_cast<int>(std::min<int64_t>(delay, 100)));
    return !impl_->quit;
}

}  // namespace host

#endif
