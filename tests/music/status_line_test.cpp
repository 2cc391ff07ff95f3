// zq-module play's status line fitted to the terminal: never wider than the columns that do not
// wrap, the status kept whole where it fits, the message shortened with a visible cut.
#include "tools/zq-module/status_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The status is 56 characters, so on 80 columns a message gets 79 - 56 - 2 = 21 characters before
// the two-space join reaches the last column.
const std::string STATUS = "step 12/48  row 05  01:23.4  [##..] [#...] [....] [####]";
// Long enough that status, gap and message together overflow 80 and 120 columns but fit in 200.
const std::string ERROR = "song.txt:459:1: expected title, table, synth, sample, patterns or "
                          "sequence, found 'garbage'";

// Counts UTF-8 characters by counting every byte that is not a continuation byte (top bits 10), so
// the two bytes C3 A9 count as one.
std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

TEST(StatusLine, FitsTheTerminalWithoutReachingItsLastColumn) {
    const std::string whole = STATUS + "  " + ERROR;
    const std::string twoThirds(STATUS.size() + 2 + 40, 'x');
    struct Case {
        const char* name;
        std::string status;
        std::string message;
        int columns;
        std::string shown;
    };
    // With columns 0 the line is fitted to 80. A 22-character message makes the line exactly 80
    // wide, touching the last column, so it is cut to 76 characters plus the three-dot mark, 79 in
    // all. On 30 columns the status itself is cut to 26 plus the mark. At 4 columns three plain
    // characters show with no mark, and 1 column shows nothing.
    const Case cases[] = {
        {"a status alone", STATUS, "", 80, STATUS},
        {"a message that fits", STATUS, "song.txt:3:1: bad", 80, STATUS + "  song.txt:3:1: bad"},
        {"one column short of the last", STATUS, std::string(79 - STATUS.size() - 2, 'm'), 80,
         STATUS + "  " + std::string(79 - STATUS.size() - 2, 'm')},
        {"reaching the last column", STATUS, std::string(80 - STATUS.size() - 2, 'm'), 80,
         STATUS + "  " + std::string(76 - STATUS.size() - 2, 'm') + "..."},
        {"a long error on 80 columns", STATUS, ERROR, 80, whole.substr(0, 76) + "..."},
        {"a long error on 120 columns", STATUS, ERROR, 120, whole.substr(0, 116) + "..."},
        {"a terminal wide enough", STATUS, ERROR, 200, whole},
        {"a width not known", STATUS, ERROR, 0, whole.substr(0, 76) + "..."},
        {"a terminal narrower than the status", STATUS, ERROR, 30, STATUS.substr(0, 26) + "..."},
        {"no room for the cut mark", STATUS, ERROR, 4, STATUS.substr(0, 3)},
        {"a single column", STATUS, ERROR, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = module_tool::fitStatusLine(c.status, c.message, c.columns);
        EXPECT_EQ(shown, c.shown);
        // In every case the result stays strictly under the column count, with 0 checked against
        // 80.
        EXPECT_LT(characters(shown), static_cast<std::size_t>(c.columns > 0 ? c.columns : 80));
    }
}

TEST(StatusLine, CountsCharactersAndNeverCutsOneInTwo) {
    // Two-byte characters from the start of the message to well past the cut.
    const std::string message = "chanson-\xC3\xA9t\xC3\xA9.txt:1:1: " + std::string(40, 'x') +
                                std::string(30, ' ') + std::string("\xC3\xA9", 2) +
                                std::string("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    // Sweeping 70 to 140 columns moves the cut across the ASCII run, the spaces and the two-byte
    // tail.
    for (int columns = 70; columns <= 140; ++columns) {
        SCOPED_TRACE(columns);
        const std::string shown = module_tool::fitStatusLine(STATUS, message, columns);
        EXPECT_LE(characters(shown), static_cast<std::size_t>(columns - 1));
        // Whole characters only: no lead byte without its continuation before the cut mark.
        const std::string kept =
            shown.size() >= 3 && shown.ends_with("...") ? shown.substr(0, shown.size() - 3) : shown;
        ASSERT_FALSE(kept.empty());
        // C3 is the lead byte of each two-byte character here; a kept string ending on it would
        // split a character.
        EXPECT_NE(static_cast<unsigned char>(kept.back()), 0xC3u) << shown;
        const std::string whole = STATUS + "  " + message;
        EXPECT_EQ(whole.rfind(kept, 0), 0u) << shown;
        // Once the whole line no longer fits, the cut must use exactly columns - 1 characters,
        // mark included, not fewer.
        if (characters(whole) <= static_cast<std::size_t>(columns - 1))
            EXPECT_EQ(shown, whole);
        else
            EXPECT_EQ(characters(shown), static_cast<std::size_t>(columns - 1));
    }
}

} // namespace
