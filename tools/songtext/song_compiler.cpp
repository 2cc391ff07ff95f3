// Song text to module bytes: a tokenizer that keeps line and column of every token, and a
// parser that fills the sections of the image as it reads the statements.
#include "music/module_layout.h"
#include "tools/songtext/song_text.h"
#include "tools/songtext/sound_shapes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>

using namespace music::layout;

namespace {

// Statements end at line ends, so LineEnd is part of the grammar. TextEnd is always the last token
// and comes after a final LineEnd, so the parser can peek at any time without running off the
// vector.
enum class TokenKind { Word, String, Bar, Equals, Colon, LineEnd, TextEnd };

// Line and column are 1-based and give the token's first character, which for a string is its
// opening quote, so errors can point at it.
struct Token {
    TokenKind kind = TokenKind::TextEnd;
    std::string text; // the word, or a string's bytes after its escapes
    int line = 0;
    int column = 0;
};

// These characters end a word: whitespace, the punctuation tokens, ';' which starts a comment, and
// '"' which starts a string. So "C-4|" splits into the word C-4 and a bar.
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '|' || c == '=' || c == ':' ||
           c == ';' || c == '"';
}

// Gives the value of one hex digit in either case, or -1. parseNumber also uses it for decimal
// digits and rejects any digit at or above its base.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits the text into tokens in one pass. It tracks the current line and the offset where that
// line starts, so each token's column is its offset from lineStart plus one. The text always ends
// with an extra LineEnd and a TextEnd, even when it already ended in a newline, so the last
// statement is closed. On failure only error is set, and tokens keeps what was read up to that
// point.
bool tokenize(std::string_view text, std::vector<Token>& tokens, SongTextError& error) {
    int line = 1;
    std::size_t lineStart = 0;
    std::size_t i = 0;
    // Gives the position as a column on the current line. A string never spans lines, so `at`
    // always lies on that line.
    auto fail = [&](std::size_t at, std::string message) {
        error = {line, static_cast<int>(at - lineStart) + 1, std::move(message)};
        return false;
    };
    while (i < text.size()) {
        const char c = text[i];
        const int column = static_cast<int>(i - lineStart) + 1;
        // The LineEnd gets the column just past the line's last character, and the line count
        // moves on only after it is pushed.
        if (c == '\n') {
            tokens.push_back({TokenKind::LineEnd, "", line, column});
            ++i;
            ++line;
            lineStart = i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == ';') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '|' || c == '=' || c == ':') {
            // Each of the three punctuation tokens keeps its character as its text, so error
            // messages can quote it.
            const TokenKind kind =
                c == '|' ? TokenKind::Bar : (c == '=' ? TokenKind::Equals : TokenKind::Colon);
            tokens.push_back({kind, std::string(1, c), line, column});
            ++i;
        } else if (c == '"') {
            std::string bytes;
            // start keeps the opening quote, so an unclosed string is reported at the quote and
            // not at the end of the line.
            const std::size_t start = i++;
            for (;;) {
                // A string must close on its own line; a newline inside it is an error.
                if (i >= text.size() || text[i] == '\n') {
                    return fail(start, "expected a closing '\"' before the end of the line");
                }
                const char s = text[i];
                if (s == '"') break;
                if (s != '\\') {
                    bytes += s;
                    ++i;
                    continue;
                }
                // e is '\0' when the backslash is the text's last character, and that case falls
                // through to the escape error.
                const char e = i + 1 < text.size() ? text[i + 1] : '\0';
                if (e == '"' || e == '\\') {
                    bytes += e;
                    i += 2;
                } else if (e == 'x' && i + 3 < text.size() && hexDigit(text[i + 2]) >= 0 &&
                           hexDigit(text[i + 3]) >= 0) {
                    // For example, \x4A gives 4 * 16 + 10 = 74. Fewer than two hex digits after \x
                    // is an error, not a shorter escape.
                    bytes += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
                    i += 4;
                } else {
                    return fail(i, "expected an escape \\\", \\\\ or \\xNN (two hex digits)");
                }
            }
            // Steps past the closing quote; the token keeps the column of the opening quote.
            ++i;
            tokens.push_back({TokenKind::String, bytes, line, column});
        } else {
            // Anything else runs up to the next separator, so C#4, 0x1F, -12 and .. are each a
            // single word.
            const std::size_t start = i;
            while (i < text.size() && !isSeparator(text[i])) ++i;
            tokens.push_back(
                {TokenKind::Word, std::string(text.substr(start, i - start)), line, column});
        }
    }
    // The final LineEnd and TextEnd both take the column just after the text's last character.
    tokens.push_back({TokenKind::LineEnd, "", line, static_cast<int>(i - lineStart) + 1});
    tokens.push_back({TokenKind::TextEnd, "", line, static_cast<int>(i - lineStart) + 1});
    return true;
}

// Words and punctuation are quoted as written. A string is named only as a quoted text, and its
// bytes are not shown.
std::string describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::LineEnd:
        return "the end of the line";
    case TokenKind::TextEnd:
        return "the end of the text";
    case TokenKind::String:
        return "a quoted text";
    default:
        return "'" + token.text + "'";
    }
}

// Looks only at the first character after an optional sign, so "-x" is not a number word but
// "12abc" is, and readInt later refuses what parseNumber cannot read. Callers use it to decide
// whether an optional number follows.
bool isNumberWord(const Token& token) {
    if (token.kind != TokenKind::Word || token.text.empty()) return false;
    std::size_t i = token.text[0] == '-' || token.text[0] == '+' ? 1 : 0;
    return i < token.text.size() && token.text[i] >= '0' && token.text[i] <= '9';
}

