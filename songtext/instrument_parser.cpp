// Instruments: synths with their wave and modulation groups, and samples with their data.
#include "music/voice_sink.h"
#include "songtext/song_parser.h"
#include "songtext/sound_shapes.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace songtext {

using namespace music::layout;

namespace {

// Wave, Volume and End are handled in parseSynth itself. Each remaining keyword is looked up in
// SYNTH_GROUPS.
constexpr Keyword SYNTH_LINES[] = {Keyword::Wave, Keyword::Adsr, Keyword::Lfo,    Keyword::Eg,
                                   Keyword::Fx,   Keyword::Mod,  Keyword::Volume, Keyword::End};
// These options may follow a group's control in any order. A repeated option overwrites the
// earlier value.
constexpr Keyword GROUP_OPTIONS[] = {Keyword::Table, Keyword::Length, Keyword::Speed,
                                     Keyword::Delay, Keyword::Depth};
constexpr Keyword SAMPLE_LINES[] = {Keyword::Data, Keyword::Repeat, Keyword::Volume, Keyword::End};
// None leaves the data as it is. Values reads literal bytes. Kick, Snare and Hat synthesise the
// bytes from a recipe.
constexpr Keyword SAMPLE_DATA[] = {Keyword::None, Keyword::Values, Keyword::Kick, Keyword::Snare,
                                   Keyword::Hat};

// What an instrument starts with before its lines: speeds of one tick a step, full volume and,
// for a synth, a wave of 16 words (32 bytes, one cycle of the usual wave table).
constexpr std::uint8_t FULL_VOLUME = music::FULL_VOLUME;
constexpr unsigned DEFAULT_WAVE_WORDS = 16;

// One setting of a drum recipe: its keyword, its range, what the error calls it and where the
// value goes (a seed is the one that is not an int).
struct DrumSetting {
    Keyword keyword;
    // The inclusive range given to readInt. For the length setting, high is the limit given to
    // readEvenBytes.
    long low, high;
    const char* what;
    // Each table entry sets exactly one of value and seed.
    int* value;
    std::uint32_t* seed = nullptr;
};

} // namespace

// Reads a number from 1 to INSTRUMENTS and stores it zero-based. A second definition of the same
// instrument fails at its number token.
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

// A number word is read as a table number from 0 to 255. Otherwise the word must be a name already
// in tableNames, and its table number is stored truncated to a byte.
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

// A matching control word stores its position in CONTROL_WORDS, so the word at index 1 stores 1. A
// number word stores its value from 0 to 255.
bool SongParser::parseControl(std::uint8_t& control) {
    const Token& token = peek();
    if (token.kind == TokenKind::Word) {
        for (std::size_t value = 0; value < std::size(CONTROL_WORDS); ++value) {
            if (atKeyword(CONTROL_WORDS[value])) {
                control = static_cast<std::uint8_t>(value);
                ++position;
                return true;
            }
        }
        if (isNumberWord(token)) return readInt(0, 255, "a control value", control);
    }
    return expected("off, once, repeat or a control value");
}

// Skips blank lines, then reads one of the allowed keywords. Any keyword except end fails if this
// instrument has already given it, because seen persists across the whole block.
bool SongParser::readInstrumentLine(std::span<const Keyword> lines, std::set<Keyword>& seen,
                                    Keyword& line) {
    skipBlankLines();
    const Token& keyword = peek();
    if (!readKeyword(lines, line)) return false;
    if (line != Keyword::End && !seen.insert(line).second) {
        return fail(keyword, "'" + keyword.text + "' is already given");
    }
    return true;
}

