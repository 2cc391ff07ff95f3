// Game pads play as the keyboard does: each pad's state becomes the virtual keys the game already
// reads, and KeyState holds a key down while the keyboard or either pad holds it.
#pragma once

#include "platform/platform.h"

#include <bitset>

namespace app {

constexpr int PAD_COUNT = 2;
// How far the left stick must lean before it moves the ship: about a quarter of its travel.
constexpr int STICK_DEAD_ZONE = 8192;

using KeySet = std::bitset<256>;

// The keys a pad holds in this state. Pad 0 plays player 1 (Left, Right, X; Start is F1), pad 1
// player 2 (keypad 1, 3 and 2; Start is F2); Back is Esc on both. A pad that is not connected, or
// a number beyond the pads, holds nothing.
KeySet padKeys(int pad, const platform::PadState& state);

// The three sources of KeyState. Each updates its own record and rewrites the bytes it touches.
void pressKeyboardKey(unsigned char key);
void releaseKeyboardKey(unsigned char key);
void applyPadState(int pad, const platform::PadState& state);
// Forgets every source's held keys (KeyState itself is left alone).
void forgetHeldKeys();

} // namespace app