// Decimal with an optional sign, or hexadecimal after 0x.
std::optional<long> parseNumber(const std::string& word) {
    std::size_t i = 0;
    bool negative = false;
    // Only one sign is taken; a second sign fails later as a digit.
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    int base = 10;
    // A bare "0x" still switches to base 16 and then fails for having no digits.
    if (i + 1 < word.size() && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // An empty word, or a word that is only a sign, gives no number.
    if (i >= word.size()) return std::nullopt;
    long value = 0;
    for (; i < word.size(); ++i) {
        const int digit = hexDigit(word[i]);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
        // Stopping above 10000000 keeps the value far from overflowing a long, and every range the
        // parser asks for lies within that limit. For example, 0x10 reads 1 and then 1 * 16 + 0 =
        // 16.
        if (value > 10000000) return std::nullopt;
    }
    // The sign applies after the base, so "-0x10" gives -16.
    return negative ? -value : value;
}

// A number word never passes this test, because a digit or a sign cannot start an identifier.
// parseTableReference relies on that to tell table names from table numbers.
bool isIdentifier(const std::string& word) {
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) {
        return false;
    }
    return std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// One pattern's rows as the module stores them, ROW_SIZE bytes per row, filled by parseRowColumn.
// where is the pattern number's token on the patterns line, used for errors about the pattern as a
// whole.
struct PatternDefinition {
    std::array<std::uint8_t, PATTERN_SIZE> rows{};
    Token where;
};

// One voice's entry in a sequence step. Pattern 0 passes checkSong without being defined. Each
// transpose is read as -128 to 255 and stored as one byte. where points at the pattern number.
struct StepEntry {
    int pattern = 0;
    int soundTranspose = 0;
    int noteTranspose = 0;
    Token where;
};

// A recursive-descent parser over the token vector, with one method per statement. Each method
// fills the parser's tables, records, patterns or steps, and checkSong then checks the references
// between statements. buildImage needs parse to have returned true. Every method returns false
// after fail has set error, and its caller returns at once, so the first error found is the one
// reported.
class SongParser {
  public:
    SongParser(std::vector<Token> tokens, SongTextError& error)
        : tokens(std::move(tokens)), error(error) {}

    bool parse();
    std::vector<std::uint8_t> buildImage() const;

  private:
    // Safe at any position the parser reaches, because the vector always ends with TextEnd and
    // next never moves past it.
    const Token& peek() const { return tokens[position]; }
    // Returns the current token and advances, except at the last token (TextEnd), which it keeps
    // returning.
    const Token& next() { return tokens[position < tokens.size() - 1 ? position++ : position]; }
    bool atLineEnd() const {
        return peek().kind == TokenKind::LineEnd || peek().kind == TokenKind::TextEnd;
    }
    // Stops at TextEnd, which is not a LineEnd, so it cannot run off the vector.
    void skipBlankLines() {
        while (peek().kind == TokenKind::LineEnd) ++position;
    }

    bool fail(const Token& at, const std::string& message) {
        error = {at.line, at.column, message};
        return false;
    }
    // The error points at the token that was found and says what should have stood there.
    bool expected(const std::string& what) {
        return fail(peek(), "expected " + what + ", found " + describe(peek()));
    }
    // TextEnd is accepted and left in place, so any number of checks at the end of the text
    // succeed.
    bool expectLineEnd() {
        if (peek().kind == TokenKind::LineEnd) {
            ++position;
            return true;
        }
        if (peek().kind == TokenKind::TextEnd) return true;
        return expected("the end of the line");
    }
    bool expectKind(TokenKind kind, const char* what) {
        if (peek().kind != kind) return expected(what);
        ++position;
        return true;
    }

    // Reads an integer word within [low, high]; `what` names it in the error.
    bool readInt(long low, long high, const std::string& what, long& value) {
        const Token& token = peek();
        std::optional<long> number;
        if (token.kind == TokenKind::Word) number = parseNumber(token.text);
        // A word that is not a number and a number out of range get the same message, with the
        // range added, for example "expected a volume (0 to 255), found '300'". The token is
        // consumed only on success.
        if (!number || *number < low || *number > high) {
            return expected(what + " (" + std::to_string(low) + " to " + std::to_string(high) +
                            ")");
        }
        value = *number;
        ++position;
        return true;
    }
    // Narrows the value to the field's type after the range check, so the range passed must fit T,
    // for example 0 to 255 for a uint8_t.
    template <typename T> bool readInt(long low, long high, const std::string& what, T& value) {
        long number = 0;
        if (!readInt(low, high, what, number)) return false;
        value = static_cast<T>(number);
        return true;
    }
    bool readEvenBytes(long high, const std::string& what, long& value) {
        // The token is kept before reading, so the error about an odd number points at it even
        // though readInt has already moved past it.
        const Token& token = peek();
        if (!readInt(0, high, what, value)) return false;
        if (value % 2 != 0) return fail(token, "expected an even number of bytes for " + what);
        return true;
    }
    // A keyword from a fixed list; returns its index.
    bool readKeyword(std::initializer_list<const char*> words, const std::string& what,
                     int& index) {
        // index is the word's place in the list, and callers use it as a case number, so each
        // list's order must match the numbers its caller tests.
        if (peek().kind == TokenKind::Word) {
            int i = 0;
            for (const char* word : words) {
                if (peek().text == word) {
                    index = i;
                    ++position;
                    return true;
                }
                ++i;
            }
        }
        return expected(what);
    }

    bool parseTitle();
    bool parseTable();
    bool parseWaveGenerator(int count, std::vector<std::int8_t>& bytes);
    bool parseValues(int count, bool levels, std::vector<std::int8_t>& bytes);
    bool parseSynth();
    bool parseTableReference(std::uint8_t& table);
    bool parseControl(std::uint8_t& control);
    bool parseSample();
    bool parseSampleData(std::vector<std::int8_t>& data);
    bool parseInstrumentNumber(int& index);
    bool parsePatterns();
    bool parseRowColumn(std::uint8_t* row);
    bool parseSequence();
    bool checkSong();

    // position indexes the next token to read and never passes the last one.
    std::vector<Token> tokens;
    std::size_t position = 0;
    SongTextError& error;

    bool haveTitle = false;
    // Starts at zero, so a shorter title is padded with zero bytes up to TITLE_SIZE.
    std::array<std::uint8_t, TITLE_SIZE> title{};
    // Holds all wave tables end to end, TABLE_SIZE bytes each, so a table's number is its offset
    // divided by TABLE_SIZE.
    std::vector<std::int8_t> tables;
    // Maps each table name to the number of the first table it occupies.
    std::map<std::string, int> tableNames;
    // One record per instrument; an instrument that is never defined keeps a record of zeros.
    std::array<std::array<std::uint8_t, RECORD_SIZE>, INSTRUMENTS> records{};
    // Set by parseInstrumentNumber, so each number is defined once, either as a synth or as a
    // sample.
    std::array<bool, INSTRUMENTS> instrumentDefined{};
    // The sample bytes of each instrument, which buildImage appends after the tables in instrument
    // order.
    std::array<std::vector<std::int8_t>, INSTRUMENTS> sampleData;
    // Ordered by pattern number, so checkSong and buildImage walk the patterns in ascending order.
    std::map<int, PatternDefinition> patterns;
    bool haveSequence = false;
    // The sequence keyword's token, used for the error about an empty sequence.
    Token sequenceToken;
    std::vector<std::array<StepEntry, VOICES>> steps;
};

// Statements may come in any order and are chosen by their first word. Each statement method
// consumes its own line ends, so the loop only skips blank lines between statements.
bool SongParser::parse() {
    for (;;) {
        skipBlankLines();
        if (peek().kind == TokenKind::TextEnd) break;
        const Token& start = peek();
        bool ok = false;
        if (start.kind == TokenKind::Word && start.text == "title") {
            ok = parseTitle();
        } else if (start.kind == TokenKind::Word && start.text == "table") {
            ok = parseTable();
        } else if (start.kind == TokenKind::Word && start.text == "synth") {
            ok = parseSynth();
        } else if (start.kind == TokenKind::Word && start.text == "sample") {
            ok = parseSample();
        } else if (start.kind == TokenKind::Word && start.text == "patterns") {
            ok = parsePatterns();
        } else if (start.kind == TokenKind::Word && start.text == "sequence") {
            ok = parseSequence();
        } else {
            return expected("title, table, synth, sample, patterns or sequence");
        }
        if (!ok) return false;
    }
    return checkSong();
}

bool SongParser::parseTitle() {
    // The reference points into tokens, which stays valid because the vector is never changed
    // after construction.
    const Token& keyword = next();
    if (haveTitle) return fail(keyword, "the title is already given");
    // Taken before expectKind consumes it, so the length error points at the string.
    const Token& text = peek();
    if (!expectKind(TokenKind::String, "the title in double quotes")) return false;
    // The size is counted after escapes, so \xNN counts as one byte.
    if (text.text.size() > TITLE_SIZE) {
        return fail(text, "expected a title of at most 26 bytes, found " +
                              std::to_string(text.text.size()));
    }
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
    // span counts whole tables, so the generator must fill span * TABLE_SIZE bytes.
    long span = 1;
    if (peek().kind == TokenKind::Word && peek().text == "span") {
        ++position;
        if (!readInt(1, MAX_TABLES, "the number of tables it spans", span)) return false;
    }
    // Tables are numbered in the order they are defined. For example, with two single tables
    // already defined, this one is number 2.
    const int first = static_cast<int>(tables.size() / TABLE_SIZE);
    // The last table this definition takes, first + span - 1, must stay below MAX_TABLES.
    if (first + span > MAX_TABLES) {
        return fail(name, "expected at most 255 wave tables; this one would be number " +
                              std::to_string(first + span - 1));
    }
    if (!expectKind(TokenKind::Equals, "'='")) return false;
    std::vector<std::int8_t> bytes;
    if (!parseWaveGenerator(static_cast<int>(span * TABLE_SIZE), bytes)) return false;
    // The name is registered only after the generator succeeds.
    tableNames[name.text] = first;
    tables.insert(tables.end(), bytes.begin(), bytes.end());
    return true;
}

// Reads number words until something else comes, across line breaks. A count of -1 accepts any
// number of values. Levels from 0 to 255 are shifted down by 128 into signed bytes, so level 200
// becomes 72 and level 0 becomes -128.
bool SongParser::parseValues(int count, bool levels, std::vector<std::int8_t>& bytes) {
    const Token& start = peek();
    for (;;) {
        // Values may run on over the following lines.
        std::size_t ahead = position;
        while (tokens[ahead].kind == TokenKind::LineEnd) ++ahead;
        // Looks past line ends but moves onto them only when a number follows, so the line end
        // before the next statement is left for expectLineEnd.
        if (!isNumberWord(tokens[ahead])) break;
        position = ahead;
        long value = 0;
        if (levels ? !readInt(0, 255, "a level", value) : !readInt(-128, 127, "a value", value)) {
            return false;
        }
        bytes.push_back(static_cast<std::int8_t>(levels ? value - 128 : value));
    }
    if (count >= 0 && static_cast<int>(bytes.size()) != count) {
        // With too few values the error points at what stopped the list; with too many it points
        // at the list's first value.
        if (static_cast<int>(bytes.size()) < count) {
            skipBlankLines(); // point at what stopped the values, not at a line end
            return expected(std::to_string(count) + " values (" + std::to_string(bytes.size()) +
                            " so far)");
        }
        return fail(start, "expected " + std::to_string(count) + " values, found " +
                               std::to_string(bytes.size()));
    }
    return expectLineEnd();
}

// Fills bytes from the generator keyword that comes first. The keyword's index decides the case: 0
// to 4 are the plain shapes, 5 harmonics, 6 noise, 7 ramp, 8 envelope, 9 values and 10 levels.
bool SongParser::parseWaveGenerator(int count, std::vector<std::int8_t>& bytes) {
    int kind = 0;
    if (!readKeyword({"sine", "triangle", "saw", "square", "pulse", "harmonics", "noise", "ramp",
                      "envelope", "values", "levels"},
                     "a shape (sine, triangle, saw, square, pulse, harmonics, noise, ramp, "
                     "envelope, values or levels)",
                     kind)) {
        return false;
    }
    if (kind == 9 || kind == 10) return parseValues(count, kind == 10, bytes);

    // The plain shapes and harmonics share the period, amplitude and phase options, and the period
    // defaults to count, the whole length.
    if (kind <= 5) {
        std::vector<int> strengths;
        if (kind == 5) {
            // Harmonics first take one or more strengths, before any option.
            while (isNumberWord(peek())) {
                long strength = 0;
                if (!readInt(-1000, 1000, "a harmonic's strength", strength)) return false;
                strengths.push_back(static_cast<int>(strength));
            }
            if (strengths.empty()) return expected("the strengths of the harmonics");
        }
        WaveOptions options;
        options.period = count;
        while (!atLineEnd()) {
            int option = 0;
            if (!readKeyword({"period", "amplitude", "phase", "duty"},
                             kind == 4 ? "period, amplitude, phase or duty"
                                       : "period, amplitude or phase",
                             option)) {
                return false;
            }
            // Duty is in the keyword list for every shape so the error can say that only a pulse
            // has one.
            if (option == 3 && kind != 4)
                return fail(tokens[position - 1], "only a pulse has a duty");
            // Options may repeat, and the last value given wins.
            bool ok = option == 0   ? readInt(1, 65536, "a period in bytes", options.period)
                      : option == 1 ? readInt(-127, 127, "an amplitude", options.amplitude)
                      : option == 2 ? readInt(0, 65535, "a phase in bytes", options.phase)
                                    : readInt(1, 99, "a duty in percent", options.duty);
            if (!ok) return false;
        }
        if (kind == 5) {
            bytes = makeHarmonics(strengths, count, options);
        } else {
            // Indexed by kind, so this order must match the first five keywords.
            const WaveShape shapes[] = {WaveShape::Sine, WaveShape::Triangle, WaveShape::Saw,
                                        WaveShape::Square, WaveShape::Pulse};
            bytes = makeWave(shapes[kind], count, options);
        }
        return expectLineEnd();
    }
    if (kind == 6) {
        // Noise uses seed 1 and amplitude 127 unless the line gives others.
        long seed = 1;
        int amplitude = 127;
        while (!atLineEnd()) {
            int option = 0;
            if (!readKeyword({"seed", "amplitude"}, "seed or amplitude", option)) return false;
            bool ok = option == 0 ? readInt(0, 9999999, "a seed", seed)
                                  : readInt(0, 127, "an amplitude", amplitude);
            if (!ok) return false;
        }
        bytes = makeNoise(static_cast<std::uint32_t>(seed), count, amplitude);
        return expectLineEnd();
    }
    // A ramp is a single envelope segment from one level to another. Its length defaults to count
    // - 1 bytes, and "over" changes it.
    if (kind == 7) {
        int from = 0;
        std::vector<EnvelopeSegment> segments(1);
        segments[0].length = count - 1;
        if (!readInt(0, 255, "the level it starts from", from) ||
            !readInt(0, 255, "the level it goes to", segments[0].level)) {
            return false;
        }
        while (!atLineEnd()) {
            int option = 0;
            if (!readKeyword({"over", "curved"}, "over or curved", option)) return false;
            if (option == 0 && !readInt(1, 65535, "a length in bytes", segments[0].length)) {
                return false;
            }
            if (option == 1) segments[0].curved = true;
        }
        bytes = makeEnvelope(from, segments, count);
        return expectLineEnd();
    }
    // envelope START (to LEVEL in BYTES [curved])...
    int start = 0;
    if (!readInt(0, 255, "the level it starts from", start)) return false;
    std::vector<EnvelopeSegment> segments;
    // Each segment reads "to LEVEL in BYTES" and then an optional "curved". A start level with
    // nothing after it gives no segments.
    while (!atLineEnd()) {
        int word = 0;
        // The index is not used: the one-word list only checks that "to" is there.
        if (!readKeyword({"to"}, "'to' and the next level", word)) return false;
        EnvelopeSegment segment;
        if (!readInt(0, 255, "a level", segment.level)) return false;
        if (!readKeyword({"in"}, "'in' and a length in bytes", word)) return false;
        if (!readInt(1, 65535, "a length in bytes", segment.length)) return false;
        if (peek().kind == TokenKind::Word && peek().text == "curved") {
            ++position;
            segment.curved = true;
        }
        segments.push_back(segment);
    }
    bytes = makeEnvelope(start, segments, count);
    return expectLineEnd();
}

// Turns the 1-based instrument number into a 0-based index. Marking it here gives synth and sample
// one shared numbering, so instrument 3 cannot be both.
bool SongParser::parseInstrumentNumber(int& index) {
    const Token& number = peek();
    long value = 0;
    if (!readInt(1, INSTRUMENTS, "an instrument number", value)) return false;
    index = static_cast<int>(value) - 1;
    if (instrumentDefined[index]) {
        return fail(number, "instrument " + std::to_string(value) + " is already defined");
    }
    instrumentDefined[index] = true;
    return true;
}

// A number is taken as written, from 0 to 255. A name must already have been defined above and
// maps to the first table it occupies.
bool SongParser::parseTableReference(std::uint8_t& table) {
    const Token& token = peek();
    if (isNumberWord(token)) return readInt(0, 255, "a table number", table);
    if (token.kind == TokenKind::Word && isIdentifier(token.text)) {
        auto found = tableNames.find(token.text);
        if (found == tableNames.end()) return fail(token, "no table is named '" + token.text + "'");
        table = static_cast<std::uint8_t>(found->second);
        ++position;
        return true;
    }
    return expected("a table name or number");
}

// The keywords off, once and repeat give 0, 1 and 2; any other control byte can be given as a
// number.
bool SongParser::parseControl(std::uint8_t& control) {
    const Token& token = peek();
    if (token.kind == TokenKind::Word) {
        if (token.text == "off" || token.text == "once" || token.text == "repeat") {
            control = token.text == "off" ? 0 : (token.text == "once" ? 1 : 2);
            ++position;
            return true;
        }
        if (isNumberWord(token)) return readInt(0, 255, "a control value", control);
    }
    return expected("off, once, repeat or a control value");
}

// Reads "synth N", then at most one line each of wave, adsr, lfo, eg, fx, mod and volume, in any
// order, until "end". The wave line is required.
bool SongParser::parseSynth() {
    next();
    int index = 0;
    if (!parseInstrumentNumber(index) || !expectLineEnd()) return false;
    std::uint8_t* record = records[index].data();
    // SYNTH_MARKER in the record's first byte tells buildImage that this instrument adds no sample
    // data.
    record[0] = SYNTH_MARKER;
    // Speeds default to one tick a step and the volume to full; everything else to 0.
    record[SYNTH_ADSR_SPEED] = record[SYNTH_LFO_SPEED] = record[SYNTH_EG_SPEED] = 1;
    record[SYNTH_FX_SPEED] = record[SYNTH_MOD_SPEED] = 1;
    record[SYNTH_VOLUME] = 64;
    // A default wave length, written as one byte of the 16-bit field that a wave line's "length"
    // overwrites.
    record[SYNTH_WAVE_LENGTH + 1] = 16;

    // Gives the record offsets of each modulator line's fields; -1 marks an option that the line
    // does not have.
    struct Group {
        const char* name;
        int control, table, length, speed, delay, depth; // record offsets, -1 where none
    };
    // GROUPS[line - 1] maps keyword indices 1 to 5 to these entries, so this order must follow the
    // keyword list.
    static const Group GROUPS[] = {
        {"adsr", SYNTH_ADSR_CONTROL, SYNTH_ADSR_TABLE, SYNTH_ADSR_LENGTH, SYNTH_ADSR_SPEED, -1, -1},
        {"lfo", SYNTH_LFO_CONTROL, SYNTH_LFO_TABLE, SYNTH_LFO_LENGTH, SYNTH_LFO_SPEED,
         SYNTH_LFO_DELAY, SYNTH_LFO_DEPTH},
        {"eg", SYNTH_EG_CONTROL, SYNTH_EG_TABLE, SYNTH_EG_LENGTH, SYNTH_EG_SPEED, SYNTH_EG_DELAY,
         -1},
        {"fx", SYNTH_FX_CONTROL, -1, -1, SYNTH_FX_SPEED, SYNTH_FX_DELAY, -1},
        {"mod", SYNTH_MOD_CONTROL, SYNTH_MOD_TABLE, SYNTH_MOD_LENGTH, SYNTH_MOD_SPEED,
         SYNTH_MOD_DELAY, -1},
    };
    // Indexed by the keyword's index. Only 0 to 6 are marked, because "end" (index 7) leaves the
    // loop first.
    bool seen[8] = {};
    for (;;) {
        skipBlankLines();
        const Token& keyword = peek();
        int line = 0;
        if (!readKeyword({"wave", "adsr", "lfo", "eg", "fx", "mod", "volume", "end"},
                         "wave, adsr, lfo, eg, fx, mod, volume or end", line)) {
            return false;
        }
        if (line == 7) break;
        if (seen[line]) return fail(keyword, "'" + keyword.text + "' is already given");
        seen[line] = true;
        if (line == 0) {
            if (!parseTableReference(record[SYNTH_WAVE_TABLE])) return false;
            while (!atLineEnd()) {
                int word = 0;
                long bytes = 0;
                if (!readKeyword({"length"}, "length", word) ||
                    !readEvenBytes(2 * MAX_WORDS, "the wave length in bytes", bytes)) {
                    return false;
                }
                // The length is given in bytes but stored in 16-bit words, so "length 64" stores
                // 32.
                write16(record + SYNTH_WAVE_LENGTH, static_cast<unsigned>(bytes / 2));
            }
        } else if (line == 6) {
            if (!readInt(0, 255, "a volume", record[SYNTH_VOLUME])) return false;
        } else {
            const Group& group = GROUPS[line - 1];
            // The fx line takes "off" or a mode number in place of a control keyword.
            if (line == 4) {
                const Token& mode = peek();
                if (mode.kind == TokenKind::Word && mode.text == "off") {
                    record[group.control] = 0;
                    ++position;
                } else if (!readInt(0, 255, "off or an FX mode", record[group.control])) {
                    return false;
                }
            } else if (!parseControl(record[group.control])) {
                return false;
            }
            bool haveTable = false, haveLength = false;
            while (!atLineEnd()) {
                int option = 0;
                // Lists only the options this line accepts, for the error messages.
                std::string options = group.table >= 0 ? "table, length, speed" : "speed";
                if (group.delay >= 0) options += ", delay";
                if (group.depth >= 0) options += ", depth";
                const Token& optionToken = peek();
                if (!readKeyword({"table", "length", "speed", "delay", "depth"}, options, option)) {
                    return false;
                }
                const int offsets[] = {group.table, group.length, group.speed, group.delay,
                                       group.depth};
                // The keyword list is shared by all groups, so an option a group lacks is refused
                // here, for example "delay" on an adsr line.
                if (offsets[option] < 0) {
                    return fail(optionToken, std::string(group.name) + " has no " +
                                                 optionToken.text + "; expected " + options);
                }
                bool ok = true;
                if (option == 0) {
                    ok = parseTableReference(record[group.table]);
                    haveTable = true;
                } else if (option == 1) {
                    long length = 0;
                    // Stored as given, in table bytes, unlike the wave length, which is stored in
                    // words.
                    ok = readInt(0, 65535, "a length in table bytes", length);
                    write16(record + group.length, static_cast<unsigned>(length));
                    haveLength = true;
                } else {
                    // Speed, delay and depth are single bytes, and the keyword itself names the
                    // value in error messages.
                    ok = readInt(0, 255, optionToken.text, record[offsets[option]]);
                }
                if (!ok) return false;
            }
            // A line that reads a table needs both a table and a length once it is switched on;
            // with control 0 it needs neither.
            if (group.table >= 0 && record[group.control] != 0 && (!haveTable || !haveLength)) {
                return expected(std::string(haveTable ? "length" : "table") + ": " + group.name +
                                " is on, so it needs a table and a length");
            }
        }
        if (!expectLineEnd()) return false;
    }
    // tokens[position - 1] is the "end" just read.
    if (!seen[0]) return fail(tokens[position - 1], "expected a wave line before 'end'");
    return expectLineEnd();
}

// Reads what follows "data". "none" leaves data empty, "values" reads signed bytes that may run
// over several lines, and kick, snare and hat pass their options to the recipe generators. It
// consumes its own line end in every case, which is why parseSample skips its own check after it.
bool SongParser::parseSampleData(std::vector<std::int8_t>& data) {
    int kind = 0;
    if (!readKeyword({"none", "values", "kick", "snare", "hat"}, "none, values, kick, snare or hat",
                     kind)) {
        return false;
    }
    if (kind == 0) return expectLineEnd();
    const Token& start = peek();
    if (kind == 1) {
        if (!parseValues(-1, false, data)) return false;
    } else {
        KickRecipe kick;
        SnareRecipe snare;
        HatRecipe hat;
        // length and rate are options shared by all three recipes, so pointers pick the chosen
        // recipe's fields and a single branch below reads them.
        int* length = kind == 2 ? &kick.length : kind == 3 ? &snare.length : &hat.length;
        int* rate = kind == 2 ? &kick.rate : kind == 3 ? &snare.rate : &hat.rate;
        while (!atLineEnd()) {
            int option = 0;
            bool ok = true;
            if (kind == 2) {
                if (!readKeyword({"length", "rate", "from", "to", "drop", "decay", "amplitude"},
                                 "length, rate, from, to, drop, decay or amplitude", option)) {
                    return false;
                }
                int* values[] = {length,       rate,          &kick.startHz,  &kick.endHz,
                                 &kick.dropMs, &kick.decayMs, &kick.amplitude};
                // The amplitude runs from 0 to 127; the frequencies and milliseconds run from 1 to
                // 20000.
                if (option >= 2)
                    ok = readInt(option == 6 ? 0 : 1, option == 6 ? 127 : 20000, "a value",
                                 *values[option]);
            } else if (kind == 3) {
                if (!readKeyword({"length", "rate", "tone", "tonelevel", "tonedecay", "noise",
                                  "noisedecay", "seed"},
                                 "length, rate, tone, tonelevel, tonedecay, noise, noisedecay or "
                                 "seed",
                                 option)) {
                    return false;
                }
                int* values[] = {length,
                                 rate,
                                 &snare.toneHz,
                                 &snare.toneLevel,
                                 &snare.toneDecayMs,
                                 &snare.noiseLevel,
                                 &snare.noiseDecayMs};
                if (option == 7) {
                    long seed = 0;
                    ok = readInt(0, 9999999, "a seed", seed);
                    snare.seed = static_cast<std::uint32_t>(seed);
                } else if (option >= 2) {
                    // tonelevel and noise are percentages from 0 to 100.
                    const bool percent = option == 3 || option == 5;
                    ok =
                        readInt(percent ? 0 : 1, percent ? 100 : 20000, "a value", *values[option]);
                }
            } else {
                if (!readKeyword({"length", "rate", "decay", "amplitude", "seed"},
                                 "length, rate, decay, amplitude or seed", option)) {
                    return false;
                }
                if (option == 4) {
                    long seed = 0;
                    ok = readInt(0, 9999999, "a seed", seed);
                    hat.seed = static_cast<std::uint32_t>(seed);
                } else if (option == 2) {
                    ok = readInt(1, 20000, "a decay in milliseconds", hat.decayMs);
                } else if (option == 3) {
                    ok = readInt(0, 127, "an amplitude", hat.amplitude);
                }
            }
            // The length must be an even number of bytes, at most 2 * MAX_WORDS.
            if (ok && option == 0) {
                long bytes = 0;
                ok = readEvenBytes(2 * MAX_WORDS, "the length in bytes", bytes);
                *length = static_cast<int>(bytes);
            } else if (ok && option == 1) {
                ok = readInt(1000, 65535, "a rate in bytes a second", *rate);
            }
            if (!ok) return false;
        }
        // The recipe's defaults fill whatever the options did not set.
        data = kind == 2 ? makeKick(kick) : kind == 3 ? makeSnare(snare) : makeHat(hat);
        if (!expectLineEnd()) return false;
    }
    // Checked both for values and for generated bytes, because each recipe decides its own size.
    // The error points at the first token after the keyword.
    if (data.size() % 2 != 0 || data.size() > 2 * MAX_WORDS) {
        return fail(start, "expected an even number of sample bytes up to 65534, found " +
                               std::to_string(data.size()));
    }
    return true;
}

bool SongParser::parseSample() {
    next();
    int index = 0;
    if (!parseInstrumentNumber(index)) return false;
    std::uint8_t* record = records[index].data();
    // An optional quoted name is copied to the start of the record, the byte that marks a synth,
    // which is why its first byte is checked.
    if (peek().kind == TokenKind::String) {
        const Token& name = next();
        if (name.text.size() > SAMPLE_NAME_SIZE) {
            return fail(name, "expected a name of at most 24 bytes, found " +
                                  std::to_string(name.text.size()));
        }
        if (!name.text.empty() && static_cast<std::uint8_t>(name.text[0]) == SYNTH_MARKER) {
            return fail(name, "a sample name cannot start with \\xff, which marks a synth");
        }
        std::copy(name.text.begin(), name.text.end(), record);
    }
    if (!expectLineEnd()) return false;
    // The volume is 64 unless a volume line follows.
    write16(record + SAMPLE_VOLUME, 64);
    bool seen[3] = {};
    for (;;) {
        skipBlankLines();
        const Token& keyword = peek();
        int line = 0;
        if (!readKeyword({"data", "repeat", "volume", "end"}, "data, repeat, volume or end",
                         line)) {
            return false;
        }
        if (line == 3) break;
        if (seen[line]) return fail(keyword, "'" + keyword.text + "' is already given");
        seen[line] = true;
        if (line == 0) {
            if (!parseSampleData(sampleData[index])) return false;
            // The length is stored in words, so 1000 bytes give 500.
            write16(record + SAMPLE_LENGTH, static_cast<unsigned>(sampleData[index].size() / 2));
            continue; // the data ends its own line
        }
        if (line == 1) {
            // "repeat off" sets both the start and the length to zero.
            if (peek().kind == TokenKind::Word && peek().text == "off") {
                ++position;
                write16(record + SAMPLE_REPEAT_START, 0);
                write16(record + SAMPLE_REPEAT_LENGTH, 0);
            } else {
                long start = 0, bytes = 0;
                // The start can be any byte offset up to 65535 and is stored as given; the length
                // must be even and is stored in words.
                if (!readInt(0, 65535, "the repeat start in bytes", start) ||
                    !readEvenBytes(2 * MAX_WORDS, "the repeat length in bytes", bytes)) {
                    return false;
                }
                write16(record + SAMPLE_REPEAT_START, static_cast<unsigned>(start));
                write16(record + SAMPLE_REPEAT_LENGTH, static_cast<unsigned>(bytes / 2));
            }
        } else {
            long volume = 0;
            if (!readInt(0, 65535, "a volume", volume)) return false;
            write16(record + SAMPLE_VOLUME, static_cast<unsigned>(volume));
        }
        if (!expectLineEnd()) return false;
    }
    return expectLineEnd();
}

// Reads one pattern's part of a row as note, instrument and effect, and packs them into three
// bytes: the note; the instrument in the high nibble with the effect in the low nibble; then the
// parameter.
bool SongParser::parseRowColumn(std::uint8_t* row) {
    const Token& noteToken = peek();
    if (noteToken.kind != TokenKind::Word) return expected("a note such as C-4, C#4, --- or n13");
    const std::string& n = noteToken.text;
    long note = 0;
    static const char* NAMES[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                  "F#", "G-", "G#", "A-", "A#", "B-"};
    // "---" is note 0, which means no note.
    if (n == "---") {
        note = 0;
    } else if (n.size() >= 2 && n[0] == 'n' &&
               (n[1] == '-' || n[1] == '+' || std::isdigit(static_cast<unsigned char>(n[1])))) {
        // n13 gives 13, and n-5 gives -5, which is stored as the byte 251.
        std::optional<long> value = parseNumber(n.substr(1));
        if (!value || *value < -128 || *value > 127) {
            return expected("a note number n-128 to n127");
        }
        note = *value;
    } else {
        int name = -1;
        // A named note is two characters, a letter and then '-' or '#', followed by a one-digit
        // octave. The letter may be in either case.
        if (n.size() == 3 && n[2] >= '0' && n[2] <= '9') {
            std::string head = n.substr(0, 2);
            head[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(head[0])));
            for (int i = 0; i < 12; ++i) {
                if (head == NAMES[i]) name = i;
            }
        }
        if (name < 0) return expected("a note such as C-4, C#4, --- or n13");
        // For example, C#4 is NOTE_OF_C0 + 4 * 12 + 1.
        note = NOTE_OF_C0 + (n[2] - '0') * 12 + name;
        // A named note that lands on 0 would read back as no note, so it is refused.
        if (note == 0) {
            return fail(noteToken, n + " is note 0, which a pattern stores as 'no note'; it "
                                       "cannot be played");
        }
    }
    ++position;

    const Token& instrumentToken = peek();
    long instrument = 0;
    // ".." leaves the instrument at 0.
    if (instrumentToken.kind == TokenKind::Word && instrumentToken.text == "..") {
        ++position;
    } else if (instrumentToken.kind != TokenKind::Word || instrumentToken.text.size() > 2 ||
               !std::all_of(instrumentToken.text.begin(), instrumentToken.text.end(),
                            [](char c) { return c >= '0' && c <= '9'; }) ||
               !readInt(0, 15, "an instrument", instrument)) {
        // At most two decimal digits with a value from 0 to 15, so the instrument fits the high
        // nibble.
        return expected("an instrument 1 to 15 or '..'");
    }

    const Token& effectToken = peek();
    const std::string& e = effectToken.text;
    int effect = -1, param = -1;
    // Three characters: the effect digit (or '.' for 0), then two parameter hex digits, or ".."
    // for 0. For example, 947 gives effect 9 and parameter 0x47 = 71.
    if (effectToken.kind == TokenKind::Word && e.size() == 3) {
        effect = e[0] == '.' ? 0 : hexDigit(e[0]);
        if (e[1] == '.' && e[2] == '.') {
            param = 0;
        } else if (hexDigit(e[1]) >= 0 && hexDigit(e[2]) >= 0) {
            param = hexDigit(e[1]) * 16 + hexDigit(e[2]);
        }
    }
    if (effect < 0 || param < 0) {
        return expected("an effect and parameter as three hex digits, such as 947, or '...'");
    }
    ++position;
    row[0] = static_cast<std::uint8_t>(note);
    // For example, instrument 3 with effect 9 gives 0x39.
    row[1] = static_cast<std::uint8_t>(instrument << 4 | effect);
    row[2] = static_cast<std::uint8_t>(param);
    return true;
}

