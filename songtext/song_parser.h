// The parser of the song text: reads the statements from the tokens and fills the sections of
// the module image as it goes. Its parts live in one file per section: statements, the song's
// check and the image (song_parser.cpp), wave tables (table_parser.cpp), instruments
// (instrument_parser.cpp), patterns and the sequence (pattern_parser.cpp).
#pragma once

#include "music/module_layout.h"
#include "songtext/tokenizer.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace songtext {

struct PatternDefinition {
    std::array<std::uint8_t, music::layout::PATTERN_SIZE> rows{};
    Token where;
};

struct StepEntry {
    int pattern = 0;
    int soundTranspose = 0;
    int noteTranspose = 0;
    Token where;
};

class SongParser {
  public:
    SongParser(std::vector<Token> tokens, SongTextError& error)
        : tokens(std::move(tokens)), error(error) {}

    // Reads the whole text; false with the first fault in the error.
    bool parse();
    std::vector<std::uint8_t> buildImage() const;

  private:
    struct StatementParser;
    static const StatementParser STATEMENT_PARSERS[6];

    const Token& peek() const { return tokens[position]; }
    const Token& next() { return tokens[position < tokens.size() - 1 ? position++ : position]; }
    bool atLineEnd() const {
        return peek().kind == TokenKind::LineEnd || peek().kind == TokenKind::TextEnd;
    }
    bool atKeyword(Keyword keyword) const { return isKeyword(peek(), keyword); }
    void skipBlankLines() {
        while (peek().kind == TokenKind::LineEnd) ++position;
    }

    bool fail(const Token& at, const std::string& message);
    bool expected(const std::string& what);
    bool expectLineEnd();
    bool expectKind(TokenKind kind, const char* what);

    // Reads an integer word within [low, high]; `what` names it in the error.
    bool readInt(long low, long high, const std::string& what, long& value);
    template <typename T> bool readInt(long low, long high, const std::string& what, T& value) {
        long number = 0;
        if (!readInt(low, high, what, number)) return false;
        value = static_cast<T>(number);
        return true;
    }
    bool readEvenBytes(long high, const std::string& what, long& value);
    // One of the keywords; `what` names them in the error, their list when it is left out.
    bool readKeyword(std::span<const Keyword> keywords, const std::string& what, Keyword& found);
    bool readKeyword(std::span<const Keyword> keywords, Keyword& found);
    bool expectKeyword(Keyword keyword, const std::string& what);
    // The next token is one of the keywords; nothing is read.
    bool peekKeyword(std::span<const Keyword> keywords, Keyword& found) const;

    bool parseTitle();
    bool parseTable();
    bool parseWaveGenerator(int count, std::vector<std::int8_t>& bytes);
    bool parsePeriodicWave(Keyword shape, int count, std::vector<std::int8_t>& bytes);
    bool parseNoise(int count, std::vector<std::int8_t>& bytes);
    bool parseRamp(int count, std::vector<std::int8_t>& bytes);
    bool parseEnvelope(int count, std::vector<std::int8_t>& bytes);
    bool parseValues(int count, bool levels, std::vector<std::int8_t>& bytes);
    // The next line of an instrument, one of `lines`; each but End at most once.
    bool readInstrumentLine(std::span<const Keyword> lines, std::set<Keyword>& seen, Keyword& line);
    bool parseSynth();
    bool parseSynthGroup(const SynthGroup& group, std::uint8_t* record);
    bool parseTableReference(std::uint8_t& table);
    bool parseControl(std::uint8_t& control);
    bool parseSample();
    bool parseSampleData(std::vector<std::int8_t>& data);
    bool parseDrum(Keyword drum, std::vector<std::int8_t>& data);
    bool parseInstrumentNumber(int& index);
    bool parsePatterns();
    bool parseRowColumn(std::uint8_t* row);
    bool parseSequence();
    bool checkSong();

    std::vector<Token> tokens;
    std::size_t position = 0;
    SongTextError& error;

    bool haveTitle = false;
    std::array<std::uint8_t, music::layout::TITLE_SIZE> title{};
    std::vector<std::int8_t> tables;
    std::map<std::string, int> tableNames;
    std::array<std::array<std::uint8_t, music::layout::RECORD_SIZE>, music::layout::INSTRUMENTS>
        records{};
    std::array<bool, music::layout::INSTRUMENTS> instrumentDefined{};
    std::array<std::vector<std::int8_t>, music::layout::INSTRUMENTS> sampleData;
    std::map<int, PatternDefinition> patterns;
    bool haveSequence = false;
    Token sequenceToken;
    std::vector<std::array<StepEntry, music::layout::VOICES>> steps;
};

} // namespace songtext
