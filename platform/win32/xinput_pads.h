// XInput's records as the library lays them out, and what the backend makes of them: the pad
// state of a reading, and which readings are news. No desktop headers, so any build can test it.
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace platform::win32 {

struct XInputGamepad {
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0, rightTrigger = 0;
    std::int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};
struct XInputState {
    std::uint32_t packetNumber = 0;
    XInputGamepad gamepad;
};
static_assert(sizeof(XInputGamepad) == 12 && sizeof(XInputState) == 16,
              "the layout XInputGetState writes");

constexpr std::uint16_t XINPUT_DPAD_UP = 0x0001;
constexpr std::uint16_t XINPUT_DPAD_DOWN = 0x0002;
constexpr std::uint16_t XINPUT_DPAD_LEFT = 0x0004;
constexpr std::uint16_t XINPUT_DPAD_RIGHT = 0x0008;
constexpr std::uint16_t XINPUT_START = 0x0010;
constexpr std::uint16_t XINPUT_BACK = 0x0020;
constexpr std::uint16_t XINPUT_A = 0x1000;
constexpr std::uint16_t XINPUT_B = 0x2000;
constexpr std::uint16_t XINPUT_X = 0x4000;
constexpr std::uint16_t XINPUT_Y = 0x8000;

// A connected pad's state from its reading; XInput's stick grows upwards, the pad state's down.
PadState padStateFromXInput(const XInputGamepad& gamepad);

constexpr unsigned XINPUT_PADS = 2;
// Asking XInput for a pad that is not there is slow on some systems, so an absent pad is asked
// for again only every this many frames (about a second).
constexpr unsigned ABSENT_PAD_INTERVAL = 64;

// Reads XInput user `user` into gamepad; false when that pad is not connected.
using ReadXInputPad = bool (*)(unsigned user, XInputGamepad& gamepad);

struct PadChange {
    unsigned pad = 0;
    LParam state = 0; // packPadState
};

// What the backend remembers of each pad between frames.
struct XInputPadSlots {
    LParam lastSent[XINPUT_PADS] = {};
    unsigned absentFor[XINPUT_PADS] = {};
};

// One frame's reading: reads the pads that are due and writes the ones whose state changed into
// changes; returns how many.
unsigned pollXInputPads(XInputPadSlots& slots, ReadXInputPad read,
                        PadChange (&changes)[XINPUT_PADS]);

} // namespace platform::win32
