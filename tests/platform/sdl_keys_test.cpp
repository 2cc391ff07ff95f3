// SDL key events translated to the virtual-key codes the game's key table uses.
#include "platform/keys.h"
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Keysym key{};
    key.scancode = scancode;
    key.sym = sym;
    key.mod = mod;
    return key;
}

TEST(SdlKeyTable, TranslatesEveryKeyTheGameReads) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        unsigned char expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 0x41},
        {SDL_SCANCODE_Z, SDLK_z, VKEY_Z},
        {SDL_SCANCODE_X, SDLK_x, VKEY_X},
        {SDL_SCANCODE_C, SDLK_c, VKEY_C},
        {SDL_SCANCODE_0, SDLK_0, 0x30},
        {SDL_SCANCODE_9, SDLK_9, 0x39},
        {SDL_SCANCODE_F1, SDLK_F1, VKEY_F1},
        {SDL_SCANCODE_F2, SDLK_F2, VKEY_F2},
        {SDL_SCANCODE_F4, SDLK_F4, VKEY_F4}, // with Alt, the close request
        {SDL_SCANCODE_F12, SDLK_F12, VKEY_F12},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, VKEY_LEFT},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, VKEY_RIGHT},
        {SDL_SCANCODE_UP, SDLK_UP, VKEY_UP},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, VKEY_DOWN},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, VKEY_SPACE},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, VKEY_ESCAPE},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, VKEY_RETURN},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, VKEY_SHIFT},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, VKEY_SHIFT},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, VKEY_CONTROL},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, VKEY_CONTROL},
        // Keypad digits by position, whether NumLock makes them digits or cursor keys.
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, VKEY_NUMPAD1},
        {SDL_SCANCODE_KP_1, SDLK_END, VKEY_NUMPAD1},
        {SDL_SCANCODE_KP_2, SDLK_DOWN, VKEY_NUMPAD2},
        {SDL_SCANCODE_KP_3, SDLK_PAGEDOWN, VKEY_NUMPAD3},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, 0x69},
        // Letters follow the layout: the key labelled Z on a German keyboard sits where Y is.
        {SDL_SCANCODE_Y, SDLK_z, VKEY_Z},
        // The music's and the pause's keys; '+' and '-' on the main keys by what they type.
        {SDL_SCANCODE_M, SDLK_m, VKEY_M},
        {SDL_SCANCODE_P, SDLK_p, VKEY_P},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, VKEY_PAUSE},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, VKEY_ADD},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, VKEY_SUBTRACT},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, VKEY_OEM_PLUS},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, VKEY_OEM_MINUS},
        // A German keyboard's '+' sits where a US one's ']' is, its '-' where '/' is.
        {SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS, VKEY_OEM_PLUS},
        {SDL_SCANCODE_SLASH, SDLK_MINUS, VKEY_OEM_MINUS},
        // Keys the game has no code for.
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyFor(keysym(c.scancode, c.sym)), c.expected)
            << SDL_GetScancodeName(c.scancode);
}

TEST(SdlKeyTable, AltF10AndAltCombinationsAreSystemKeys) {
    EXPECT_TRUE(isSystemKey(keysym(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)));
    EXPECT_TRUE(isSystemKey(keysym(SDL_SCANCODE_RALT, SDLK_RALT)));
    EXPECT_TRUE(isSystemKey(keysym(SDL_SCANCODE_F10, SDLK_F10)));
    EXPECT_TRUE(isSystemKey(keysym(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT)));
    EXPECT_TRUE(isSystemKey(keysym(SDL_SCANCODE_Z, SDLK_z, KMOD_RALT)));
    EXPECT_FALSE(isSystemKey(keysym(SDL_SCANCODE_Z, SDLK_z)));
    EXPECT_FALSE(isSystemKey(keysym(SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL | KMOD_LSHIFT)));
}

} // namespace
