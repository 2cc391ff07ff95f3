// Game pads through the SDL backend, played by SDL's virtual joysticks on the dummy video driver:
// plugging in, pressing and unplugging each reach the message loop as pad-state messages.
#include "platform/platform.h"

#include "tests/platform/sdl_test_support.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace platform;

namespace {

LResult ignoreMessages(WindowHandle, unsigned, WParam, LParam) {
    return 0;
}

// A virtual controller with every button and axis a game controller has.
struct VirtualPad {
    int device = -1;
    SDL_Joystick* joystick = nullptr;

    bool attach() {
        joystick = sdl_test::plugInVirtualPad(&device);
        return joystick != nullptr;
    }
    void press(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void lean(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
    }
    void detach() {
        if (joystick == nullptr) return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        // Device indices move down as joysticks go, so the index is looked up again.
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == instance) {
                SDL_JoystickDetachVirtual(index);
                return;
            }
    }
    SDL_JoystickID instance = -1;
};

class SdlPads : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(registerClass(windowClass));
    }
    void TearDown() override {
        for (VirtualPad& pad : attached) pad.detach();
        unregisterClass("OpenGL", getModuleHandle());
    }

    VirtualPad& plugIn() {
        attached.emplace_back();
        VirtualPad& pad = attached.back();
        EXPECT_TRUE(pad.attach()) << SDL_GetError();
        pad.instance = SDL_JoystickInstanceID(pad.joystick);
        return pad;
    }

    // The next pad-state message the loop hands out; a watchdog ends the wait after 5 seconds
    // with a message of no pad.
    Message nextPadMessage() {
        SDL_TimerID watchdog = sdl_test::quitAfter(5000, 99);
        Message message;
        bool found = false;
        while (getMessage(message)) {
            if (message.message == MSG_PAD_STATE) {
                found = true;
                break;
            }
        }
        SDL_RemoveTimer(watchdog);
        if (!found) message = Message{0, 0, 0xFFFF, 0};
        return message;
    }

    // SDL releases what an unplugged pad held before it says the pad is gone: the messages up to
    // the one that says the pad is no longer connected, which is returned.
    Message nextDisconnection() {
        for (;;) {
            Message message = nextPadMessage();
            if (message.wParam == 0xFFFF || !unpackPadState(message.lParam).connected)
                return message;
        }
    }

    std::vector<VirtualPad> attached;
    WindowClass windowClass{CLASS_STYLE_OWNDC, ignoreMessages, getModuleHandle(), "OpenGL"};
};

TEST_F(SdlPads, APadPluggedInPressedAndUnpluggedIsToldAtEachStep) {
    attached.reserve(1);
    VirtualPad& pad = plugIn();
    Message message = nextPadMessage();
    ASSERT_EQ(message.wParam, 0u) << "the first pad is pad 0";
    PadState state = unpackPadState(message.lParam);
    EXPECT_TRUE(state.connected);
    EXPECT_FALSE(state.a || state.dpadLeft || state.start);
    EXPECT_EQ(state.stickX, 0);

    struct Step {
        const char* name;
        void (*act)(VirtualPad&);
        bool (*check)(const PadState&);
    };
    const Step steps[] = {
        {"A down", [](VirtualPad& p) { p.press(SDL_CONTROLLER_BUTTON_A, true); },
         [](const PadState& s) { return s.connected && s.a && !s.dpadLeft; }},
        {"d-pad left down", [](VirtualPad& p) { p.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); },
         [](const PadState& s) { return s.a && s.dpadLeft; }},
        {"A up", [](VirtualPad& p) { p.press(SDL_CONTROLLER_BUTTON_A, false); },
         [](const PadState& s) { return !s.a && s.dpadLeft; }},
        {"Start down", [](VirtualPad& p) { p.press(SDL_CONTROLLER_BUTTON_START, true); },
         [](const PadState& s) { return s.start && !s.back; }},
        {"Back down", [](VirtualPad& p) { p.press(SDL_CONTROLLER_BUTTON_BACK, true); },
         [](const PadState& s) { return s.start && s.back; }},
        {"stick hard left", [](VirtualPad& p) { p.lean(SDL_CONTROLLER_AXIS_LEFTX, -32768); },
         [](const PadState& s) { return s.stickX == -32768 && s.stickY == 0; }},
        {"stick down", [](VirtualPad& p) { p.lean(SDL_CONTROLLER_AXIS_LEFTY, 32767); },
         [](const PadState& s) { return s.stickX == -32768 && s.stickY > 32000; }},
    };
    for (const Step& step : steps) {
        step.act(pad);
        message = nextPadMessage();
        EXPECT_EQ(message.wParam, 0u) << step.name;
        EXPECT_TRUE(step.check(unpackPadState(message.lParam))) << step.name;
    }

    // Unplugged while holding buttons and the stick: not connected, nothing held.
    pad.detach();
    message = nextDisconnection();
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, packPadState(PadState{}));
}

TEST_F(SdlPads, TwoPadsAreTheTwoPlayersAndALaterOneTakesAFreedSlot) {
    attached.reserve(3);
    VirtualPad& first = plugIn();
    EXPECT_EQ(nextPadMessage().wParam, 0u);
    VirtualPad& second = plugIn();
    Message message = nextPadMessage();
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_TRUE(unpackPadState(message.lParam).connected);

    second.press(SDL_CONTROLLER_BUTTON_Y, true);
    message = nextPadMessage();
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_TRUE(unpackPadState(message.lParam).y);

    // A third pad waits: its buttons are nobody's.
    VirtualPad& third = plugIn();
    third.press(SDL_CONTROLLER_BUTTON_B, true);
    first.press(SDL_CONTROLLER_BUTTON_X, true);
    message = nextPadMessage();
    EXPECT_EQ(message.wParam, 0u) << "the third pad's B is not told";
    EXPECT_TRUE(unpackPadState(message.lParam).x);

    // The first pad goes: pad 0 is released, then the waiting pad takes it, B held.
    first.detach();
    message = nextDisconnection();
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, packPadState(PadState{}));
    message = nextPadMessage();
    EXPECT_EQ(message.wParam, 0u);
    PadState state = unpackPadState(message.lParam);
    EXPECT_TRUE(state.connected);
    EXPECT_TRUE(state.b);
    EXPECT_FALSE(state.x);

    // Pad 1 is untouched by all this.
    second.press(SDL_CONTROLLER_BUTTON_Y, false);
    message = nextPadMessage();
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_FALSE(unpackPadState(message.lParam).y);
}

} // namespace
