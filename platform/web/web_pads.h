// Game pads in a web browser: the Gamepad API's standard layout as the pad state the shell maps.
// Plain code, so any build can test it.
#pragma once

#include "platform/platform.h"

namespace platform::web {

// The browser's numbering of a standard pad's buttons and axes.
constexpr int PAD_BUTTON_A = 0; // bottom
constexpr int PAD_BUTTON_B = 1; // right
constexpr int PAD_BUTTON_X = 2; // left
constexpr int PAD_BUTTON_Y = 3; // top
constexpr int PAD_BUTTON_BACK = 8;
constexpr int PAD_BUTTON_START = 9;
constexpr int PAD_BUTTON_DPAD_UP = 12;
constexpr int PAD_BUTTON_DPAD_DOWN = 13;
constexpr int PAD_BUTTON_DPAD_LEFT = 14;
constexpr int PAD_BUTTON_DPAD_RIGHT = 15;
constexpr int PAD_AXIS_LEFT_X = 0;
constexpr int PAD_AXIS_LEFT_Y = 1; // grows downwards, as the pad state's does

// A connected pad's state from its buttons (non-zero: pressed) and axes (-1 to 1); buttons and
// axes the pad lacks count as released and centred.
PadState padStateFromStandardLayout(const int* pressed, int buttonCount, const double* axes,
                                    int axisCount);

} // namespace platform::web
