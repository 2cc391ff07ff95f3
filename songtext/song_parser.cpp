// Song text to module bytes: the statements, the checks that need the whole song, and the
// image built from what the statements filled in.
#include "songtext/song_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace songtext {

using namespace music::layout;

// Each statement's parser reads the statement from its keyword on; the order is the one an
// error lists them in.
struct SongParser::StatementParser {
    Keyword keyword;
    // Reads the statement from its keyword on; it returns false once it has recorded an error.
    bool (SongParser::*parse)();
};

// parse tries these in order and, when none matches, lists their keywords in this order.
const SongParser::StatementParser SongParser::STATEMENT_PARSERS[] = {
    {Keyword::Title, &SongParser::parseTitle},
    {Keyword::Table, &SongParser::parseTable},
    {Keyword::Synth, &SongParser::parseSynth},
    {Keyword::Sample, &SongParser::parseSample},
    {Keyword::Patterns, &SongParser::parsePatterns},
    {Keyword::Sequence, &SongParser::parseSequence},
};

// Returns false so that callers can return its result directly; parse stops at the first false, so
// the stored error is the first fault.
bool SongParser::fail(const Token& at, const std::string& message) {
    error = {at.line, at.column, message};
    return false;
}

// The current token is named in the message and left unread.
bool SongParser::expected(const std::string& what) {
    return fail(peek(), "expected " + what + ", found " + describe(peek()));
}

bool SongParser::expectLineEnd() {
    if (peek().kind == TokenKind::LineEnd) {
        ++position;
        return true;
    }
    // The end of the text also ends a line but is not consumed, so a last line without a line
    // break is accepted and later checks still see TextEnd.
    if (peek().kind == TokenKind::TextEnd) return true;
    return expected("the end of the line");
}

bool SongParser::expectKind(TokenKind kind, const char* what) {
    if (peek().kind != kind) return expected(what);
    ++position;
    return true;
}

// Only Word tokens count as numbers, and the position moves only on success; readInt(0, 99, "a row
// number", n) fails with "expected a row number (0 to 99), found ...".
bool SongParser::readInt(long low, long high, const std::string& what, long& value) {
    const Token& token = peek();
    std::optional<long> number;
    if (token.kind == TokenKind::Word) number = parseNumber(token.text);
    if (!number || *number < low || *number > high) {
        return expected(what + " (" + std::to_string(low) + " to " + std::to_string(high) + ")");
    }
    value = *number;
    ++position;
    return true;
}

bool SongParser::readEvenBytes(long high, const std::string& what, long& value) {
    // The token is kept before readInt moves past it, so an odd value such as 7 is reported at the
    // number itself.
    const Token& token = peek();
    if (!readInt(0, high, what, value)) return false;
    if (value % 2 != 0) return fail(token, "expected an even number of bytes for " + what);
    return true;
}

// Keywords are tried in span order, and the first match is reported.
bool SongParser::peekKeyword(std::span<const Keyword> keywords, Keyword& found) const {
    for (Keyword keyword : keywords) {
        if (atKeyword(keyword)) {
            found = keyword;
            return true;
        }
    }
    return false;
}

bool SongParser::readKeyword(std::span<const Keyword> keywords, const std::string& what,
                             Keyword& found) {
    if (!peekKeyword(keywords, found)) return expected(what);
    ++position;
    return true;
}

bool SongParser::readKeyword(std::span<const Keyword> keywords, Keyword& found) {
    return readKeyword(keywords, listOf(keywords), found);
}

bool SongParser::expectKeyword(Keyword keyword, const std::string& what) {
    Keyword found;
    // A one-element span over the local keyword.
    return readKeyword(std::span<const Keyword>(&keyword, 1), what, found);
}