// Consumes the synth keyword, its number and the line end. It then writes defaults into the
// record, so later lines override them, and reads lines until end. A wave line is required.
bool SongParser::parseSynth() {
    next();
    int index = 0;
    if (!parseInstrumentNumber(index) || !expectLineEnd()) return false;
    std::uint8_t* record = records[index].data();
    record[MARKER_OFFSET] = SYNTH_MARKER;
    for (const SynthGroup& group : SYNTH_GROUPS) record[group.speed] = 1;
    record[SYNTH_VOLUME] = FULL_VOLUME;
    write16(record + SYNTH_WAVE_LENGTH, DEFAULT_WAVE_WORDS);

    std::set<Keyword> seen;
    for (;;) {
        Keyword line;
        if (!readInstrumentLine(SYNTH_LINES, seen, line)) return false;
        if (line == Keyword::End) break;
        if (line == Keyword::Wave) {
            if (!parseTableReference(record[SYNTH_WAVE_TABLE])) return false;
            // Each "length N" gives an even byte count that is stored in words: length 64 stores
            // 32. A repeat overwrites the earlier value.
            while (!atLineEnd()) {
                long bytes = 0;
                if (!expectKeyword(Keyword::Length, std::string(spelling(Keyword::Length))) ||
                    !readEvenBytes(2 * MAX_WORDS, "the wave length in bytes", bytes)) {
                    return false;
                }
                write16(record + SYNTH_WAVE_LENGTH, static_cast<unsigned>(bytes / 2));
            }
        } else if (line == Keyword::Volume) {
            if (!readInt(0, 255, "a volume", record[SYNTH_VOLUME])) return false;
        } else {
            const SynthGroup& group =
                *std::find_if(std::begin(SYNTH_GROUPS), std::end(SYNTH_GROUPS),
                              [line](const SynthGroup& g) { return g.keyword == line; });
            if (!parseSynthGroup(group, record)) return false;
        }
        if (!expectLineEnd()) return false;
    }
    // position - 1 is the end keyword just read, so the error points at it.
    if (!seen.count(Keyword::Wave)) {
        return fail(tokens[position - 1], "expected a wave line before 'end'");
    }
    // Whatever follows end on its line is rejected.
    return expectLineEnd();
}

// GROUP CONTROL [table T] [length N] [speed N] [delay N] [depth N], each where the group has it.
bool SongParser::parseSynthGroup(const SynthGroup& group, std::uint8_t* record) {
    // Mode-control groups take off, stored as 0, or a raw number. Other groups take a control word
    // or number through parseControl.
    if (group.modeControl) {
        if (atKeyword(Keyword::Off)) {
            record[group.control] = 0;
            ++position;
        } else if (!readInt(0, 255, "off or an FX mode", record[group.control])) {
            return false;
        }
    } else if (!parseControl(record[group.control])) {
        return false;
    }
    bool haveTable = false, haveLength = false;
    // Built from the group's offsets, where a negative offset means the option is absent. Example:
    // a group with a table but no delay or depth lists "table, length, speed". The string serves
    // both as the keyword prompt and in the "has no" error.
    std::string options = group.table >= 0 ? "table, length, speed" : "speed";
    if (group.delay >= 0) options += ", delay";
    if (group.depth >= 0) options += ", depth";
    while (!atLineEnd()) {
        const Token& optionToken = peek();
        Keyword option;
        if (!readKeyword(GROUP_OPTIONS, options, option)) return false;
        // readKeyword accepts all five options, so an option this group lacks is caught here.
        const int offset = group.offsetOf(option);
        if (offset < 0) {
            return fail(optionToken, std::string(spelling(group.keyword)) + " has no " +
                                         optionToken.text + "; expected " + options);
        }
        bool ok = true;
        if (option == Keyword::Table) {
            ok = parseTableReference(record[offset]);
            haveTable = true;
        } else if (option == Keyword::Length) {
            long length = 0;
            // The length is stored as given, in table bytes, not halved like the wave length.
            ok = readInt(0, 65535, "a length in table bytes", length);
            write16(record + offset, static_cast<unsigned>(length));
            haveLength = true;
        } else {
            ok = readInt(0, 255, optionToken.text, record[offset]);
        }
        if (!ok) return false;
    }
    // Only a group that has a table and is switched on (control not 0) needs both table and length
    // on the same line. The error names table when neither was given.
    if (group.table >= 0 && record[group.control] != 0 && (!haveTable || !haveLength)) {
        return expected(std::string(haveTable ? "length" : "table") + ": " +
                        std::string(spelling(group.keyword)) +
                        " is on, so it needs a table and a length");
    }
    return true;
}

