// Browser key events (their place on the keyboard and what they type) translated to the
// virtual-key codes the game's key table uses, as the desktop backends translate theirs.
#include "platform/keys.h"
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(WebKeyTable, TranslatesEveryKeyTheGameReads) {
    struct Case {
        const char* code;
        const char* key;
        unsigned char expected;
    };
    const Case cases[] = {
        {"KeyA", "a", 0x41},
        {"KeyZ", "z", VKEY_Z},
        {"KeyX", "X", VKEY_X}, // with Shift or Caps Lock
        {"KeyC", "c", VKEY_C},
        {"Digit0", "0", 0x30},
        {"Digit9", "9", 0x39},
        {"F1", "F1", VKEY_F1},
        {"F2", "F2", VKEY_F2},
        {"F4", "F4", VKEY_F4},
        {"F10", "F10", VKEY_F10},
        {"F12", "F12", VKEY_F12},
        {"ArrowLeft", "ArrowLeft", VKEY_LEFT},
        {"ArrowRight", "ArrowRight", VKEY_RIGHT},
        {"ArrowUp", "ArrowUp", VKEY_UP},
        {"ArrowDown", "ArrowDown", VKEY_DOWN},
        {"Space", " ", VKEY_SPACE},
        {"Escape", "Escape", VKEY_ESCAPE},
        {"Enter", "Enter", VKEY_RETURN},
        {"NumpadEnter", "Enter", VKEY_RETURN},
        {"ShiftLeft", "Shift", VKEY_SHIFT},
        {"ShiftRight", "Shift", VKEY_SHIFT},
        {"ControlLeft", "Control", VKEY_CONTROL},
        {"ControlRight", "Control", VKEY_CONTROL},
        {"AltLeft", "Alt", VKEY_MENU},
        // Keypad digits by place, whether NumLock makes them digits or cursor keys.
        {"Numpad0", "0", 0x60},
        {"Numpad1", "1", VKEY_NUMPAD1},
        {"Numpad1", "End", VKEY_NUMPAD1},
        {"Numpad2", "ArrowDown", VKEY_NUMPAD2},
        {"Numpad3", "PageDown", VKEY_NUMPAD3},
        {"Numpad9", "9", 0x69},
        // The music's and the pause's keys; '+' and '-' on the main keys by what they type.
        {"KeyM", "m", VKEY_M},
        {"KeyP", "p", VKEY_P},
        {"Pause", "Pause", VKEY_PAUSE},
        {"NumpadAdd", "+", VKEY_ADD},
        {"NumpadSubtract", "-", VKEY_SUBTRACT},
        {"Equal", "=", VKEY_OEM_PLUS},
        {"Equal", "+", VKEY_OEM_PLUS}, // with Shift
        {"Minus", "-", VKEY_OEM_MINUS},
        {"BracketRight", "+", VKEY_OEM_PLUS}, // a German keyboard
        {"Slash", "-", VKEY_OEM_MINUS},
        // Letters follow the layout: the key labelled Z on a German keyboard sits where Y is.
        {"KeyY", "z", VKEY_Z},
        // A layout without Latin letters: the US letter in that place.
        {"KeyZ", "я", VKEY_Z},
        {"Digit1", "&", 0x31},
        // Keys the game has no code for, and names that only look like theirs.
        {"ContextMenu", "ContextMenu", 0},
        {"F13", "F13", 0},
        {"F0", "F0", 0},
        {"F1x", "F1x", 0},
        {"KeyAB", "Dead", 0},
        {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::virtualKeyFor(c.code, c.key), c.expected) << c.code << " / " << c.key;
    EXPECT_EQ(web::virtualKeyFor(nullptr, "a"), 0);
    EXPECT_EQ(web::virtualKeyFor("KeyA", nullptr), 0);
}

TEST(WebKeyTable, AltF10AndAnythingWithAltAreSystemKeys) {
    EXPECT_TRUE(web::isSystemKey("AltLeft", true));
    EXPECT_TRUE(web::isSystemKey("AltRight", false));
    EXPECT_TRUE(web::isSystemKey("F10", false));
    EXPECT_TRUE(web::isSystemKey("KeyX", true));
    EXPECT_FALSE(web::isSystemKey("KeyX", false));
    EXPECT_FALSE(web::isSystemKey("F1", false));
}

} // namespace
