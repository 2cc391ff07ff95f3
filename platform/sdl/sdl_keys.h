// SDL key events as the virtual-key codes the shell's key table is indexed by.
#pragma once

#include <SDL_keyboard.h>

namespace platform {

// The virtual-key code for an SDL key, or 0 for a key the game has no code for.
unsigned char virtualKeyFor(const SDL_Keysym& key);
// Alt, F10 and every key pressed while Alt is held go to the system, not to the game.
bool isSystemKey(const SDL_Keysym& key);

} // namespace platform
