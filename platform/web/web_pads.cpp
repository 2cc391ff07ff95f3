/*
 * Turns a browser pad's standard-layout buttons and axes into the shell's PadState, checking each
 * index against the counts given.
 */
#include "platform/web/web_pads.h"

namespace platform::web {

namespace {

// Clamps the axis to -1..1 and scales it by 32767, truncating toward zero: 0.5 gives 16383 and -1
// gives -32767, so -32768 never occurs. An axis past axisCount reads as centred.
int stickValue(const double* axes, int axisCount, int axis) {
    if (axis >= axisCount) return 0;
    double value = axes[axis];
    if (!(value >= -1.0)) value = -1.0; // also a value that is not a number
    if (value > 1.0) value = 1.0;
    return static_cast<int>(value * 32767.0);
}

} // namespace

PadState padStateFromStandardLayout(const int* pressed, int buttonCount, const double* axes,
                                    int axisCount) {
    // A button past buttonCount reads as released, so a short array is never read beyond its end.
    auto held = [&](int button) { return button < buttonCount && pressed[button] != 0; };
    PadState pad;
    pad.connected = true;
    pad.a = held(PAD_BUTTON_A);
    pad.b = held(PAD_BUTTON_B);
    pad.x = held(PAD_BUTTON_X);
    pad.y = held(PAD_BUTTON_Y);
    pad.back = held(PAD_BUTTON_BACK);
    pad.start = held(PAD_BUTTON_START);
    pad.dpadUp = held(PAD_BUTTON_DPAD_UP);
    pad.dpadDown = held(PAD_BUTTON_DPAD_DOWN);
    pad.dpadLeft = held(PAD_BUTTON_DPAD_LEFT);
    pad.dpadRight = held(PAD_BUTTON_DPAD_RIGHT);
    pad.stickX = stickValue(axes, axisCount, PAD_AXIS_LEFT_X);
    pad.stickY = stickValue(axes, axisCount, PAD_AXIS_LEFT_Y);
    return pad;
}

} // namespace platform::web