// Starts from the recipe types' own defaults. It reads keyword and value pairs in any order until
// the line ends, with later repeats overwriting earlier ones, then replaces data with the
// synthesised bytes.
bool SongParser::parseDrum(Keyword drum, std::vector<std::int8_t>& data) {
    KickRecipe kick;
    SnareRecipe snare;
    HatRecipe hat;
    // Any drum other than Kick or Snare falls to the hat recipe.
    int* length = drum == Keyword::Kick    ? &kick.length
                  : drum == Keyword::Snare ? &snare.length
                                           : &hat.length;
    int* rate = drum == Keyword::Kick    ? &kick.rate
                : drum == Keyword::Snare ? &snare.rate
                                         : &hat.rate;
    const DrumSetting common[] = {
        {Keyword::Length, 0, 2 * MAX_WORDS, "the length in bytes", length},
        {Keyword::Rate, 1000, 65535, "a rate in bytes a second", rate},
    };
    // A vector, so that each drum's own settings can be appended after length and rate.
    std::vector<DrumSetting> settings(std::begin(common), std::end(common));
    if (drum == Keyword::Kick) {
        settings.insert(settings.end(),
                        {
                            {Keyword::From, 1, 20000, "a value", &kick.startHz},
                            {Keyword::To, 1, 20000, "a value", &kick.endHz},
                            {Keyword::Drop, 1, 20000, "a value", &kick.dropMs},
                            {Keyword::Decay, 1, 20000, "a value", &kick.decayMs},
                            {Keyword::Amplitude, 0, 127, "a value", &kick.amplitude},
                        });
    } else if (drum == Keyword::Snare) {
        settings.insert(settings.end(),
                        {
                            {Keyword::Tone, 1, 20000, "a value", &snare.toneHz},
                            {Keyword::ToneLevel, 0, 100, "a value", &snare.toneLevel},
                            {Keyword::ToneDecay, 1, 20000, "a value", &snare.toneDecayMs},
                            {Keyword::Noise, 0, 100, "a value", &snare.noiseLevel},
                            {Keyword::NoiseDecay, 1, 20000, "a value", &snare.noiseDecayMs},
                            {Keyword::Seed, 0, 9999999, "a seed", nullptr, &snare.seed},
                        });
    } else {
        settings.insert(settings.end(),
                        {
                            {Keyword::Decay, 1, 20000, "a decay in milliseconds", &hat.decayMs},
                            {Keyword::Amplitude, 0, 127, "an amplitude", &hat.amplitude},
                            {Keyword::Seed, 0, 9999999, "a seed", nullptr, &hat.seed},
                        });
    }
    std::vector<Keyword> keywords;
    for (const DrumSetting& setting : settings) keywords.push_back(setting.keyword);

    while (!atLineEnd()) {
        Keyword option;
        if (!readKeyword(keywords, option)) return false;
        const DrumSetting& setting =
            *std::find_if(settings.begin(), settings.end(),
                          [option](const DrumSetting& s) { return s.keyword == option; });
        long value = 0;
        // Length must be even and at most high. Every other setting must lie within its low and
        // high range.
        const bool ok = setting.keyword == Keyword::Length
                            ? readEvenBytes(setting.high, setting.what, value)
                            : readInt(setting.low, setting.high, setting.what, value);
        if (!ok) return false;
        // Seed entries carry a null value pointer, so the seed is tested first.
        if (setting.seed)
            *setting.seed = static_cast<std::uint32_t>(value);
        else
            *setting.value = static_cast<int>(value);
    }
    data = drum == Keyword::Kick    ? makeKick(kick)
           : drum == Keyword::Snare ? makeSnare(snare)
                                    : makeHat(hat);
    return expectLineEnd();
}

