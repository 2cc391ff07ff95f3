// XInput readings as pad states, and the once-a-frame poll that tells only what changed.
#include "platform/win32/xinput_pads.h"

namespace platform::win32 {

PadState padStateFromXInput(const XInputGamepad& gamepad) {
    // Each button is one bit of the mask.
    auto held = [&gamepad](std::uint16_t button) { return (gamepad.buttons & button) != 0; };
    PadState state;
    state.connected = true;
    state.dpadLeft = held(XINPUT_DPAD_LEFT);
    state.dpadRight = held(XINPUT_DPAD_RIGHT);
    state.dpadUp = held(XINPUT_DPAD_UP);
    state.dpadDown = held(XINPUT_DPAD_DOWN);
    state.a = held(XINPUT_A);
    state.b = held(XINPUT_B);
    state.x = held(XINPUT_X);
    state.y = held(XINPUT_Y);
    state.start = held(XINPUT_START);
    state.back = held(XINPUT_BACK);
    state.stickX = gamepad.thumbLX;
    // A stick pushed up to thumbLY 1000 gives stickY -1000.
    state.stickY = -gamepad.thumbLY;
    return state;
}

unsigned pollXInputPads(XInputPadSlots& slots, ReadXInputPad read,
                        PadChange (&changes)[XINPUT_PADS]) {
    unsigned count = 0;
    for (unsigned pad = 0; pad < XINPUT_PADS; ++pad) {
        unsigned& absentFor = slots.absentFor[pad];
        // absentFor 0 means present and read every frame; a pad found absent on frame f is skipped
        // on f+1 to f+63 and read again on f+64, when the counter has reached 64.
        if (absentFor > 0 && absentFor++ % ABSENT_PAD_INTERVAL != 0) continue;
        XInputGamepad gamepad;
        PadState state; // not connected, nothing held
        if (read(pad, gamepad)) {
            state = padStateFromXInput(gamepad);
            absentFor = 0;
        } else if (absentFor == 0) {
            absentFor = 1;
        }
        LParam packed = packPadState(state);
        // Only a state that differs from the last one sent is reported, so changes holds at most
        // one entry per pad.
        if (packed == slots.lastSent[pad]) continue;
        slots.lastSent[pad] = packed;
        changes[count++] = PadChange{pad, packed};
    }
    return count;
}

} // namespace platform::win32
