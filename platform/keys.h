// Virtual-key codes, numbered as on the desktop system: KeyState is indexed by them and every
// backend translates its own key events into them.
#pragma once

namespace platform {

constexpr unsigned char VKEY_BACK = 0x08;
constexpr unsigned char VKEY_TAB = 0x09;
constexpr unsigned char VKEY_RETURN = 0x0D;
constexpr unsigned char VKEY_SHIFT = 0x10;
constexpr unsigned char VKEY_CONTROL = 0x11;
constexpr unsigned char VKEY_MENU = 0x12; // Alt
constexpr unsigned char VKEY_PAUSE = 0x13;
constexpr unsigned char VKEY_ESCAPE = 0x1B;
constexpr unsigned char VKEY_SPACE = 0x20;
constexpr unsigned char VKEY_PRIOR = 0x21; // Page Up
constexpr unsigned char VKEY_NEXT = 0x22;  // Page Down
constexpr unsigned char VKEY_END = 0x23;
constexpr unsigned char VKEY_HOME = 0x24;
constexpr unsigned char VKEY_LEFT = 0x25;
constexpr unsigned char VKEY_UP = 0x26;
constexpr unsigned char VKEY_RIGHT = 0x27;
constexpr unsigned char VKEY_DOWN = 0x28;
constexpr unsigned char VKEY_INSERT = 0x2D;
constexpr unsigned char VKEY_DELETE = 0x2E;
constexpr unsigned char VKEY_0 = 0x30; // '0' to '9' are 0x30 to 0x39
constexpr unsigned char VKEY_A = 0x41; // 'A' to 'Z' are 0x41 to 0x5A
constexpr unsigned char VKEY_C = 0x43;
constexpr unsigned char VKEY_M = 0x4D;
constexpr unsigned char VKEY_P = 0x50;
constexpr unsigned char VKEY_X = 0x58;
constexpr unsigned char VKEY_Z = 0x5A;
constexpr unsigned char VKEY_NUMPAD0 = 0x60; // keypad digits are 0x60 to 0x69
constexpr unsigned char VKEY_NUMPAD1 = 0x61;
constexpr unsigned char VKEY_NUMPAD2 = 0x62;
constexpr unsigned char VKEY_NUMPAD3 = 0x63;
constexpr unsigned char VKEY_MULTIPLY = 0x6A;
constexpr unsigned char VKEY_ADD = 0x6B;
constexpr unsigned char VKEY_SUBTRACT = 0x6D;
constexpr unsigned char VKEY_DECIMAL = 0x6E;
constexpr unsigned char VKEY_DIVIDE = 0x6F;
constexpr unsigned char VKEY_F1 = 0x70; // F1 to F12 are 0x70 to 0x7B
constexpr unsigned char VKEY_F2 = 0x71;
constexpr unsigned char VKEY_F4 = 0x73;
constexpr unsigned char VKEY_F10 = 0x79;
constexpr unsigned char VKEY_F12 = 0x7B;
// The main keys that type '+' and '-' in the keyboard's layout ('=' and '-' on a US keyboard).
constexpr unsigned char VKEY_OEM_PLUS = 0xBB;
constexpr unsigned char VKEY_OEM_MINUS = 0xBD;

} // namespace platform
