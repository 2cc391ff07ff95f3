/*
 * Turns the icon's source text into an IconSource. parseIconSource cuts the text into lines, drops
 * a trailing carriage return and everything from '#', splits the rest with splitWords, and hands
 * each line that has words to parseStatement. parseStatement finds the first word in STATEMENTS,
 * checks the word count, then parses each argument within its range, either setting the view once
 * or appending one shape. The result is built in a local IconSource and reaches the caller only
 * when every line passed and there is a view and at least one shape.
 */
#include "tools/zq-icon/icon_source.h"

#include <charconv>
#include <cmath>

namespace icon_tool {

namespace {

// Splits on spaces and tabs only, and runs of them make no empty words, so "  ball 1  2 " gives
// the three words ball, 1 and 2.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Fixed notation only, and the whole word must be used: "1e3" stops at 'e', and a leading '+' is
// refused by from_chars. The value must also be finite and within low to high; on any failure
// `value` is left as it was.
bool parseNumber(std::string_view word, float low, float high, float& value) {
    float parsed = 0.0f;
    const char* end = word.data() + word.size();
    auto [stop, failure] = std::from_chars(word.data(), end, parsed, std::chars_format::fixed);
    if (failure != std::errc() || stop != end || !std::isfinite(parsed) || parsed < low ||
        parsed > high)
        return false;
    value = parsed;
    return true;
}

// Base 10 with the whole word used, so "12abc" fails; a number too large for int fails through the
// errc check.
bool parseInteger(std::string_view word, int low, int high, int& value) {
    int parsed = 0;
    const char* end = word.data() + word.size();
    auto [stop, failure] = std::from_chars(word.data(), end, parsed);
    if (failure != std::errc() || stop != end || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// What one statement takes after its name, for the message when it is written wrongly.
struct Statement {
    std::string_view name;
    std::size_t arguments;
    const char* form;
};
// `arguments` counts the words after the name, so "shot 3 4" has the 2 + 1 = 3 words the check
// below wants.
constexpr Statement STATEMENTS[] = {
    {"view", 3, "view X Y WIDTH"},
    {"ball", 3, "ball X Y INDEX"},
    {"ship", 6, "ship X Y RED GREEN BLUE ANGLE"},
    {"shot", 2, "shot X Y"},
};

// Positions may lie a little outside the playfield, as parked and falling shapes do.
constexpr int POSITION_LIMIT = 1000;

// `words` is never empty, because the caller skips lines without words; `viewSeen` carries across
// calls so that a second view can be refused.
bool parseStatement(const std::vector<std::string_view>& words, IconSource& source, bool& viewSeen,
                    std::string& reason) {
    const Statement* statement = nullptr;
    // There is no break, but the names differ, so at most one entry matches.
    for (const Statement& candidate : STATEMENTS) {
        if (candidate.name == words[0]) statement = &candidate;
    }
    if (statement == nullptr) {
        reason = "unknown statement \"" + std::string(words[0]) + "\" (view, ball, ship or shot)";
        return false;
    }
    // Built once, so every message below can start from the statement's expected form.
    const std::string form = std::string("expected \"") + statement->form + "\"";
    if (words.size() != statement->arguments + 1) {
        reason = form;
        return false;
    }
    if (statement->name == "view") {
        // A second view is an error rather than replacing the first.
        if (viewSeen) {
            reason = "a second view";
            return false;
        }
        IconView view;
        // The centre may lie as far out as shapes do; the width runs from 1 to 800.
        if (!parseNumber(words[1], -POSITION_LIMIT, POSITION_LIMIT, view.centreX) ||
            !parseNumber(words[2], -POSITION_LIMIT, POSITION_LIMIT, view.centreY) ||
            !parseNumber(words[3], 1.0f, 800.0f, view.width)) {
            reason = form + ", the width 1 to 800";
            return false;
        }
        source.view = view;
        viewSeen = true;
        return true;
    }
    // Any field that the shape's kind does not use keeps its default.
    IconShape shape;
    // Every kind takes X and Y as whole numbers before its own arguments.
    if (!parseInteger(words[1], -POSITION_LIMIT, POSITION_LIMIT, shape.x) ||
        !parseInteger(words[2], -POSITION_LIMIT, POSITION_LIMIT, shape.y)) {
        reason = form + ", X and Y whole numbers from -1000 to 1000";
        return false;
    }
    if (statement->name == "ball") {
        shape.kind = ShapeKind::Ball;
        if (!parseInteger(words[3], 0, 10, shape.ballIndex)) {
            reason = form + ", the index 0 (the black ball) to 10";
            return false;
        }
    } else if (statement->name == "ship") {
        shape.kind = ShapeKind::Ship;
        if (!parseNumber(words[3], 0.0f, 1.0f, shape.red) ||
            !parseNumber(words[4], 0.0f, 1.0f, shape.green) ||
            !parseNumber(words[5], 0.0f, 1.0f, shape.blue) ||
            !parseNumber(words[6], -360.0f, 360.0f, shape.angle)) {
            reason = form + ", the colour 0 to 1, the angle -360 to 360 degrees";
            return false;
        }
    } else {
        // A shot takes nothing beyond its position.
        shape.kind = ShapeKind::Shot;
    }
    source.shapes.push_back(shape);
    return true;
}

} // namespace

// Everything goes into `parsed`, so `source` is untouched when any line fails.
bool parseIconSource(std::string_view text, IconSource& source, std::string& error) {
    IconSource parsed;
    bool viewSeen = false;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // This steps past the newline. On a last line with no newline, `end` equals the size and
        // the loop ends; text ending in '\n' makes no extra empty line.
        at = end + 1;
        // Blank and comment lines are counted too, so "line N" in an error matches the line in the
        // file.
        ++lineNumber;
        // Lets files with CRLF line ends parse like LF ones.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t comment = line.find('#');
        // A '#' starts a comment anywhere, even inside a word.
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty()) continue;
        std::string reason;
        if (!parseStatement(words, parsed, viewSeen, reason)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
    }
    // The view and at least one shape are required only after the last line, since statements may
    // come in any order.
    if (!viewSeen) {
        error = "no view";
        return false;
    }
    if (parsed.shapes.empty()) {
        error = "nothing to draw";
        return false;
    }
    source = std::move(parsed);
    return true;
}

} // namespace icon_tool