// The header line lists pattern numbers. Then ROWS lines follow, each holding one row of every
// listed pattern side by side, separated by '|'.
bool SongParser::parsePatterns() {
    next();
    std::vector<int> numbers;
    while (!atLineEnd()) {
        const Token& token = peek();
        long number = 0;
        if (!readInt(1, MAX_PATTERN, "a pattern number", number)) return false;
        // Refuses both patterns from earlier statements and numbers repeated on this line.
        if (patterns.count(static_cast<int>(number)) ||
            std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
            return fail(token, "pattern " + std::to_string(number) + " is already defined");
        }
        numbers.push_back(static_cast<int>(number));
        // Creates the pattern's zeroed rows now and keeps the number's token for later errors.
        patterns[static_cast<int>(number)].where = token;
    }
    if (numbers.empty()) return expected("the numbers of the patterns");
    if (!expectLineEnd()) return false;
    for (int row = 0; row < ROWS; ++row) {
        skipBlankLines();
        // A row may start with its number. The number is optional, but when present it must equal
        // the row's index.
        if (isNumberWord(peek())) {
            const Token& label = peek();
            long written = 0;
            if (!readInt(0, 99, "a row number", written)) return false;
            if (written != row) return fail(label, "expected row " + std::to_string(row));
        }
        for (std::size_t column = 0; column < numbers.size(); ++column) {
            if (column > 0 && !expectKind(TokenKind::Bar, "'|' and the next pattern's row")) {
                return false;
            }
            // Row r starts ROW_SIZE * r bytes into the pattern's rows.
            if (!parseRowColumn(patterns[numbers[column]].rows.data() + ROW_SIZE * row)) {
                return false;
            }
        }
        if (!expectLineEnd()) return false;
    }
    return true;
}

