// Game pads over XInput, loaded when first needed so the program imports nothing that an older
// Windows may lack: the first of the known XInput libraries found is used, and pads 0 and 1 are
// XInput's first two users.
#include "platform/win32/win32_pads.h"

#include <xinput.h>

#include "platform/platform.h"

namespace platform::win32 {
namespace {

using GetStateProc = DWORD(WINAPI*)(DWORD userIndex, XINPUT_STATE* state);

enum class Library { NotLookedFor, Missing, Loaded };
Library library = Library::NotLookedFor;
GetStateProc getState = nullptr;

constexpr int PAD_SLOTS = 2;
// Asking for a pad that is not there is slow on some systems, so an absent pad is looked for
// about once a second (every 64th frame) rather than every frame.
constexpr unsigned ABSENT_PAD_INTERVAL = 64;

struct PadSlot {
    LParam lastSent = packPadState(PadState{});
    unsigned absentFor = 0;
};
PadSlot pads[PAD_SLOTS];

bool loadXInput() {
    static const char* const names[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};
    for (const char* name : names) {
        HMODULE module = LoadLibraryA(name);
        if (module == nullptr) continue;
        auto entry = GetProcAddress(module, "XInputGetState");
        if (entry != nullptr) {
            getState = reinterpret_cast<GetStateProc>(reinterpret_cast<void*>(entry));
            return true;
        }
        FreeLibrary(module);
    }
    return false;
}

PadState toPadState(const XINPUT_GAMEPAD& gamepad) {
    auto held = [&gamepad](WORD button) { return (gamepad.wButtons & button) != 0; };
    PadState state;
    state.connected = true;
    state.dpadLeft = held(XINPUT_GAMEPAD_DPAD_LEFT);
    state.dpadRight = held(XINPUT_GAMEPAD_DPAD_RIGHT);
    state.dpadUp = held(XINPUT_GAMEPAD_DPAD_UP);
    state.dpadDown = held(XINPUT_GAMEPAD_DPAD_DOWN);
    state.a = held(XINPUT_GAMEPAD_A);
    state.b = held(XINPUT_GAMEPAD_B);
    state.x = held(XINPUT_GAMEPAD_X);
    state.y = held(XINPUT_GAMEPAD_Y);
    state.start = held(XINPUT_GAMEPAD_START);
    state.back = held(XINPUT_GAMEPAD_BACK);
    state.stickX = gamepad.sThumbLX;
    // XInput's y grows upwards; the pad state's grows downwards.
    state.stickY = -gamepad.sThumbLY;
    return state;
}

} // namespace

void pollPads(HWND window) {
    if (library == Library::NotLookedFor)
        library = loadXInput() ? Library::Loaded : Library::Missing;
    if (library != Library::Loaded) return;
    for (DWORD user = 0; user < PAD_SLOTS; ++user) {
        PadSlot& slot = pads[user];
        if (slot.absentFor > 0 && slot.absentFor++ % ABSENT_PAD_INTERVAL != 0) continue;
        XINPUT_STATE system;
        ZeroMemory(&system, sizeof system);
        PadState state; // not connected, nothing held
        if (getState(user, &system) == ERROR_SUCCESS) {
            state = toPadState(system.Gamepad);
            slot.absentFor = 0;
        } else if (slot.absentFor == 0) {
            slot.absentFor = 1;
        }
        LParam packed = packPadState(state);
        if (packed == slot.lastSent) continue;
        slot.lastSent = packed;
        PostMessageA(window, MSG_PAD_STATE, user, packed);
    }
}

} // namespace platform::win32
