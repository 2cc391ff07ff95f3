// The Windows backend's pads, without Windows: XInput readings as pad states, and the frame poll
// over a scripted XInput that tells each change once and asks for an absent pad only now and then.
#include "platform/win32/xinput_pads.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace platform::win32;

namespace {

TEST(XInputPads, EachButtonAndTheLeftStickBecomeThePadState) {
    struct Case {
        std::uint16_t button;
        bool PadState::*flag;
    };
    const Case cases[] = {
        {XINPUT_DPAD_LEFT, &PadState::dpadLeft},
        {XINPUT_DPAD_RIGHT, &PadState::dpadRight},
        {XINPUT_DPAD_UP, &PadState::dpadUp},
        {XINPUT_DPAD_DOWN, &PadState::dpadDown},
        {XINPUT_A, &PadState::a},
        {XINPUT_B, &PadState::b},
        {XINPUT_X, &PadState::x},
        {XINPUT_Y, &PadState::y},
        {XINPUT_START, &PadState::start},
        {XINPUT_BACK, &PadState::back},
    };
    for (const Case& c : cases) {
        XInputGamepad gamepad;
        // Shoulders and stick clicks mean nothing to the game and change nothing.
        gamepad.buttons = static_cast<std::uint16_t>(c.button | 0x0100 | 0x0040);
        PadState state = padStateFromXInput(gamepad);
        EXPECT_TRUE(state.connected);
        PadState expected;
        expected.connected = true;
        expected.*c.flag = true;
        EXPECT_EQ(packPadState(state), packPadState(expected)) << std::hex << c.button;
    }

    XInputGamepad leaning;
    leaning.thumbLX = -20000;
    leaning.thumbLY = 20000; // up on XInput
    leaning.thumbRX = 30000; // the right stick is not read
    PadState state = padStateFromXInput(leaning);
    EXPECT_EQ(state.stickX, -20000);
    EXPECT_EQ(state.stickY, -20000);
    EXPECT_FALSE(state.a || state.dpadLeft);
}

// The scripted XInput: what each user reads this frame, and who was asked.
struct Script {
    bool present[XINPUT_PADS] = {};
    XInputGamepad gamepad[XINPUT_PADS];
    std::vector<unsigned> asked;
};
Script script;

bool readScripted(unsigned user, XInputGamepad& gamepad) {
    script.asked.push_back(user);
    if (!script.present[user]) return false;
    gamepad = script.gamepad[user];
    return true;
}

std::vector<PadChange> frame(XInputPadSlots& slots) {
    PadChange changes[XINPUT_PADS];
    unsigned count = pollXInputPads(slots, readScripted, changes);
    return std::vector<PadChange>(changes, changes + count);
}

TEST(XInputPads, EachChangeIsToldOnceAndAnUnpluggedPadHoldsNothing) {
    script = Script{};
    XInputPadSlots slots;
    EXPECT_TRUE(frame(slots).empty()) << "no pads, nothing to tell";

    script.present[1] = true;
    for (int i = 0; i < 64; ++i) frame(slots);
    script.gamepad[1].buttons = XINPUT_A;
    std::vector<PadChange> changes = frame(slots);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].pad, 1u);
    PadState state = unpackPadState(changes[0].state);
    EXPECT_TRUE(state.connected && state.a);
    EXPECT_TRUE(frame(slots).empty()) << "the same state again is no news";

    // Fine stick motion the message does not carry is no news either.
    script.gamepad[1].thumbLX = 100;
    EXPECT_TRUE(frame(slots).empty());

    script.present[1] = false;
    changes = frame(slots);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].pad, 1u);
    EXPECT_EQ(changes[0].state, packPadState(PadState{}));
}

TEST(XInputPads, AnAbsentPadIsAskedForOnlyEverySoManyFrames) {
    script = Script{};
    XInputPadSlots slots;
    script.present[0] = true;
    const unsigned frames = 3 * ABSENT_PAD_INTERVAL;
    unsigned askedForOne = 0;
    for (unsigned i = 0; i < frames; ++i) {
        script.asked.clear();
        frame(slots);
        for (unsigned user : script.asked) askedForOne += user == 1 ? 1 : 0;
        EXPECT_EQ(script.asked.front(), 0u) << "a present pad is read every frame";
    }
    EXPECT_EQ(askedForOne, 3u);

    // Plugged in, it is found at its next turn and read every frame from then on.
    script.present[1] = true;
    unsigned waited = 0;
    while (frame(slots).empty()) ++waited;
    EXPECT_LT(waited, ABSENT_PAD_INTERVAL);
    script.asked.clear();
    frame(slots);
    EXPECT_EQ(script.asked, (std::vector<unsigned>{0, 1}));
}

} // namespace
