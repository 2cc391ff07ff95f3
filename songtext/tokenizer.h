// The song text as tokens: words, quoted texts, the three punctuation marks and line ends, each
// with the line and column where it starts. Comments (from ';' to the end of the line) and
// blanks are dropped.
#pragma once

#include "songtext/song_text.h"
#include "songtext/vocabulary.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace songtext {

enum class TokenKind { Word, String, Bar, Equals, Colon, LineEnd, TextEnd };

struct Token {
    TokenKind kind = TokenKind::TextEnd;
    std::string text; // the word, or a string's bytes after its escapes
    int line = 0;
    int column = 0;
};

// Splits the text into tokens, ending with a line end and the end of the text. Returns false
// with the place of the fault in `error` on an unclosed quote or an unknown escape.
bool tokenize(std::string_view text, std::vector<Token>& tokens, SongTextError& error);

// The token as an error message names what it found.
std::string describe(const Token& token);

bool isKeyword(const Token& token, Keyword keyword);

// A word that starts like a number: digits after an optional sign.
bool isNumberWord(const Token& token);

// Decimal with an optional sign, or hexadecimal after 0x; nothing when the word is not a
// number or its size is beyond what any field holds.
std::optional<long> parseNumber(const std::string& word);

// Letters, digits and '_', not starting with a digit.
bool isIdentifier(const std::string& word);

// The value of a hexadecimal digit, or -1.
int hexDigit(char c);

} // namespace songtext
