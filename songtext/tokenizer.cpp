/*
 * Turns song text into tokens in one left-to-right pass. It tracks the line number and the offset
 * where the line starts, so each token and error gets a 1-based column. Words run up to a
 * separator, and quoted strings are decoded into their bytes here, so the parser sees only the
 * result. The helpers below classify and convert word tokens; isNumberWord looks only at the first
 * characters and leaves parseNumber to reject words such as 12ab.
 */
#include "songtext/tokenizer.h"

#include <algorithm>
#include <cctype>

namespace songtext {

namespace {

bool isSeparator(char c) {
    // Words stop at blanks, the three punctuation marks, ';' and '"', so a;b is the word a
    // followed by a comment.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '|' || c == '=' || c == ':' ||
           c == ';' || c == '"';
}

} // namespace

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool tokenize(std::string_view text, std::vector<Token>& tokens, SongTextError& error) {
    int line = 1;
    std::size_t lineStart = 0;
    std::size_t i = 0;
    auto fail = [&](std::size_t at, std::string message) {
        // Columns count bytes from the start of the current line, starting at 1.
        error = {line, static_cast<int>(at - lineStart) + 1, std::move(message)};
        return false;
    };
    while (i < text.size()) {
        const char c = text[i];
        const int column = static_cast<int>(i - lineStart) + 1;
        if (c == '\n') {
            // A line end token belongs to the line it ends; line and lineStart advance only after
            // it.
            tokens.push_back({TokenKind::LineEnd, "", line, column});
            ++i;
            ++line;
            lineStart = i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == ';') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '|' || c == '=' || c == ':') {
            const TokenKind kind =
                c == '|' ? TokenKind::Bar : (c == '=' ? TokenKind::Equals : TokenKind::Colon);
            tokens.push_back({kind, std::string(1, c), line, column});
            ++i;
        } else if (c == '"') {
            std::string bytes;
            const std::size_t start = i++;
            for (;;) {
                // A string cannot span lines, and this error points at the opening quote.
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
                const char e = i + 1 < text.size() ? text[i + 1] : '\0';
                if (e == '"' || e == '\\') {
                    bytes += e;
                    i += 2;
                } else if (e == 'x' && i + 3 < text.size() && hexDigit(text[i + 2]) >= 0 &&
                           hexDigit(text[i + 3]) >= 0) {
                    bytes += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
                    i += 4;
                } else {
                    return fail(i, "expected an escape \\\", \\\\ or \\xNN (two hex digits)");
                }
            }
            ++i;
            tokens.push_back({TokenKind::String, bytes, line, column});
        } else {
            const std::size_t start = i;
            while (i < text.size() && !isSeparator(text[i])) ++i;
            tokens.push_back(
                {TokenKind::Word, std::string(text.substr(start, i - start)), line, column});
        }
    }
    // A final line end is always added, even after a trailing newline, so the last statement is
    // closed. TextEnd then stops any lookahead that skips line ends.
    tokens.push_back({TokenKind::LineEnd, "", line, static_cast<int>(i - lineStart) + 1});
    tokens.push_back({TokenKind::TextEnd, "", line, static_cast<int>(i - lineStart) + 1});
    return true;
}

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

bool isKeyword(const Token& token, Keyword keyword) {
    return token.kind == TokenKind::Word && token.text == spelling(keyword);
}

bool isNumberWord(const Token& token) {
    if (token.kind != TokenKind::Word || token.text.empty()) return false;
    // A leading sign counts only if a digit follows: -5 and +0x1 qualify, but - and -x do not.
    std::size_t i = token.text[0] == '-' || token.text[0] == '+' ? 1 : 0;
    return i < token.text.size() && token.text[i] >= '0' && token.text[i] <= '9';
}

// Decimal with an optional sign, or hexadecimal after 0x.
std::optional<long> parseNumber(const std::string& word) {
    std::size_t i = 0;
    bool negative = false;
    // The sign comes before any 0x prefix, so -0x10 is -16.
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    int base = 10;
    if (i + 1 < word.size() && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A bare sign or a bare 0x has no digits and is not a number.
    if (i >= word.size()) return std::nullopt;
    long value = 0;
    for (; i < word.size(); ++i) {
        const int digit = hexDigit(word[i]);
        // hexDigit accepts a to f in any base, so in decimal those letters are rejected here by
        // digit >= base.
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
        // Stopping above 10000000 keeps the value far from overflowing a long and rejects larger
        // words.
        if (value > 10000000) return std::nullopt;
    }
    return negative ? -value : value;
}

bool isIdentifier(const std::string& word) {
    // The cast to unsigned char keeps isalpha and isalnum defined for bytes above 127.
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) {
        return false;
    }
    return std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

} // namespace songtext
