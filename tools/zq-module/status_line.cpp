/*
 * Fits the play status and any watched-file message to a terminal width, counting one column per
 * UTF-8 character by skipping continuation bytes, and cuts an over-long line at its end.
 */
#include "tools/zq-module/status_line.h"

namespace module_tool {

namespace {

constexpr std::string_view CUT_MARK = "...";

bool continuesACharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t countColumns(std::string_view text) {
    std::size_t columns = 0;
    for (char byte : text) columns += continuesACharacter(byte) ? 0 : 1;
    return columns;
}

// The first `columns` characters of the text.
std::string_view firstColumns(std::string_view text, std::size_t columns) {
    std::size_t end = 0;
    for (std::size_t counted = 0; end < text.size(); ++end) {
        // Stops on the lead byte of character number `columns` + 1, so the last kept character's
        // continuation bytes stay in: "a\xC3\xA9" with 1 column gives "a".
        if (!continuesACharacter(text[end]) && counted++ == columns) break;
    }
    return text.substr(0, end);
}

} // namespace

std::string fitStatusLine(std::string_view status, std::string_view message, int columns) {
    if (columns <= 0) columns = USUAL_COLUMNS;
    const std::size_t room = static_cast<std::size_t>(columns - 1);
    std::string line(status);
    if (!message.empty()) line.append("  ").append(message);
    if (countColumns(line) <= room) return line;
    // With 3 or 4 columns, room is at most 3, leaving no space for text before the mark, so the
    // line is just cut.
    if (room <= CUT_MARK.size()) return std::string(firstColumns(line, room));
    // At 80 columns: 76 characters kept, then "...", filling 79.
    return std::string(firstColumns(line, room - CUT_MARK.size())) + std::string(CUT_MARK);
}

} // namespace module_tool
