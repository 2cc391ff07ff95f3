/*
 * Turns an SDL key event into the one-byte virtual-key code the shell uses. Letters, digits and
 * the '+' and '-' keys are matched by the symbol the layout gives; every other key is matched by
 * its physical scancode; a key outside these tables gives 0. isSystemKey separately picks out the
 * keys kept from the game.
 */
#include "platform/sdl/sdl_keys.h"
#include "platform/keys.h"

namespace platform {

// The checks run in order, so a key whose symbol is a letter never reaches the scancode table. For
// example, SDLK_c is two past SDLK_a, so it gives VKEY_A + 2.
unsigned char virtualKeyFor(const SDL_Keysym& key) {
    // Letters and digits follow the keyboard layout, as the desktop's virtual keys do.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return static_cast<unsigned char>(VKEY_A + (key.sym - SDLK_a));
    // Only the main digit row matches here: keypad digits have their own symbols and are matched
    // by scancode below.
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return static_cast<unsigned char>(VKEY_0 + (key.sym - SDLK_0));
    // So do the main keys that type '+' (or '=' beside it, as on a US keyboard) and '-'.
    if (key.sym == SDLK_PLUS || key.sym == SDLK_EQUALS) return VKEY_OEM_PLUS;
    if (key.sym == SDLK_MINUS) return VKEY_OEM_MINUS;

    // Everything else by its physical position; the keypad digits so whether or not NumLock is
    // on.
    SDL_Scancode code = key.scancode;
    // F1 to F12 have consecutive scancodes, so F11 gives VKEY_F1 + 10; F13 and above fall through
    // to 0.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<unsigned char>(VKEY_F1 + (code - SDL_SCANCODE_F1));
    // SDL numbers KP_0 after KP_9 rather than before KP_1, so it needs its own case in the switch.
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return static_cast<unsigned char>(VKEY_NUMPAD1 + (code - SDL_SCANCODE_KP_1));
    switch (code) {
    case SDL_SCANCODE_KP_0:
        return VKEY_NUMPAD0;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VKEY_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS:
        return VKEY_ADD;
    case SDL_SCANCODE_KP_MINUS:
        return VKEY_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD:
        return VKEY_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE:
        return VKEY_DIVIDE;
    case SDL_SCANCODE_KP_ENTER:
        return VKEY_RETURN;
    case SDL_SCANCODE_LEFT:
        return VKEY_LEFT;
    case SDL_SCANCODE_RIGHT:
        return VKEY_RIGHT;
    case SDL_SCANCODE_UP:
        return VKEY_UP;
    case SDL_SCANCODE_DOWN:
        return VKEY_DOWN;
    case SDL_SCANCODE_SPACE:
        return VKEY_SPACE;
    case SDL_SCANCODE_ESCAPE:
        return VKEY_ESCAPE;
    case SDL_SCANCODE_RETURN:
        return VKEY_RETURN;
    case SDL_SCANCODE_TAB:
        return VKEY_TAB;
    case SDL_SCANCODE_BACKSPACE:
        return VKEY_BACK;
    // The left and right keys share one code, so the game cannot tell them apart.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return VKEY_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return VKEY_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return VKEY_MENU;
    case SDL_SCANCODE_PAUSE:
        return VKEY_PAUSE;
    case SDL_SCANCODE_INSERT:
        return VKEY_INSERT;
    case SDL_SCANCODE_DELETE:
        return VKEY_DELETE;
    case SDL_SCANCODE_HOME:
        return VKEY_HOME;
    case SDL_SCANCODE_END:
        return VKEY_END;
    case SDL_SCANCODE_PAGEUP:
        return VKEY_PRIOR;
    case SDL_SCANCODE_PAGEDOWN:
        return VKEY_NEXT;
    // 0 means the key has no code.
    default:
        return 0;
    }
}

// F10 is tested by scancode, so it counts without any modifier; KMOD_ALT covers either Alt key.
bool isSystemKey(const SDL_Keysym& key) {
    return key.scancode == SDL_SCANCODE_LALT || key.scancode == SDL_SCANCODE_RALT ||
           key.scancode == SDL_SCANCODE_F10 || (key.mod & KMOD_ALT) != 0;
}

} // namespace platform
