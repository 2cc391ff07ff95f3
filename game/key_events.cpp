/*
 * Splits text lines into fields and turns the three fields of a key event into numbers, so key
 * files and recordings share the same limits and the same error wording. parseKeyEvent runs
 * parseFrameField, then parseKeyCode, then the state check, and stops at the first field that
 * fails. Every number goes through parseDigits, which refuses a value above its limit digit by
 * digit, before it can overflow.
 */
#include "game/key_events.h"

namespace game {

namespace {

bool isFieldSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool isDecimal(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A leading 0x or 0X means hex only when digits follow it. "0x" alone has size 2, so it is read as
// decimal and the x makes it fail.
bool parseKeyCode(std::string_view text, std::uint64_t& key) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseDigits(text.substr(2), 16, 255, key);
    return parseDigits(text, 10, 255, key);
}

} // namespace

std::vector<std::string_view> splitLineFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    // Each pass skips a run of separators, then takes the run of characters after it. A trailing
    // separator leaves an empty run, which adds nothing: "  a  b " gives a and b, and an empty
    // line gives no fields.
    while (at < line.size()) {
        while (at < line.size() && isFieldSeparator(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !isFieldSeparator(line[at])) ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

bool parseDigits(std::string_view text, unsigned base, std::uint64_t limit, std::uint64_t& value) {
    if (text.empty()) return false;
    std::uint64_t result = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        // Checked before multiplying. With limit 255 and result 25, digit 6 fails because 25 >
        // (255-6)/10 = 24, while digit 5 passes, giving 255. Testing digit > limit first keeps
        // limit - digit from wrapping when the limit is below 15.
        if (digit > limit || result > (limit - digit) / base) return false;
        result = result * base + digit;
    }
    value = result;
    return true;
}

bool parseFrameField(std::string_view text, std::uint64_t lowest, std::uint64_t highest,
                     std::uint64_t& frame, std::string& error) {
    // Only the upper bound is checked while parsing. isDecimal then tells "123456789012" (out of
    // range) apart from "12a", "-1" or an empty field (not a decimal number).
    if (!parseDigits(text, 10, highest, frame)) {
        error = "frame '" + std::string(text) + "' " +
                (isDecimal(text) ? "is out of range (" + std::to_string(lowest) + " to " +
                                       std::to_string(highest) + ")"
                                 : std::string("is not a decimal number"));
        return false;
    }
    if (frame < lowest) {
        error = "frame must be at least " + std::to_string(lowest);
        return false;
    }
    return true;
}

bool parseKeyEvent(std::string_view frame, std::string_view key, std::string_view state,
                   std::uint64_t highestFrame, KeyEvent& event, std::string& error) {
    std::uint64_t frameNumber = 0, keyCode = 0;
    if (!parseFrameField(frame, 1, highestFrame, frameNumber, error)) return false;
    if (!parseKeyCode(key, keyCode)) {
        error = "key '" + std::string(key) + "' is not a key code from 0 to 255";
        return false;
    }
    // The state must be exactly one character, so "01" fails. state[0] - '0' then gives 1 or 0,
    // and keyCode is at most 255, so both casts keep their values.
    if (state != "1" && state != "0") {
        error = "state '" + std::string(state) + "' is neither 1 nor 0";
        return false;
    }
    event = {frameNumber, static_cast<std::uint8_t>(keyCode),
             static_cast<std::uint8_t>(state[0] - '0')};
    return true;
}

} // namespace game
