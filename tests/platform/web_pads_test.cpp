// The browser backend's pads: the Gamepad API's standard layout as pad states.
#include "platform/web/web_pads.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace platform::web;

namespace {

constexpr int BUTTONS = 17; // a standard pad: 16 buttons and the one in the middle

TEST(WebPads, EachButtonAndTheLeftStickBecomeThePadState) {
    struct Case {
        int button;
        bool PadState::*flag;
    };
    const Case cases[] = {
        {PAD_BUTTON_DPAD_LEFT, &PadState::dpadLeft},
        {PAD_BUTTON_DPAD_RIGHT, &PadState::dpadRight},
        {PAD_BUTTON_DPAD_UP, &PadState::dpadUp},
        {PAD_BUTTON_DPAD_DOWN, &PadState::dpadDown},
        {PAD_BUTTON_A, &PadState::a},
        {PAD_BUTTON_B, &PadState::b},
        {PAD_BUTTON_X, &PadState::x},
        {PAD_BUTTON_Y, &PadState::y},
        {PAD_BUTTON_START, &PadState::start},
        {PAD_BUTTON_BACK, &PadState::back},
    };
    const double centred[4] = {};
    for (const Case& c : cases) {
        int pressed[BUTTONS] = {};
        pressed[c.button] = 1;
        // Shoulders, triggers and stick clicks mean nothing to the game and change nothing.
        pressed[4] = pressed[7] = pressed[10] = pressed[16] = 1;
        PadState expected;
        expected.connected = true;
        expected.*c.flag = true;
        EXPECT_EQ(packPadState(padStateFromStandardLayout(pressed, BUTTONS, centred, 4)),
                  packPadState(expected))
            << c.button;
    }
}

TEST(WebPads, TheLeftStickRunsFullScaleDownwardsAndRightwards) {
    struct Case {
        double x, y;
        int stickX, stickY;
    };
    const Case cases[] = {
        {0.0, 0.0, 0, 0},
        {1.0, 1.0, 32767, 32767},     // right and down
        {-1.0, -1.0, -32767, -32767}, // left and up
        {0.5, -0.25, 16383, -8191},
        {3.0, -7.0, 32767, -32767}, // out of range: held at the ends
        {NAN, 0.0, -32767, 0},      // not a number: as far as it goes, never undefined
    };
    const int pressed[BUTTONS] = {};
    for (const Case& c : cases) {
        // The right stick is ignored.
        const double axes[4] = {c.x, c.y, 1.0, -1.0};
        PadState pad = padStateFromStandardLayout(pressed, BUTTONS, axes, 4);
        EXPECT_EQ(pad.stickX, c.stickX) << c.x;
        EXPECT_EQ(pad.stickY, c.stickY) << c.y;
    }
}

TEST(WebPads, APadWithFewerButtonsAndAxesReadsTheMissingOnesAsAtRest) {
    const int pressed[2] = {1, 0};
    const double axes[1] = {-1.0};
    PadState pad = padStateFromStandardLayout(pressed, 2, axes, 1);
    EXPECT_TRUE(pad.connected);
    EXPECT_TRUE(pad.a);
    EXPECT_FALSE(pad.start);
    EXPECT_FALSE(pad.dpadRight);
    EXPECT_EQ(pad.stickX, -32767);
    EXPECT_EQ(pad.stickY, 0);
    EXPECT_TRUE(padStateFromStandardLayout(nullptr, 0, nullptr, 0).connected);
}

} // namespace
