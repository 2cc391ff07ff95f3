// The pads' mapping onto the game's keys and the one rule that combines them with the keyboard.
#include "app/gamepad.h"
#include "app/shell.h"
#include "platform/keys.h"

namespace app {

using namespace platform;

namespace {

// One key code per action: the first of the keys the game reads for it.
struct PlayerKeys {
    unsigned char left, right, fire, start;
};
constexpr PlayerKeys PLAYER_KEYS[PAD_COUNT] = {
    {VKEY_LEFT, VKEY_RIGHT, VKEY_X, VKEY_F1},
    {VKEY_NUMPAD1, VKEY_NUMPAD3, VKEY_NUMPAD2, VKEY_F2},
};

KeySet keyboardHeld;
KeySet padHeld[PAD_COUNT];

void rewriteKey(unsigned char key) {
    bool held = keyboardHeld[key];
    for (const KeySet& pad : padHeld) held = held || pad[key];
    KeyState[key] = held ? 1 : 0;
}

} // namespace

KeySet padKeys(int pad, const PadState& state) {
    KeySet keys;
    if (pad < 0 || pad >= PAD_COUNT || !state.connected) return keys;
    const PlayerKeys& player = PLAYER_KEYS[pad];
    if (state.dpadLeft || state.stickX < -STICK_DEAD_ZONE) keys.set(player.left);
    if (state.dpadRight || state.stickX > STICK_DEAD_ZONE) keys.set(player.right);
    if (state.a || state.b || state.x || state.y) keys.set(player.fire);
    if (state.start) keys.set(player.start);
    if (state.back) keys.set(VKEY_ESCAPE);
    return keys;
}

void pressKeyboardKey(unsigned char key) {
    keyboardHeld.set(key);
    KeyState[key] = 1;
}

void releaseKeyboardKey(unsigned char key) {
    keyboardHeld.reset(key);
    rewriteKey(key);
}

void applyPadState(int pad, const PadState& state) {
    if (pad < 0 || pad >= PAD_COUNT) return;
    KeySet keys = padKeys(pad, state);
    KeySet changed = keys ^ padHeld[pad];
    padHeld[pad] = keys;
    for (unsigned key = 0; key < changed.size(); ++key)
        if (changed[key]) rewriteKey(static_cast<unsigned char>(key));
}

void forgetHeldKeys() {
    keyboardHeld.reset();
    for (KeySet& pad : padHeld) pad.reset();
}

} // namespace app