bool SongParser::parseSampleData(std::vector<std::int8_t>& data) {
    Keyword kind;
    if (!readKeyword(SAMPLE_DATA, kind)) return false;
    // None returns before the size check, leaving the data as it was.
    if (kind == Keyword::None) return expectLineEnd();
    // Kept so that a size error points at the start of the data.
    const Token& start = peek();
    if (kind == Keyword::Values) {
        if (!parseValues(-1, false, data)) return false;
    } else if (!parseDrum(kind, data)) {
        return false;
    }
    // Sample length is stored in words, so an odd count such as 7 bytes is rejected.
    if (data.size() % 2 != 0 || data.size() > 2 * MAX_WORDS) {
        return fail(start, "expected an even number of sample bytes up to 65534, found " +
                               std::to_string(data.size()));
    }
    return true;
}

// After the number comes an optional quoted name, then lines until end. The default volume is
// written before the lines so that a volume line overrides it.
bool SongParser::parseSample() {
    next();
    int index = 0;
    if (!parseInstrumentNumber(index)) return false;
    std::uint8_t* record = records[index].data();
    if (peek().kind == TokenKind::String) {
        const Token& name = next();
        if (name.text.size() > SAMPLE_NAME_SIZE) {
            return fail(name, "expected a name of at most 24 bytes, found " +
                                  std::to_string(name.text.size()));
        }
        // The first name byte must differ from SYNTH_MARKER, which parseSynth writes to mark a
        // synth.
        if (!name.text.empty() && static_cast<std::uint8_t>(name.text[0]) == SYNTH_MARKER) {
            return fail(name, "a sample name cannot start with \\xff, which marks a synth");
        }
        // Copied without a terminator. A shorter name leaves the rest of the name field as it was.
        std::copy(name.text.begin(), name.text.end(), record + SAMPLE_NAME);
    }
    if (!expectLineEnd()) return false;
    write16(record + SAMPLE_VOLUME, FULL_VOLUME);
    std::set<Keyword> seen;
    for (;;) {
        Keyword line;
        if (!readInstrumentLine(SAMPLE_LINES, seen, line)) return false;
        if (line == Keyword::End) break;
        if (line == Keyword::Data) {
            if (!parseSampleData(sampleData[index])) return false;
            // Stored in words: 200 bytes store 100.
            write16(record + SAMPLE_LENGTH, static_cast<unsigned>(sampleData[index].size() / 2));
            continue; // the data ends its own line
        }
        if (line == Keyword::Repeat) {
            // Off zeroes both the start and the length.
            if (atKeyword(Keyword::Off)) {
                ++position;
                write16(record + SAMPLE_REPEAT_START, 0);
                write16(record + SAMPLE_REPEAT_LENGTH, 0);
            } else {
                long start = 0, bytes = 0;
                if (!readInt(0, 65535, "the repeat start in bytes", start) ||
                    !readEvenBytes(2 * MAX_WORDS, "the repeat length in bytes", bytes)) {
                    return false;
                }
                // The start is stored in bytes as given, while the length is halved: "repeat 100
                // 64" stores 100 and 32.
                write16(record + SAMPLE_REPEAT_START, static_cast<unsigned>(start));
                write16(record + SAMPLE_REPEAT_LENGTH, static_cast<unsigned>(bytes / 2));
            }
        } else {
            long volume = 0;
            // A sample's volume is a 16-bit value from 0 to 65535, unlike the synth's single byte.
            if (!readInt(0, 65535, "a volume", volume)) return false;
            write16(record + SAMPLE_VOLUME, static_cast<unsigned>(volume));
        }
        if (!expectLineEnd()) return false;
    }
    return expectLineEnd();
}

} // namespace songtext
