// Game pads on Windows, read through XInput.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform::win32 {

// Reads pads 0 and 1 and posts the window a pad-state message for each one that changed. XInput
// is looked for on the first call; without it the game plays on without pads.
void pollPads(HWND window);

} // namespace platform::win32
