// Key events as lines of text, FRAME KEY STATE: the form key files and recordings share, read by
// one parser so both take the same numbers and say the same things about a bad field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct KeyEvent {
    std::uint64_t frame; // the frame whose input it changes, 1 or more
    std::uint8_t key;    // a virtual-key code
    std::uint8_t state;  // 1 down, 0 up

    bool operator==(const KeyEvent&) const = default;
};

// The words of a line: the runs of characters between spaces, tabs and carriage returns (so a
// line ended by CR LF reads as one ended by LF).
std::vector<std::string_view> splitLineFields(std::string_view line);

// Digits in the base (10 or 16) into value, up to the limit; false for an empty text, any other
// character or a larger number, leaving value alone.
bool parseDigits(std::string_view text, unsigned base, std::uint64_t limit, std::uint64_t& value);

// A frame number in decimal, from lowest to highest. On failure `error` says why, in one line
// that quotes the field.
bool parseFrameField(std::string_view text, std::uint64_t lowest, std::uint64_t highest,
                     std::uint64_t& frame, std::string& error);

// The three fields of a key event: FRAME from 1 to highestFrame, KEY a code from 0 to 255 in
// decimal or 0x hex, STATE 1 or 0. On failure `error` names the field at fault and quotes it.
bool parseKeyEvent(std::string_view frame, std::string_view key, std::string_view state,
                   std::uint64_t highestFrame, KeyEvent& event, std::string& error);

} // namespace game
