// One player's input for one frame, as the network carries it, and the two conversions around
// it: from the local machine's keys, and to the key state the game steps with.
#pragma once

#include <cstdint>

namespace netplay {

// The bits of an input. The start and end keys are shared: either player may press them.
constexpr std::uint8_t INPUT_LEFT = 0x01;
constexpr std::uint8_t INPUT_RIGHT = 0x02;
constexpr std::uint8_t INPUT_FIRE = 0x04;
constexpr std::uint8_t INPUT_START_ONE = 0x08; // F1
constexpr std::uint8_t INPUT_START_TWO = 0x10; // F2
constexpr std::uint8_t INPUT_END = 0x20;       // Esc
// The keys the game steps with; the prediction holds them on.
constexpr std::uint8_t INPUT_KEY_BITS = 0x3F;
// The player pressed P: a pause of both machines is asked for at this frame. A press, never held
// on by the prediction.
constexpr std::uint8_t INPUT_PAUSE = 0x40;
// With INPUT_PAUSE: the player had seen an odd number of pauses when asking, so a request made
// before the player knew of the last pause is known as asking for that one.
constexpr std::uint8_t INPUT_PAUSES_SEEN_ODD = 0x80;

struct Input {
    std::uint8_t bits = 0;

    bool operator==(const Input&) const = default;
};

// Whether the bits mean something: the parity of the pauses seen comes only with a request. A
// datagram with an input that does not is malformed.
constexpr bool validInputBits(std::uint8_t bits) {
    return (bits & INPUT_PAUSES_SEEN_ODD) == 0 || (bits & INPUT_PAUSE) != 0;
}

// The local player's input from the machine's 256-byte key state: its player-1 keys (Z or Left,
// C or Right, X, Down, Ctrl or Space) and F1, F2, Esc. The keypad keys are not read: in a
// network game each machine has one player.
Input inputFromKeys(const unsigned char keyState[256]);

// The key state the game steps with for a frame: the host is player 1 (Left, Right, X), the
// joiner player 2 (Numpad1, Numpad3, Numpad2), and F1, F2, Esc are down when either holds them.
// Only keys the rules read are set, so a recording of these key states replays as it was played;
// a pause asked for is no key.
void buildKeyState(Input host, Input joiner, unsigned char keyState[256]);

} // namespace netplay
