// Key events of the browser, as the virtual-key codes the shell reads.
#pragma once

namespace platform::web {

// The virtual-key code for a key event, from its `code` (the key's place on the keyboard, such as
// "Numpad1") and its `key` (what it types, such as "a"); 0 for keys the game has no code for.
unsigned char virtualKeyFor(const char* code, const char* key);

// Alt and F10, and every key pressed with Alt, are system keys.
bool isSystemKey(const char* code, bool altHeld);

} // namespace platform::web
