// Wave tables: the generated shapes and values written out.
#include "songtext/song_parser.h"
#include "songtext/sound_shapes.h"

namespace songtext {

namespace {

// listOf(SHAPES) builds the shape error message from this array, so its order is the order the
// message lists them in.
constexpr Keyword SHAPES[] = {Keyword::Sine,   Keyword::Triangle, Keyword::Saw,
                              Keyword::Square, Keyword::Pulse,    Keyword::Harmonics,
                              Keyword::Noise,  Keyword::Ramp,     Keyword::Envelope,
                              Keyword::Values, Keyword::Levels};
// Duty is recognised for every shape so that, on shapes other than pulse, it gets its own error
// rather than a generic one.
constexpr Keyword WAVE_OPTIONS[] = {Keyword::Period, Keyword::Amplitude, Keyword::Phase,
                                    Keyword::Duty};
constexpr Keyword NOISE_OPTIONS[] = {Keyword::Seed, Keyword::Amplitude};
constexpr Keyword RAMP_OPTIONS[] = {Keyword::Over, Keyword::Curved};

} // namespace

// Reads numbers until a token that is not a number, so a list can span lines, and count < 0
// accepts any number of values. With levels, 0..255 is stored as value - 128, so level 128 becomes
// 0.
bool SongParser::parseValues(int count, bool levels, std::vector<std::int8_t>& bytes) {
    const Token& start = peek();
    for (;;) {
        // Values may run on over the following lines.
        std::size_t ahead = position;
        while (tokens[ahead].kind == TokenKind::LineEnd) ++ahead;
        // Line ends are skipped only when a number follows, so otherwise position stays before
        // them for expectLineEnd. The final TextEnd token is not a line end, so it stops this
        // scan.
        if (!isNumberWord(tokens[ahead])) break;
        position = ahead;
        long value = 0;
        if (levels ? !readInt(0, 255, "a level", value) : !readInt(-128, 127, "a value", value)) {
            return false;
        }
        bytes.push_back(static_cast<std::int8_t>(levels ? value - 128 : value));
    }
    // Too few values are reported at the token that stopped them, too many at the first value.
    if (count >= 0 && static_cast<int>(bytes.size()) != count) {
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

bool SongParser::parseWaveGenerator(int count, std::vector<std::int8_t>& bytes) {
    Keyword shape;
    if (!readKeyword(SHAPES, "a shape (" + listOf(SHAPES) + ")", shape)) return false;
    switch (shape) {
    case Keyword::Values:
    case Keyword::Levels:
        return parseValues(count, shape == Keyword::Levels, bytes);
    case Keyword::Noise:
        return parseNoise(count, bytes);
    case Keyword::Ramp:
        return parseRamp(count, bytes);
    case Keyword::Envelope:
        return parseEnvelope(count, bytes);
    default:
        // Every other shape is periodic: the five basic waves and harmonics.
        return parsePeriodicWave(shape, count, bytes);
    }
}

// SHAPE [STRENGTHS...] [period N] [amplitude N] [phase N] [duty N]
bool SongParser::parsePeriodicWave(Keyword shape, int count, std::vector<std::int8_t>& bytes) {
    std::vector<int> strengths;
    if (shape == Keyword::Harmonics) {
        // The strengths are the numbers right after the keyword, before any option, and at least
        // one is required.
        while (isNumberWord(peek())) {
            long strength = 0;
            if (!readInt(-1000, 1000, "a harmonic's strength", strength)) return false;
            strengths.push_back(static_cast<int>(strength));
        }
        if (strengths.empty()) return expected("the strengths of the harmonics");
    }
    WaveOptions options;
    // The period defaults to the table's size, so one cycle fills the table unless period is
    // given.
    options.period = count;
    // Options may come in any order and may repeat; a later one overwrites an earlier one.
    while (!atLineEnd()) {
        Keyword option;
        if (!readKeyword(WAVE_OPTIONS,
                         shape == Keyword::Pulse ? "period, amplitude, phase or duty"
                                                 : "period, amplitude or phase",
                         option)) {
            return false;
        }
        if (option == Keyword::Duty && shape != Keyword::Pulse)
            return fail(tokens[position - 1], "only a pulse has a duty");
        bool ok = false;
        switch (option) {
        case Keyword::Period:
            ok = readInt(1, 65536, "a period in bytes", options.period);
            break;
        case Keyword::Amplitude:
            ok = readInt(-127, 127, "an amplitude", options.amplitude);
            break;
        case Keyword::Phase:
            ok = readInt(0, 65535, "a phase in bytes", options.phase);
            break;
        default:
            // Only Duty reaches this branch, since readKeyword accepted one of the four options.
            ok = readInt(1, 99, "a duty in percent", options.duty);
            break;
        }
        if (!ok) return false;
    }
    if (shape == Keyword::Harmonics) {
        bytes = makeHarmonics(strengths, count, options);
    } else {
        // Harmonics was handled above, so any keyword not matched here is Pulse.
        const WaveShape waveShape = shape == Keyword::Sine       ? WaveShape::Sine
                                    : shape == Keyword::Triangle ? WaveShape::Triangle
                                    : shape == Keyword::Saw      ? WaveShape::Saw
                                    : shape == Keyword::Square   ? WaveShape::Square
                                                                 : WaveShape::Pulse;
        bytes = makeWave(waveShape, count, options);
    }
    return expectLineEnd();
}

// noise [seed N] [amplitude N]
bool SongParser::parseNoise(int count, std::vector<std::int8_t>& bytes) {
    // The seed is held in a long and may reach 9999999 before the conversion below. The defaults
    // are seed 1 and amplitude 127.
    long seed = 1;
    int amplitude = 127;
    while (!atLineEnd()) {
        Keyword option;
        if (!readKeyword(NOISE_OPTIONS, option)) return false;
        bool ok = option == Keyword::Seed ? readInt(0, 9999999, "a seed", seed)
                                          : readInt(0, 127, "an amplitude", amplitude);
        if (!ok) return false;
    }
    bytes = makeNoise(static_cast<std::uint32_t>(seed), count, amplitude);
    return expectLineEnd();
}

// ramp FROM TO [over BYTES] [curved]
bool SongParser::parseRamp(int count, std::vector<std::int8_t>& bytes) {
    int from = 0;
    std::vector<EnvelopeSegment> segments(1);
    // Without over, the ramp takes count - 1 bytes after the start byte, ending on the table's
    // last byte. For example, a 64-byte ramp from 0 to 252 rises by 4 in each of 63 steps.
    segments[0].length = count - 1;
    if (!readInt(0, 255, "the level it starts from", from) ||
        !readInt(0, 255, "the level it goes to", segments[0].level)) {
        return false;
    }
    while (!atLineEnd()) {
        Keyword option;
        if (!readKeyword(RAMP_OPTIONS, option)) return false;
        // An over longer than the table is cut off by makeEnvelope, and a shorter one holds its
        // end level to the end.
        if (option == Keyword::Over &&
            !readInt(1, 65535, "a length in bytes", segments[0].length)) {
            return false;
        }
        // curved takes no value and may come before or after over.
        if (option == Keyword::Curved) segments[0].curved = true;
    }
    bytes = makeEnvelope(from, segments, count);
    return expectLineEnd();
}

// envelope START (to LEVEL in BYTES [curved])...
bool SongParser::parseEnvelope(int count, std::vector<std::int8_t>& bytes) {
    int start = 0;
    if (!readInt(0, 255, "the level it starts from", start)) return false;
    std::vector<EnvelopeSegment> segments;
    // Each segment is 'to LEVEL in BYTES' with an optional curved. With no segments, the start
    // level fills the whole table.
    while (!atLineEnd()) {
        if (!expectKeyword(Keyword::To, "'to' and the next level")) return false;
        EnvelopeSegment segment;
        if (!readInt(0, 255, "a level", segment.level)) return false;
        if (!expectKeyword(Keyword::In, "'in' and a length in bytes")) return false;
        if (!readInt(1, 65535, "a length in bytes", segment.length)) return false;
        // curved is consumed only when present, so the next token may begin another segment.
        if (atKeyword(Keyword::Curved)) {
            ++position;
            segment.curved = true;
        }
        segments.push_back(segment);
    }
    bytes = makeEnvelope(start, segments, count);
    return expectLineEnd();
}

} // namespace songtext
