#include "platform/web/web_keys.h"
#include "platform/keys.h"

#include <cstring>

namespace platform::web {

namespace {

struct NamedKey {
    const char* code;
    unsigned char virtualKey;
};

// Keys by their place on the keyboard; the keypad so whether or not NumLock is on.
constexpr NamedKey KEYS_BY_PLACE[] = {
    {"Numpad0", VKEY_NUMPAD0},
    {"Numpad1", VKEY_NUMPAD0 + 1},
    {"Numpad2", VKEY_NUMPAD0 + 2},
    {"Numpad3", VKEY_NUMPAD0 + 3},
    {"Numpad4", VKEY_NUMPAD0 + 4},
    {"Numpad5", VKEY_NUMPAD0 + 5},
    {"Numpad6", VKEY_NUMPAD0 + 6},
    {"Numpad7", VKEY_NUMPAD0 + 7},
    {"Numpad8", VKEY_NUMPAD0 + 8},
    {"Numpad9", VKEY_NUMPAD0 + 9},
    {"NumpadMultiply", VKEY_MULTIPLY},
    {"NumpadAdd", VKEY_ADD},
    {"NumpadSubtract", VKEY_SUBTRACT},
    {"NumpadDecimal", VKEY_DECIMAL},
    {"NumpadDivide", VKEY_DIVIDE},
    {"NumpadEnter", VKEY_RETURN},
    {"ArrowLeft", VKEY_LEFT},
    {"ArrowRight", VKEY_RIGHT},
    {"ArrowUp", VKEY_UP},
    {"ArrowDown", VKEY_DOWN},
    {"Space", VKEY_SPACE},
    {"Escape", VKEY_ESCAPE},
    {"Enter", VKEY_RETURN},
    {"Tab", VKEY_TAB},
    {"Backspace", VKEY_BACK},
    {"ShiftLeft", VKEY_SHIFT},
    {"ShiftRight", VKEY_SHIFT},
    {"ControlLeft", VKEY_CONTROL},
    {"ControlRight", VKEY_CONTROL},
    {"AltLeft", VKEY_MENU},
    {"AltRight", VKEY_MENU},
    {"Pause", VKEY_PAUSE},
    {"Insert", VKEY_INSERT},
    {"Delete", VKEY_DELETE},
    {"Home", VKEY_HOME},
    {"End", VKEY_END},
    {"PageUp", VKEY_PRIOR},
    {"PageDown", VKEY_NEXT},
};

} // namespace

unsigned char virtualKeyFor(const char* code, const char* key) {
    if (code == nullptr || key == nullptr) return 0;

    // Letters and digits follow the keyboard layout, as the desktop's virtual keys do.
    if (std::strlen(key) == 1) {
        char typed = key[0];
        if (typed >= 'a' && typed <= 'z') return static_cast<unsigned char>(VKEY_A + (typed - 'a'));
        if (typed >= 'A' && typed <= 'Z') return static_cast<unsigned char>(VKEY_A + (typed - 'A'));
        const bool keypad = std::strncmp(code, "Numpad", 6) == 0;
        if (typed >= '0' && typed <= '9' && !keypad)
            return static_cast<unsigned char>(VKEY_0 + (typed - '0'));
        // So do the main keys that type '+' (or '=' beside it, as on a US keyboard) and '-'.
        if ((typed == '+' || typed == '=') && !keypad) return VKEY_OEM_PLUS;
        if (typed == '-' && !keypad) return VKEY_OEM_MINUS;
    }

    // A layout whose letters are not Latin ones: the letter or digit printed in that place on a
    // US keyboard.
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
        return static_cast<unsigned char>(VKEY_A + (code[3] - 'A'));
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0')
        return static_cast<unsigned char>(VKEY_0 + (code[5] - '0'));

    // F1 to F12.
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        int number = code[1] - '0';
        if (code[2] >= '0' && code[2] <= '9' && code[3] == '\0')
            number = number * 10 + (code[2] - '0');
        else if (code[2] != '\0')
            number = 0;
        if (number >= 1 && number <= 12) return static_cast<unsigned char>(VKEY_F1 + number - 1);
        return 0;
    }

    for (const NamedKey& named : KEYS_BY_PLACE)
        if (std::strcmp(code, named.code) == 0) return named.virtualKey;
    return 0;
}

bool isSystemKey(const char* code, bool altHeld) {
    if (altHeld) return true;
    return code != nullptr && (std::strcmp(code, "AltLeft") == 0 ||
                               std::strcmp(code, "AltRight") == 0 || std::strcmp(code, "F10") == 0);
}

} // namespace platform::web