bool SongParser::parse() {
    for (;;) {
        skipBlankLines();
        if (peek().kind == TokenKind::TextEnd) break;
        const StatementParser* statement = nullptr;
        for (const StatementParser& candidate : STATEMENT_PARSERS) {
            // Every candidate is tested, and the last one whose keyword matches is used.
            if (atKeyword(candidate.keyword)) statement = &candidate;
        }
        if (!statement) {
            std::vector<Keyword> keywords;
            for (const StatementParser& candidate : STATEMENT_PARSERS)
                keywords.push_back(candidate.keyword);
            // A word that starts no statement gets an error listing all six statement keywords.
            return expected(listOf(keywords));
        }
        if (!(this->*statement->parse)()) return false;
    }
    // Checks that need the whole song run only after every statement has been read.
    return checkSong();
}

bool SongParser::parseTitle() {
    const Token& keyword = next();
    if (haveTitle) return fail(keyword, "the title is already given");
    const Token& text = peek();
    if (!expectKind(TokenKind::String, "the title in double quotes")) return false;
    if (text.text.size() > TITLE_SIZE) {
        return fail(text, "expected a title of at most 26 bytes, found " +
                              std::to_string(text.text.size()));
    }
    // title starts zero-filled and only one title is accepted, so a shorter title leaves zeros
    // after its bytes.
    std::copy(text.text.begin(), text.text.end(), title.begin());
    haveTitle = true;
    return expectLineEnd();
}

bool SongParser::parseTable() {
    next();
    const Token& name = peek();
    if (name.kind != TokenKind::Word || !isIdentifier(name.text)) {
        return expected("a table name (letters, digits and _, not starting with a digit)");
    }
    if (tableNames.count(name.text)) return fail(name, "table '" + name.text + "' already exists");
    ++position;
    long span = 1;
    if (atKeyword(Keyword::Span)) {
        ++position;
        if (!readInt(1, MAX_TABLES, "the number of tables it spans", span)) return false;
    }
    // Tables are stored back to back, TABLE_SIZE bytes each, so the next index is the count so
    // far. A table spanning 3 after 4 existing ones takes indexes 4, 5 and 6, and its name maps to
    // 4.
    const int first = static_cast<int>(tables.size() / TABLE_SIZE);
    if (first + span > MAX_TABLES) {
        return fail(name, "expected at most 255 wave tables; this one would be number " +
                              std::to_string(first + span - 1));
    }
    if (!expectKind(TokenKind::Equals, "'='")) return false;
    std::vector<std::int8_t> bytes;
    if (!parseWaveGenerator(static_cast<int>(span * TABLE_SIZE), bytes)) return false;
    // The name and bytes are added only after the generator succeeds, so a failed table leaves
    // tables and tableNames as they were.
    tableNames[name.text] = first;
    tables.insert(tables.end(), bytes.begin(), bytes.end());
    return true;
}

bool SongParser::checkSong() {
    // parse only reaches here at TextEnd, so the error points at the end of the text.
    if (!haveSequence) return fail(peek(), "expected a sequence");
    if (steps.empty()) return fail(sequenceToken, "expected at least one step in the sequence");
    int largest = 0;
    for (const auto& step : steps) {
        for (const StepEntry& entry : step) {
            if (entry.pattern != 0 && !patterns.count(entry.pattern)) {
                return fail(entry.where,
                            "pattern " + std::to_string(entry.pattern) + " is not defined");
            }
            largest = std::max(largest, entry.pattern);
        }
    }
    // buildImage stores patterns 1 to the largest played number, so a defined pattern above it
    // would be lost. With steps playing 1 and 3, pattern 5 is refused, while an unplayed pattern 2
    // is kept.
    for (const auto& [number, pattern] : patterns) {
        if (number > largest) {
            return fail(pattern.where,
                        "pattern " + std::to_string(number) +
                            " is never stored: the module keeps patterns up to the largest "
                            "number the sequence plays (" +
                            std::to_string(largest) + ")");
        }
    }
    return true;
}

