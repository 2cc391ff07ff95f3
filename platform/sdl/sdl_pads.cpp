// Game pads over SDL's game controllers: the first controller opened is pad 0, the second pad 1,
// and a controller plugged in while both are taken waits for a slot to free. Each change of a
// pad's buttons or left stick becomes one pad-state message; the mapping to keys is the shell's.
#include "platform/platform.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

namespace platform {
namespace {

struct PadSlot {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    PadState state;
};
constexpr int PAD_SLOTS = 2;
PadSlot pads[PAD_SLOTS];

int slotOf(SDL_JoystickID id) {
    for (int i = 0; i < PAD_SLOTS; ++i)
        if (pads[i].controller != nullptr && pads[i].id == id) return i;
    return -1;
}

int freeSlot() {
    for (int i = 0; i < PAD_SLOTS; ++i)
        if (pads[i].controller == nullptr) return i;
    return -1;
}

void readState(PadState& state, SDL_GameController* controller) {
    auto held = [controller](SDL_GameControllerButton button) {
        return SDL_GameControllerGetButton(controller, button) != 0;
    };
    state.dpadLeft = held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    state.dpadRight = held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    state.dpadUp = held(SDL_CONTROLLER_BUTTON_DPAD_UP);
    state.dpadDown = held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    state.a = held(SDL_CONTROLLER_BUTTON_A);
    state.b = held(SDL_CONTROLLER_BUTTON_B);
    state.x = held(SDL_CONTROLLER_BUTTON_X);
    state.y = held(SDL_CONTROLLER_BUTTON_Y);
    state.start = held(SDL_CONTROLLER_BUTTON_START);
    state.back = held(SDL_CONTROLLER_BUTTON_BACK);
    state.stickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    state.stickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
}

// Sets the flag a button stands for; false for buttons the game has no use for.
bool setButton(PadState& state, Uint8 button, bool down) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        state.dpadLeft = down;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        state.dpadRight = down;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        state.dpadUp = down;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        state.dpadDown = down;
        return true;
    case SDL_CONTROLLER_BUTTON_A:
        state.a = down;
        return true;
    case SDL_CONTROLLER_BUTTON_B:
        state.b = down;
        return true;
    case SDL_CONTROLLER_BUTTON_X:
        state.x = down;
        return true;
    case SDL_CONTROLLER_BUTTON_Y:
        state.y = down;
        return true;
    case SDL_CONTROLLER_BUTTON_START:
        state.start = down;
        return true;
    case SDL_CONTROLLER_BUTTON_BACK:
        state.back = down;
        return true;
    default:
        return false;
    }
}

// A controller that found both slots taken is asked to be added again once one frees.
void offerFreedSlot(SDL_JoystickID leaving) {
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        if (!SDL_IsGameController(device) || id == leaving || slotOf(id) >= 0) continue;
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_CONTROLLERDEVICEADDED;
        event.cdevice.which = device;
        SDL_PushEvent(&event);
        return;
    }
}

bool padMessage(int slot, Message& message) {
    message.message = MSG_PAD_STATE;
    message.wParam = static_cast<WParam>(slot);
    message.lParam = packPadState(pads[slot].state);
    return true;
}

} // namespace

void sdl::openPads() {
    // Without the subsystem the game plays on with the keyboard alone. Controllers already
    // plugged in announce themselves as added.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void sdl::closePads() {
    for (PadSlot& slot : pads) {
        if (slot.controller != nullptr) SDL_GameControllerClose(slot.controller);
        slot = PadSlot{};
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool sdl::translatePadEvent(const SDL_Event& event, Message& message) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        int device = event.cdevice.which;
        if (slotOf(SDL_JoystickGetDeviceInstanceID(device)) >= 0) return false;
        int slot = freeSlot();
        if (slot < 0) return false;
        SDL_GameController* controller = SDL_GameControllerOpen(device);
        if (controller == nullptr) return false;
        // A queued addition can name a device index that has moved on to a pad already open.
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (slotOf(id) >= 0) {
            SDL_GameControllerClose(controller);
            return false;
        }
        pads[slot].controller = controller;
        pads[slot].id = id;
        pads[slot].state = PadState{};
        pads[slot].state.connected = true;
        readState(pads[slot].state, controller);
        return padMessage(slot, message);
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        int slot = slotOf(event.cdevice.which);
        if (slot < 0) return false;
        SDL_GameControllerClose(pads[slot].controller);
        pads[slot] = PadSlot{};
        offerFreedSlot(event.cdevice.which);
        // Not connected: the shell releases whatever the pad held.
        return padMessage(slot, message);
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        int slot = slotOf(event.cbutton.which);
        if (slot < 0) return false;
        LParam before = packPadState(pads[slot].state);
        if (!setButton(pads[slot].state, event.cbutton.button,
                       event.type == SDL_CONTROLLERBUTTONDOWN))
            return false;
        return packPadState(pads[slot].state) != before && padMessage(slot, message);
    }
    case SDL_CONTROLLERAXISMOTION: {
        int slot = slotOf(event.caxis.which);
        if (slot < 0) return false;
        LParam before = packPadState(pads[slot].state);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            pads[slot].state.stickX = event.caxis.value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            pads[slot].state.stickY = event.caxis.value;
        // The stick's fine motion below what the message carries is not news.
        return packPadState(pads[slot].state) != before && padMessage(slot, message);
    }
    default:
        return false;
    }
}

} // namespace platform
