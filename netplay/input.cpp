/*
 * Converts between the machine's 256-byte key state and the one-byte input a player sends over the
 * network, in both directions, using the same bit constants. A key counts as down when its byte is
 * nonzero.
 */
#include "netplay/input.h"

#include <cstring>
#include <initializer_list>

#include "platform/keys.h"

namespace netplay {

using namespace platform;

namespace {

// True as soon as one listed key is down; an empty list gives false.
bool anyDown(const unsigned char keyState[256], std::initializer_list<unsigned char> keys) {
    for (unsigned char key : keys)
        if (keyState[key] != 0) return true;
    return false;
}

} // namespace

Input inputFromKeys(const unsigned char keyState[256]) {
    Input input;
    if (anyDown(keyState, {VKEY_Z, VKEY_LEFT})) input.bits |= INPUT_LEFT;
    if (anyDown(keyState, {VKEY_C, VKEY_RIGHT})) input.bits |= INPUT_RIGHT;
    if (anyDown(keyState, {VKEY_X, VKEY_DOWN, VKEY_CONTROL, VKEY_SPACE})) input.bits |= INPUT_FIRE;
    if (keyState[VKEY_F1] != 0) input.bits |= INPUT_START_ONE;
    if (keyState[VKEY_F2] != 0) input.bits |= INPUT_START_TWO;
    if (keyState[VKEY_ESCAPE] != 0) input.bits |= INPUT_END;
    return input;
}

void buildKeyState(Input host, Input joiner, unsigned char keyState[256]) {
    // Cleared first, so every key not set below reads as up whatever the array held before.
    std::memset(keyState, 0, 256);
    auto set = [&](unsigned char key, bool down) { keyState[key] = down ? 1 : 0; };
    set(VKEY_LEFT, host.bits & INPUT_LEFT);
    set(VKEY_RIGHT, host.bits & INPUT_RIGHT);
    set(VKEY_X, host.bits & INPUT_FIRE);
    set(VKEY_NUMPAD1, joiner.bits & INPUT_LEFT);
    set(VKEY_NUMPAD3, joiner.bits & INPUT_RIGHT);
    set(VKEY_NUMPAD2, joiner.bits & INPUT_FIRE);
    // Start and end keys are down when either player holds them: host 0x08 and joiner 0x20 give
    // 0x28, so F1 and Esc are down.
    const std::uint8_t shared = host.bits | joiner.bits;
    set(VKEY_F1, shared & INPUT_START_ONE);
    set(VKEY_F2, shared & INPUT_START_TWO);
    set(VKEY_ESCAPE, shared & INPUT_END);
}

} // namespace netplay
