// The pads' mapping onto the game's keys, and how pads and keyboard combine in KeyState through
// the window procedure.
#include "app/gamepad.h"
#include "app/shell.h"
#include "platform/keys.h"
#include "tests/app/fake_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace app;
using namespace platform;

namespace {

// A pad with only `connected` set. padKeys gives nothing for a pad that is not connected.
PadState connectedPad() {
    PadState state;
    state.connected = true;
    return state;
}

// Collects the held codes in ascending order, so each expected list must name its codes in
// ascending order.
std::vector<unsigned> heldCodes(const KeySet& keys) {
    std::vector<unsigned> codes;
    for (unsigned key = 0; key < keys.size(); ++key)
        if (keys[key]) codes.push_back(key);
    return codes;
}

// Pad 0 maps onto the arrows, X, F1 and Escape. Pad 1 maps onto keypad 1, 3 and 2, F2 and Escape.
// Up and down, on the d-pad or the stick, press nothing. Every face button fires, and Escape is
// shared by both pads.
TEST(PadKeys, EachInputPressesItsPlayersKey) {
    struct Case {
        const char* name;
        void (*press)(PadState&);
        std::vector<unsigned> player1; // keys of the same input on pad 0
        std::vector<unsigned> player2; // and on pad 1
    };
    const std::vector<Case> cases = {
        {"nothing", [](PadState&) {}, {}, {}},
        {"d-pad left", [](PadState& s) { s.dpadLeft = true; }, {VKEY_LEFT}, {VKEY_NUMPAD1}},
        {"d-pad right", [](PadState& s) { s.dpadRight = true; }, {VKEY_RIGHT}, {VKEY_NUMPAD3}},
        {"d-pad up", [](PadState& s) { s.dpadUp = true; }, {}, {}},
        {"d-pad down", [](PadState& s) { s.dpadDown = true; }, {}, {}},
        {"stick left", [](PadState& s) { s.stickX = -32768; }, {VKEY_LEFT}, {VKEY_NUMPAD1}},
        {"stick right", [](PadState& s) { s.stickX = 32767; }, {VKEY_RIGHT}, {VKEY_NUMPAD3}},
        {"stick up and down", [](PadState& s) { s.stickY = -32768; }, {}, {}},
        {"A", [](PadState& s) { s.a = true; }, {VKEY_X}, {VKEY_NUMPAD2}},
        {"B", [](PadState& s) { s.b = true; }, {VKEY_X}, {VKEY_NUMPAD2}},
        {"X", [](PadState& s) { s.x = true; }, {VKEY_X}, {VKEY_NUMPAD2}},
        {"Y", [](PadState& s) { s.y = true; }, {VKEY_X}, {VKEY_NUMPAD2}},
        {"A and Y", [](PadState& s) { s.a = s.y = true; }, {VKEY_X}, {VKEY_NUMPAD2}},
        {"Start", [](PadState& s) { s.start = true; }, {VKEY_F1}, {VKEY_F2}},
        {"Back", [](PadState& s) { s.back = true; }, {VKEY_ESCAPE}, {VKEY_ESCAPE}},
        {"left and fire",
         [](PadState& s) { s.dpadLeft = s.b = true; },
         {VKEY_LEFT, VKEY_X},
         {VKEY_NUMPAD1, VKEY_NUMPAD2}},
    };
    // Each case starts from a fresh connected pad. The round trip through packing is compared as a
    // whole key set against the unpacked result.
    for (const Case& c : cases) {
        PadState state = connectedPad();
        c.press(state);
        EXPECT_EQ(heldCodes(padKeys(0, state)), c.player1) << c.name << " on pad 1";
        EXPECT_EQ(heldCodes(padKeys(1, state)), c.player2) << c.name << " on pad 2";
        // The same state, carried by a message, means the same.
        EXPECT_EQ(padKeys(0, unpackPadState(packPadState(state))), padKeys(0, state)) << c.name;
    }
}

// A stick at exactly ±STICK_DEAD_ZONE holds nothing, so only values strictly past it move. The
// margin of 256 stays above the low byte the packing drops, so the packed value is still past the
// zone.
TEST(PadKeys, TheStickMovesOnlyPastItsDeadZone) {
    struct Case {
        int stickX;
        std::vector<unsigned> keys;
    };
    for (Case c :
         {Case{0, {}}, Case{STICK_DEAD_ZONE, {}}, Case{-STICK_DEAD_ZONE, {}},
          Case{STICK_DEAD_ZONE + 256, {VKEY_RIGHT}}, Case{-STICK_DEAD_ZONE - 256, {VKEY_LEFT}}}) {
        PadState state = connectedPad();
        state.stickX = c.stickX;
        EXPECT_EQ(heldCodes(padKeys(0, state)), c.keys) << c.stickX;
        EXPECT_EQ(heldCodes(padKeys(0, unpackPadState(packPadState(state)))), c.keys)
            << c.stickX << " through a message";
    }
}

// Indices 2 and -1 fall outside the two pads and hold nothing even with every input pressed. A pad
// that is not connected holds nothing too.
TEST(PadKeys, APadThatIsNotConnectedOrBeyondTheTwoHoldsNothing) {
    PadState everything = connectedPad();
    everything.dpadLeft = everything.a = everything.start = everything.back = true;
    everything.stickX = 32767;
    EXPECT_TRUE(padKeys(2, everything).none());
    EXPECT_TRUE(padKeys(-1, everything).none());
    everything.connected = false;
    EXPECT_TRUE(padKeys(0, everything).none());
}

// Flags survive whole, but each stick loses its low 8 bits. -32768 has a zero low byte and returns
// exactly; 32767 returns as 32512.
TEST(PadStateMessage, EveryButtonAndBothSticksSurviveThePacking) {
    PadState state = connectedPad();
    state.dpadRight = state.dpadDown = state.x = state.start = true;
    state.stickX = -32768;
    state.stickY = 32767;
    PadState back = unpackPadState(packPadState(state));
    EXPECT_TRUE(back.connected && back.dpadRight && back.dpadDown && back.x && back.start);
    EXPECT_FALSE(back.dpadLeft || back.dpadUp || back.a || back.b || back.y || back.back);
    EXPECT_EQ(back.stickX, -32768);
    EXPECT_EQ(back.stickY, 32767 & ~0xFF);
    // Each flag has its own bit.
    auto only = [](void (*press)(PadState&)) {
        PadState s;
        press(s);
        return packPadState(s);
    };
    std::vector<LParam> bits = {
        only([](PadState& s) { s.connected = true; }), only([](PadState& s) { s.dpadLeft = true; }),
        only([](PadState& s) { s.dpadRight = true; }), only([](PadState& s) { s.dpadUp = true; }),
        only([](PadState& s) { s.dpadDown = true; }),  only([](PadState& s) { s.a = true; }),
        only([](PadState& s) { s.b = true; }),         only([](PadState& s) { s.x = true; }),
        only([](PadState& s) { s.y = true; }),         only([](PadState& s) { s.start = true; }),
        only([](PadState& s) { s.back = true; })};
    LParam all = 0;
    for (LParam bit : bits) {
        EXPECT_NE(bit, 0);
        EXPECT_EQ(all & bit, 0);
        all |= bit;
    }
}

// Drives windowProc directly with a null window. The pad index goes in wParam and the packed state
// in lParam. SetUp clears KeyState and the held keys, so each test starts with nothing down.
class PadsInKeyState : public ::testing::Test {
  protected:
    void SetUp() override { resetFakePlatform(); }
    void key(unsigned message, unsigned char code) { windowProc(nullptr, message, code, 0); }
    void pad(int index, const PadState& state) {
        windowProc(nullptr, MSG_PAD_STATE, static_cast<WParam>(index), packPadState(state));
    }
    static PadState holding(void (*press)(PadState&)) {
        PadState state = connectedPad();
        press(state);
        return state;
    }
};

// The keyboard and each pad hold keys separately, and a key returns to 0 only when the last holder
// lets go. A defWindowProc count of 0 shows that the procedure handled every one of these messages
// itself.
TEST_F(PadsInKeyState, AKeyStaysDownWhileTheKeyboardOrAPadHoldsIt) {
    PadState left = holding([](PadState& s) { s.dpadLeft = true; });

    // Keyboard first, pad released first.
    key(MSG_KEYDOWN, VKEY_LEFT);
    pad(0, left);
    EXPECT_EQ(KeyState[VKEY_LEFT], 1);
    pad(0, connectedPad());
    EXPECT_EQ(KeyState[VKEY_LEFT], 1) << "the keyboard still holds Left";
    key(MSG_KEYUP, VKEY_LEFT);
    EXPECT_EQ(KeyState[VKEY_LEFT], 0);

    // Pad first, keyboard released first.
    pad(0, left);
    EXPECT_EQ(KeyState[VKEY_LEFT], 1);
    key(MSG_KEYDOWN, VKEY_LEFT);
    key(MSG_KEYUP, VKEY_LEFT);
    EXPECT_EQ(KeyState[VKEY_LEFT], 1) << "the pad still holds Left";
    pad(0, connectedPad());
    EXPECT_EQ(KeyState[VKEY_LEFT], 0);

    // Both pads on the one key they share.
    PadState back = holding([](PadState& s) { s.back = true; });
    pad(0, back);
    pad(1, back);
    pad(0, connectedPad());
    EXPECT_EQ(KeyState[VKEY_ESCAPE], 1) << "pad 2 still holds Esc";
    pad(1, connectedPad());
    EXPECT_EQ(KeyState[VKEY_ESCAPE], 0);
    EXPECT_EQ(fake.defWindowProcCount, 0);
}

// Pad 1 holds keypad 3, keypad 2, F2 and Escape, and the keyboard also holds keypad 2. Pad 0 holds
// X.
TEST_F(PadsInKeyState, UnpluggingAPadReleasesEverythingItHeldAndNothingElse) {
    PadState busy = holding([](PadState& s) { s.dpadRight = s.a = s.start = s.back = true; });
    pad(1, busy);
    key(MSG_KEYDOWN, VKEY_NUMPAD2);
    pad(0, holding([](PadState& s) { s.x = true; }));
    for (unsigned char code : {VKEY_NUMPAD3, VKEY_NUMPAD2, VKEY_F2, VKEY_ESCAPE, VKEY_X})
        EXPECT_EQ(KeyState[code], 1) << int(code);

    pad(1, PadState{}); // unplugged: not connected, nothing held
    EXPECT_EQ(KeyState[VKEY_NUMPAD3], 0);
    EXPECT_EQ(KeyState[VKEY_F2], 0);
    EXPECT_EQ(KeyState[VKEY_ESCAPE], 0);
    EXPECT_EQ(KeyState[VKEY_NUMPAD2], 1) << "the keyboard still holds keypad 2";
    EXPECT_EQ(KeyState[VKEY_X], 1) << "pad 1 still fires";

    // A disconnected state that still names buttons holds nothing either.
    busy.connected = false;
    // Pad 0 is sent a disconnected state with buttons still named, which releases the X it held.
    pad(0, busy);
    EXPECT_EQ(KeyState[VKEY_X], 0);
}

// The F12 key-down posts a quit. A pad's Start maps to F1 and adds no quit. Releasing the pad
// leaves F12 down because the pad never held it.
TEST_F(PadsInKeyState, PadsNeitherQuitNorTouchKeysTheyDoNotHold) {
    key(MSG_KEYDOWN, VKEY_F12);
    ASSERT_EQ(fake.quitCount, 1);
    pad(0, holding([](PadState& s) { s.start = true; }));
    EXPECT_EQ(fake.quitCount, 1) << "only key-downs quit while F12 is down";
    EXPECT_EQ(KeyState[VKEY_F12], 1);
    pad(0, connectedPad());
    EXPECT_EQ(KeyState[VKEY_F12], 1);
    // A message for a pad beyond the two changes nothing.
    pad(2, holding([](PadState& s) { s.a = true; }));
    EXPECT_EQ(KeyState[VKEY_X], 0);
    EXPECT_EQ(KeyState[VKEY_NUMPAD2], 0);
}

} // namespace
