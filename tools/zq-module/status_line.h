// The status line of zq-module play on a terminal, fitted to the terminal's width: a line wider
// than the terminal wraps, and rewriting it in place would then add a line at every update.
#pragma once

#include <string>
#include <string_view>

namespace module_tool {

// The width a terminal of unknown size is taken to have.
constexpr int USUAL_COLUMNS = 80;

// The player's status, then the watched file's message (if any) after two spaces, as a terminal
// `columns` wide shows it on one line: shortened at its end, "..." marking the cut, mostly from
// the message, since the status comes first. The last column stays free, because a line that
// reaches it wraps on some terminals. A width of 0 or less (not known) counts as USUAL_COLUMNS.
// Columns are counted as the characters of UTF-8 text, and a character is never cut in two.
std::string fitStatusLine(std::string_view status, std::string_view message, int columns);

} // namespace module_tool
