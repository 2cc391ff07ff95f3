// Patterns, side by side in blocks of rows, and the sequence of steps that plays them.
#include "songtext/song_parser.h"

#include <algorithm>
#include <cctype>

namespace songtext {

using namespace music::layout;

// Reads one pattern column of a row as three tokens in order (note, instrument, effect) and packs
// them into the three bytes at row. Each token is consumed only after it checks out, so an error
// points at the token at fault, and row is written only when all three are valid.
bool SongParser::parseRowColumn(std::uint8_t* row) {
    const Token& noteToken = peek();
    if (noteToken.kind != TokenKind::Word) return expected("a note such as C-4, C#4, --- or n13");
    const std::string& n = noteToken.text;
    long note = 0;
    if (n == NO_NOTE) {
        note = 0;
    } else if (n.size() >= 2 && n[0] == 'n' &&
               (n[1] == '-' || n[1] == '+' || std::isdigit(static_cast<unsigned char>(n[1])))) {
        // A note given by number, such as n13 or n-5; a negative value is stored as its byte, so
        // n-1 becomes 255.
        std::optional<long> value = parseNumber(n.substr(1));
        if (!value || *value < -128 || *value > 127) {
            return expected("a note number n-128 to n127");
        }
        note = *value;
    } else {
        int name = -1;
        // A named note has exactly three characters: a two-character name and an octave digit. Its
        // first letter is upper-cased before the lookup, so c-4 matches C-4.
        if (n.size() == 3 && n[2] >= '0' && n[2] <= '9') {
            std::string head = n.substr(0, 2);
            head[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(head[0])));
            for (int i = 0; i < 12; ++i) {
                if (head == NOTE_NAMES[i]) name = i;
            }
        }
        if (name < 0) return expected("a note such as C-4, C#4, --- or n13");
        // Twelve notes to an octave above NOTE_OF_C0: for octave digit 4 and name index 1, note is
        // NOTE_OF_C0 + 48 + 1.
        note = NOTE_OF_C0 + (n[2] - '0') * 12 + name;
        // The byte 0 is what --- stores, so a name landing on 0 could not be told apart from an
        // empty row.
        if (note == 0) {
            return fail(noteToken, n + " is note 0, which a pattern stores as 'no note'; it "
                                       "cannot be played");
        }
    }
    ++position;

    const Token& instrumentToken = peek();
    long instrument = 0;
    // NO_INSTRUMENT stores 0. Any other token must be one or two decimal digits within 0 to 15 so
    // it fits the high four bits of the packed byte; signs and longer forms such as 007 are
    // refused before readInt sees them.
    if (instrumentToken.kind == TokenKind::Word && instrumentToken.text == NO_INSTRUMENT) {
        ++position;
    } else if (instrumentToken.kind != TokenKind::Word || instrumentToken.text.size() > 2 ||
               !std::all_of(instrumentToken.text.begin(), instrumentToken.text.end(),
                            [](char c) { return c >= '0' && c <= '9'; }) ||
               !readInt(0, 15, "an instrument", instrument)) {
        return expected("an instrument 1 to 15 or '..'");
    }

    const Token& effectToken = peek();
    const std::string& e = effectToken.text;
    int effect = -1, param = -1;
    // An effect digit, or '.' for 0, then two parameter hex digits, or '..' for 0. For 947, effect
    // is 9 and param is 4 * 16 + 7 = 71. A mix such as 9.4 leaves param at -1 and is refused.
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
    row[ROW_NOTE] = static_cast<std::uint8_t>(note);
    // Instrument 3 with effect 9 packs to 0x39.
    row[ROW_INSTRUMENT_EFFECT] = static_cast<std::uint8_t>(instrument << 4 | effect);
    row[ROW_PARAMETER] = static_cast<std::uint8_t>(param);
    return true;
}

// Reads a patterns statement: a header line of pattern numbers, then ROWS lines, each with one
// column per listed pattern separated by '|'. A pattern's definition is created as soon as its
// number is read, keeping the number's token for errors in checkSong.
bool SongParser::parsePatterns() {
    next();
    std::vector<int> numbers;
    while (!atLineEnd()) {
        const Token& token = peek();
        long number = 0;
        if (!readInt(1, MAX_PATTERN, "a pattern number", number)) return false;
        // A number may be defined only once, across all patterns statements and within this header
        // line.
        if (patterns.count(static_cast<int>(number)) ||
            std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
            return fail(token, "pattern " + std::to_string(number) + " is already defined");
        }
        numbers.push_back(static_cast<int>(number));
        patterns[static_cast<int>(number)].where = token;
    }
    if (numbers.empty()) return expected("the numbers of the patterns");
    if (!expectLineEnd()) return false;
    for (int row = 0; row < ROWS; ++row) {
        // Blank lines may separate rows, and a row may begin with a label that must equal its
        // index, as 07 for row 7.
        skipBlankLines();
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
            // Column c of row r fills the bytes from ROW_SIZE * r on in the c-th listed pattern,
            // so columns follow header order.
            if (!parseRowColumn(patterns[numbers[column]].rows.data() + ROW_SIZE * row)) {
                return false;
            }
        }
        if (!expectLineEnd()) return false;
    }
    return true;
}

// Reads the one sequence statement up to end: each line is a step with one entry per voice,
// separated by '|'. The keyword token is kept so checkSong can point at it when no step was given.
bool SongParser::parseSequence() {
    const Token& keyword = next();
    if (haveSequence) return fail(keyword, "the sequence is already given");
    haveSequence = true;
    sequenceToken = keyword;
    if (!expectLineEnd()) return false;
    for (;;) {
        skipBlankLines();
        if (atKeyword(Keyword::End)) {
            ++position;
            return expectLineEnd();
        }
        if (peek().kind == TokenKind::TextEnd) return expected("'end' after the sequence");
        // Checked before a step is read, so steps.size() never exceeds MAX_STEPS.
        if (steps.size() == MAX_STEPS) return fail(peek(), "expected at most 65535 steps");
        const int stepNumber = static_cast<int>(steps.size());
        // A label is recognized by the colon after it, as in 05:, and must equal the step's index;
        // without a colon, the first word is the first voice's pattern number.
        if (tokens[position + 1].kind == TokenKind::Colon) {
            const Token& label = peek();
            long written = 0;
            if (!readInt(0, MAX_STEPS, "a step number", written)) return false;
            if (written != stepNumber) {
                return fail(label, "expected step " + std::to_string(stepNumber));
            }
            ++position;
        }
        std::array<StepEntry, VOICES> step;
        for (int voice = 0; voice < VOICES; ++voice) {
            if (voice > 0 && !expectKind(TokenKind::Bar, "'|' and the next voice")) return false;
            StepEntry& entry = step[voice];
            entry.where = peek();
            // Pattern 0 is accepted here, and checkSong does not look it up. Each transpose is
            // optional, read only when the next token is a number word. Its range of -128 to 255
            // allows a signed or an unsigned byte value, since buildImage stores both as the same
            // byte.
            if (!readInt(0, MAX_PATTERN, "a pattern number", entry.pattern)) return false;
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

} // namespace songtext