std::vector<std::uint8_t> SongParser::buildImage() const {
    // The same largest number as in checkSong, which sizes the pattern area.
    int largest = 0;
    for (const auto& step : steps) {
        for (const StepEntry& entry : step) largest = std::max(largest, entry.pattern);
    }
    const std::size_t tableCount = tables.size() / TABLE_SIZE;
    // The header and instrument records fill the first SEQUENCE_OFFSET bytes, zero wherever
    // nothing is written.
    std::vector<std::uint8_t> image(SEQUENCE_OFFSET);
    std::copy(title.begin(), title.end(), image.begin() + TITLE_OFFSET);
    std::memcpy(image.data() + TAG_OFFSET, TAG, TAG_SIZE);
    image[TABLE_COUNT_OFFSET] = static_cast<std::uint8_t>(tableCount);
    write16(image.data() + STEP_COUNT_OFFSET, static_cast<unsigned>(steps.size()));
    // Record i sits at HEADER_SIZE + RECORD_SIZE * i; an instrument left undefined keeps its
    // zero-initialized record.
    for (int i = 0; i < INSTRUMENTS; ++i) {
        std::copy(records[i].begin(), records[i].end(),
                  image.begin() + HEADER_SIZE + RECORD_SIZE * i);
    }
    // Entries follow in step order and in voice order within a step; the transposes are cast to
    // bytes, so -2 and 254 are stored alike.
    for (const auto& step : steps) {
        for (const StepEntry& entry : step) {
            std::uint8_t bytes[ENTRY_SIZE];
            write16(bytes + ENTRY_PATTERN, static_cast<unsigned>(entry.pattern));
            bytes[ENTRY_SOUND_TRANSPOSE] = static_cast<std::uint8_t>(entry.soundTranspose);
            bytes[ENTRY_NOTE_TRANSPOSE] = static_cast<std::uint8_t>(entry.noteTranspose);
            image.insert(image.end(), bytes, bytes + ENTRY_SIZE);
        }
    }
    const std::size_t patternStart = image.size();
    // The area holds largest zero-filled slots, and pattern n goes to slot n - 1. With largest 3
    // and only patterns 1 and 3 defined, the middle slot stays zeros.
    image.resize(patternStart + static_cast<std::size_t>(PATTERN_SIZE) * largest);
    for (const auto& [number, pattern] : patterns) {
        std::copy(pattern.rows.begin(), pattern.rows.end(),
                  image.begin() +
                      static_cast<std::ptrdiff_t>(patternStart + PATTERN_SIZE * (number - 1)));
    }
    // Wave tables follow the patterns, then the sample data of each non-synth instrument in
    // instrument order.
    for (std::int8_t value : tables) image.push_back(static_cast<std::uint8_t>(value));
    for (int i = 0; i < INSTRUMENTS; ++i) {
        if (records[i][MARKER_OFFSET] == SYNTH_MARKER) continue;
        for (std::int8_t value : sampleData[i]) image.push_back(static_cast<std::uint8_t>(value));
    }
    return image;
}

namespace {

// Bytes that would end or garble a terminal line (a NUL among them) are shown as \xNN.
std::string escapeControlBytes(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        char escape[5];
        // The buffer fits four characters and the terminator; bytes of 0x80 and above pass through
        // unchanged.
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        shown +=
            (c < 0x20 || c == 0x7F) ? std::string(escape) : std::string(1, static_cast<char>(c));
    }
    return shown;
}

} // namespace

std::string describeSongTextError(std::string_view fileName, const SongTextError& error) {
    return std::string(fileName) + ":" + std::to_string(error.line) + ":" +
           std::to_string(error.column) + ": " + escapeControlBytes(error.message);
}

bool compileSongText(std::string_view text, std::vector<std::uint8_t>& image,
                     SongTextError& error) {
    // Cleared first so that image stays empty on any failure.
    image.clear();
    std::vector<Token> tokens;
    if (!tokenize(text, tokens, error)) return false;
    SongParser parser(std::move(tokens), error);
    if (!parser.parse()) return false;
    // Built only after every statement parsed and the whole-song checks passed.
    image = parser.buildImage();
    return true;
}

} // namespace songtext
