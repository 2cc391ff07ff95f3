// Game pads over XInput, loaded when first needed so the program imports nothing that an older
// Windows may lack: the first of the known XInput libraries found is used, and pads 0 and 1 are
// XInput's first two users.
#include "platform/win32/win32_pads.h"
#include "platform/win32/xinput_pads.h"

namespace platform::win32 {
namespace {

using GetStateProc = DWORD(WINAPI*)(DWORD userIndex, XInputState* state);

enum class Library { NotLookedFor, Missing, Loaded };
Library library = Library::NotLookedFor;
GetStateProc getState = nullptr;
XInputPadSlots pads;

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

bool readPad(unsigned user, XInputGamepad& gamepad) {
    XInputState state;
    if (getState(user, &state) != ERROR_SUCCESS) return false;
    gamepad = state.gamepad;
    return true;
}

} // namespace

void pollPads(HWND window) {
    if (library == Library::NotLookedFor)
        library = loadXInput() ? Library::Loaded : Library::Missing;
    if (library != Library::Loaded) return;
    PadChange changes[XINPUT_PADS];
    unsigned count = pollXInputPads(pads, readPad, changes);
    for (unsigned i = 0; i < count; ++i)
        PostMessageA(window, MSG_PAD_STATE, changes[i].pad, changes[i].state);
}

} // namespace platform::win32
