// What the SDL backend's tests share: a pad made in software, and a watchdog that ends a message
// loop which would otherwise wait forever.
#pragma once

#include "platform/platform.h"

#include <SDL.h>

namespace sdl_test {

// Plugs in a virtual game controller and opens it; null (with SDL's error set) when SDL cannot.
// `device` receives its device index.
inline SDL_Joystick* plugInVirtualPad(int* device = nullptr) {
    SDL_VirtualJoystickDesc description;
    SDL_zero(description);
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    description.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&description);
    if (device != nullptr) *device = index;
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

// Posts the quit message with `code` after `milliseconds`; remove it with SDL_RemoveTimer.
inline SDL_TimerID quitAfter(Uint32 milliseconds, int code) {
    return SDL_AddTimer(
        milliseconds,
        [](Uint32, void* code) -> Uint32 {
            platform::postQuitMessage(static_cast<int>(reinterpret_cast<std::intptr_t>(code)));
            return 0;
        },
        reinterpret_cast<void*>(static_cast<std::intptr_t>(code)));
}

} // namespace sdl_test