// Reads step lines until "end". Each line has an optional "N:" label and then one entry per voice,
// separated by '|'; each entry is a pattern number with up to two transposes.
bool SongParser::parseSequence() {
    const Token& keyword = next();
    if (haveSequence) return fail(keyword, "the sequence is already given");
    haveSequence = true;
    sequenceToken = keyword;
    if (!expectLineEnd()) return false;
    for (;;) {
        skipBlankLines();
        if (peek().kind == TokenKind::Word && peek().text == "end") {
            ++position;
            return expectLineEnd();
        }
        if (peek().kind == TokenKind::TextEnd) return expected("'end' after the sequence");
        // Checked before the step is read, so the count never passes MAX_STEPS.
        if (steps.size() == MAX_STEPS) return fail(peek(), "expected at most 65535 steps");
        const int stepNumber = static_cast<int>(steps.size());
        // A label is recognized by the colon after it. tokens[position + 1] always exists here,
        // because the current token is not TextEnd.
        if (tokens[position + 1].kind == TokenKind::Colon) {
            const Token& label = peek();
            long written = 0;
            if (!readInt(0, MAX_STEPS, "a step number", written)) return false;
            if (written != stepNumber) {
                return fail(label, "expected step " + std::to_string(stepNumber));
            }
            // Skips the colon.
            ++position;
        }
        std::array<StepEntry, VOICES> step;
        for (int voice = 0; voice < VOICES; ++voice) {
            if (voice > 0 && !expectKind(TokenKind::Bar, "'|' and the next voice")) return false;
            StepEntry& entry = step[voice];
            entry.where = peek();
            if (!readInt(0, MAX_PATTERN, "a pattern number", entry.pattern)) return false;
            // The transposes are optional but keep their order: a single number after the pattern
            // is always the sound transpose.
            if (isNumberWord(peek()) &&
                !readInt(-128, 255, "a sound transpose", entry.soundTranspose)) {
                return false;
            }
            if (isNumberWord(peek()) &&
                !readInt(-128, 255, "a note transpose", entry.noteTranspose)) {
                return false;
            }
        }
        if (!expectLineEnd()) return false;
        steps.push_back(step);
    }
}

// Runs once after all statements, because patterns and the sequence may come in either order.
bool SongParser::checkSong() {
    if (!haveSequence) return fail(peek(), "expected a sequence");
    if (steps.empty()) return fail(sequenceToken, "expected at least one step in the sequence");
    int largest = 0;
    for (const auto& step : steps) {
        for (const StepEntry& entry : step) {
            // Pattern 0 is allowed without a definition.
            if (entry.pattern != 0 && !patterns.count(entry.pattern)) {
                return fail(entry.where,
                            "pattern " + std::to_string(entry.pattern) + " is not defined");
            }
            largest = std::max(largest, entry.pattern);
        }
    }
    for (const auto& [number, pattern] : patterns) {
        // buildImage stores patterns 1 up to the largest one the sequence plays, so a defined
        // pattern above that would be lost. For example, if the sequence plays patterns up to 4
        // and pattern 6 is defined, this is an error.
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

// Lays out the module. First comes the header with the title, the tag, the table count and the
// step count, then the instrument records. From SEQUENCE_OFFSET follow the steps, then patterns 1
// up to the largest played, the wave tables, and the sample data of each non-synth instrument in
// instrument order.
std::vector<std::uint8_t> SongParser::buildImage() const {
    int largest = 0;
    for (const auto& step : steps) {
        for (const StepEntry& entry : step) largest = std::max(largest, entry.pattern);
    }
    const std::size_t tableCount = tables.size() / TABLE_SIZE;
    // The fixed part up to SEQUENCE_OFFSET starts as zeros, so each undefined instrument becomes a
    // record of zeros.
    std::vector<std::uint8_t> image(SEQUENCE_OFFSET);
    std::copy(title.begin(), title.end(), image.begin());
    std::memcpy(image.data() + TAG_OFFSET, "V.3", 3);
    image[TABLE_COUNT_OFFSET] = static_cast<std::uint8_t>(tableCount);
    write16(image.data() + STEP_COUNT_OFFSET, static_cast<unsigned>(steps.size()));
    for (int i = 0; i < INSTRUMENTS; ++i) {
        std::copy(records[i].begin(), records[i].end(),
                  image.begin() + HEADER_SIZE + RECORD_SIZE * i);
    }
    for (const auto& step : steps) {
        for (const StepEntry& entry : step) {
            std::uint8_t bytes[4];
            // Each step entry is four bytes: the pattern number in 16 bits, the sound transpose,
            // then the note transpose.
            write16(bytes, static_cast<unsigned>(entry.pattern));
            bytes[2] = static_cast<std::uint8_t>(entry.soundTranspose);
            bytes[3] = static_cast<std::uint8_t>(entry.noteTranspose);
            image.insert(image.end(), bytes, bytes + 4);
        }
    }
    const std::size_t patternStart = image.size();
    // Each pattern takes PATTERN_SIZE bytes, with pattern N at (N - 1) * PATTERN_SIZE. A number
    // that is not defined stays zero; for example, a sequence that plays only patterns 1 and 3
    // leaves pattern 2's bytes zero.
    image.resize(patternStart + static_cast<std::size_t>(PATTERN_SIZE) * largest);
    // checkSong has made sure no defined pattern is above largest, so every copy lands inside the
    // resized range.
    for (const auto& [number, pattern] : patterns) {
        std::copy(pattern.rows.begin(), pattern.rows.end(),
                  image.begin() +
                      static_cast<std::ptrdiff_t>(patternStart + PATTERN_SIZE * (number - 1)));
    }
    for (std::int8_t value : tables) image.push_back(static_cast<std::uint8_t>(value));
    for (int i = 0; i < INSTRUMENTS; ++i) {
        // A synth adds no sample data, and an undefined instrument's empty data adds nothing.
        if (records[i][0] == SYNTH_MARKER) continue;
        for (std::int8_t value : sampleData[i]) image.push_back(static_cast<std::uint8_t>(value));
    }
    return image;
}

} // namespace

// Formats the error as FILE:LINE:COLUMN: MESSAGE.
std::string describeSongTextError(std::string_view fileName, const SongTextError& error) {
    return std::string(fileName) + ":" + std::to_string(error.line) + ":" +
           std::to_string(error.column) + ": " + error.message;
}

bool compileSongText(std::string_view text, std::vector<std::uint8_t>& image,
                     SongTextError& error) {
    // Cleared first, so image is empty after any failure; error is set only when false is
    // returned.
    image.clear();
    std::vector<Token> tokens;
    if (!tokenize(text, tokens, error)) return false;
    SongParser parser(std::move(tokens), error);
    if (!parser.parse()) return false;
    image = parser.buildImage();
    return true;
}
