/*
 * Builds signed 8-bit tables for wave shapes, harmonic sums, noise, envelopes and three drums.
 * Each public generator computes doubles per byte from the private helpers (a series sine, a
 * series exponential and an xorshift noise source) and rounds them through toByte, which clamps
 * them to -128..127. The three drums share one path: full-precision values are built, their last
 * 64 bytes are faded by fadeOut, and then toBytes converts them. Noise state lives in a local
 * passed by reference, so a given seed always yields the same sequence.
 */
#include "songtext/sound_shapes.h"

#include <algorithm>
#include <cmath>

namespace songtext {

namespace {

constexpr double PI = 3.14159265358979323846;

// sin(2 pi turns), from a Taylor series on the first quarter turn. Only additions,
// multiplications and divisions, so every machine computes the same bits.
double sineOfTurns(double turns) {
    // Reduces the input to one cycle in [0, 1). The second half is the first half negated, and a
    // point past the quarter mirrors back, so the series only sees 0 to pi/2. For example, 0.75
    // turns becomes 0.25 with sign -1, giving -1.
    double t = turns - std::floor(turns);
    double sign = 1.0;
    if (t >= 0.5) {
        t -= 0.5;
        sign = -1.0;
    }
    if (t > 0.25) t = 0.5 - t;
    const double x = 2.0 * PI * t;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    // Nine further terms, x^3 through x^19. At x = pi/2 the first omitted term is around 1e-16,
    // far below what a byte can show.
    for (int n = 1; n <= 9; ++n) {
        term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sign * sum;
}

// e to the power x for x <= 0: a short series for x / 65536, squared sixteen times.
double decayFactor(double x) {
    // Zero and positive arguments give 1, and anything below -700 is taken as 0.
    if (x >= 0.0) return 1.0;
    if (x < -700.0) return 0.0;
    // x / 65536 lies in (-0.0107, 0], where four series terms suffice. Squaring sixteen times
    // raises the result to the 65536th power, which undoes the division. For x = -1 this gives
    // about 0.3679.
    const double small = x / 65536.0;
    double result = 1.0 + small * (1.0 + small / 2.0 * (1.0 + small / 3.0 * (1.0 + small / 4.0)));
    for (int i = 0; i < 16; ++i) result *= result;
    return result;
}

std::int8_t toByte(double value) {
    // Rounds halves upward (2.5 becomes 3, -2.5 becomes -2) and clamps before the cast, so an
    // out-of-range sum such as a loud snare saturates instead of wrapping.
    const double rounded = std::floor(value + 0.5);
    return static_cast<std::int8_t>(std::clamp(rounded, -128.0, 127.0));
}

std::uint32_t nextNoise(std::uint32_t& state) {
    // Xorshift step with shifts 13, 17 and 5. A state of 0 stays 0 forever, which is why
    // noiseState never returns 0.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A noise value in -1 to just under 1.
double noiseValue(std::uint32_t& state) {
    // Reading the state as signed and dividing by 2^31 gives -1 at the lowest value and 1 - 2^-31
    // at the highest.
    return static_cast<double>(static_cast<std::int32_t>(nextNoise(state))) / 2147483648.0;
}

std::uint32_t noiseState(std::uint32_t seed) {
    // The generator must not start at 0; spread small seeds over all bits.
    std::uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    return state == 0 ? 1 : state;
}

double secondsToBytes(int milliseconds, int rate) {
    // Converts a time constant in milliseconds to bytes; for example, 25 ms at 8192 bytes a second
    // is 204.8 bytes. The floor of 1 keeps the callers' divisions by this value away from zero.
    return std::max(1.0, milliseconds / 1000.0 * rate);
}

// Fades the last bytes of a drum to silence so that its end does not click.
void fadeOut(std::vector<double>& values) {
    const std::size_t fade = std::min<std::size_t>(64, values.size());
    for (std::size_t i = 0; i < fade; ++i) {
        // i counts back from the last byte, so the last byte is scaled by 0, the one before it by
        // 1/64, and the 64th from the end by 63/64. A sound shorter than 64 bytes fades over its
        // whole length.
        values[values.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    }
}

std::vector<std::int8_t> toBytes(const std::vector<double>& values) {
    std::vector<std::int8_t> bytes(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) bytes[i] = toByte(values[i]);
    return bytes;
}

// The shape's value at a point of its cycle, in -1 to 1.
double shapeAt(WaveShape shape, double turns, int duty) {
    const double t = turns - std::floor(turns);
    switch (shape) {
    case WaveShape::Sine:
        return sineOfTurns(t);
    case WaveShape::Triangle:
        if (t < 0.25) return 4.0 * t;
        if (t < 0.75) return 2.0 - 4.0 * t;
        return 4.0 * t - 4.0;
    case WaveShape::Saw:
        return 2.0 * t - 1.0;
    case WaveShape::Square:
        return t < 0.5 ? 1.0 : -1.0;
    case WaveShape::Pulse:
        // High while the cycle position in percent is below duty; for example, duty 25 is high for
        // the first quarter.
        return t * 100.0 < duty ? 1.0 : -1.0;
    }
    return 0.0;
}

} // namespace

std::vector<std::int8_t> makeWave(WaveShape shape, int count, const WaveOptions& options) {
    std::vector<std::int8_t> bytes(static_cast<std::size_t>(std::max(count, 0)));
    // A period below 1 is raised to 1, avoiding division and modulo by zero.
    const int period = std::max(options.period, 1);
    for (int i = 0; i < count; ++i) {
        // The position comes from the integer byte index, so the cycle repeats exactly. With
        // period 64 and phase 16, byte 0 starts a quarter cycle in.
        const double turns = static_cast<double>((i + options.phase) % period) / period;
        bytes[i] = toByte(options.amplitude * shapeAt(shape, turns, options.duty));
    }
    return bytes;
}

std::vector<std::int8_t> makeHarmonics(const std::vector<int>& strengths, int count,
                                       const WaveOptions& options) {
    const int period = std::max(options.period, 1);
    std::vector<double> sums(static_cast<std::size_t>(std::max(count, 0)));
    double largest = 0.0;
    for (int i = 0; i < count; ++i) {
        const double turns = static_cast<double>((i + options.phase) % period) / period;
        double sum = 0.0;
        for (std::size_t h = 0; h < strengths.size(); ++h) {
            // Strength h weights harmonic h + 1, whose sine runs h + 1 times faster than the
            // fundamental.
            sum += strengths[h] * sineOfTurns(turns * static_cast<double>(h + 1));
        }
        sums[i] = sum;
        largest = std::max(largest, std::fabs(sum));
    }
    // Dividing by the largest magnitude makes the highest peak exactly amplitude. When every sum
    // is 0, as with all strengths zero, the table stays silent instead of dividing by zero.
    if (largest > 0.0) {
        for (double& value : sums) value = value / largest * options.amplitude;
    }
    return toBytes(sums);
}

std::vector<std::int8_t> makeNoise(std::uint32_t seed, int count, int amplitude) {
    std::uint32_t state = noiseState(seed);
    std::vector<double> values(static_cast<std::size_t>(std::max(count, 0)));
    // The extra 0.49 lets rounding reach plus or minus amplitude. At amplitude 127, a value just
    // under 127.49 rounds to 127 and -127.49 rounds to -127.
    for (double& value : values) value = noiseValue(state) * (amplitude + 0.49);
    return toBytes(values);
}

std::vector<std::int8_t> makeEnvelope(int startLevel, const std::vector<EnvelopeSegment>& segments,
                                      int count) {
    std::vector<std::int8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // Levels stay in 0..255 and are stored as level - 128. Bytes past count are dropped, so
    // segments longer than the table are cut off.
    auto put = [&](double level) {
        if (static_cast<int>(bytes.size()) < count) bytes.push_back(toByte(level - 128.0));
    };
    double level = startLevel;
    // The start level fills byte 0. Each segment then adds exactly length bytes, the last of them
    // at the segment's level.
    put(level);
    for (const EnvelopeSegment& segment : segments) {
        const double from = level;
        for (int i = 1; i <= segment.length; ++i) {
            // progress runs from 1/length to 1. With curved it becomes 1 - (1 - p)^2, so halfway
            // along it has covered three quarters of the distance.
            const double progress = static_cast<double>(i) / segment.length;
            const double shaped =
                segment.curved ? 1.0 - (1.0 - progress) * (1.0 - progress) : progress;
            put(from + (segment.level - from) * shaped);
        }
        // A segment of length 0 adds no bytes but still sets the level the next segment starts
        // from.
        level = segment.level;
    }
    while (static_cast<int>(bytes.size()) < count) put(level);
    return bytes;
}

std::vector<std::int8_t> makeKick(const KickRecipe& recipe) {
    std::vector<double> values(static_cast<std::size_t>(std::max(recipe.length, 0)));
    const double drop = secondsToBytes(recipe.dropMs, recipe.rate);
    const double decay = secondsToBytes(recipe.decayMs, recipe.rate);
    double turns = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double t = static_cast<double>(i);
        // The sine uses the phase accumulated before this byte, so the kick starts at 0; loudness
        // falls as e^(-t / decay).
        values[i] = recipe.amplitude * decayFactor(-t / decay) * sineOfTurns(turns);
        // The pitch glides from startHz toward endHz with time constant drop. Adding hz / rate to
        // the phase each byte keeps the wave continuous while the pitch changes.
        const double hz = recipe.endHz + (recipe.startHz - recipe.endHz) * decayFactor(-t / drop);
        turns += hz / recipe.rate;
    }
    fadeOut(values);
    return toBytes(values);
}

std::vector<std::int8_t> makeSnare(const SnareRecipe& recipe) {
    std::vector<double> values(static_cast<std::size_t>(std::max(recipe.length, 0)));
    const double toneDecay = secondsToBytes(recipe.toneDecayMs, recipe.rate);
    const double noiseDecay = secondsToBytes(recipe.noiseDecayMs, recipe.rate);
    std::uint32_t state = noiseState(recipe.seed);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double t = static_cast<double>(i);
        // Unlike the kick's, this tone has a fixed pitch, so its phase is computed straight from
        // the byte index.
        const double tone = recipe.toneLevel / 100.0 * decayFactor(-t / toneDecay) *
                            sineOfTurns(t * recipe.toneHz / recipe.rate);
        const double noise =
            recipe.noiseLevel / 100.0 * decayFactor(-t / noiseDecay) * noiseValue(state);
        // Tone and noise levels are percentages whose sum can exceed full scale (60 + 75 by
        // default); toByte clamps the peaks.
        values[i] = 127.0 * (tone + noise);
    }
    fadeOut(values);
    return toBytes(values);
}

std::vector<std::int8_t> makeHat(const HatRecipe& recipe) {
    std::vector<double> values(static_cast<std::size_t>(std::max(recipe.length, 0)));
    const double decay = secondsToBytes(recipe.decayMs, recipe.rate);
    std::uint32_t state = noiseState(recipe.seed);
    double previous = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The difference of successive noise values keeps the hiss and drops the rumble.
        const double noise = noiseValue(state);
        // Halving keeps the difference of two values in [-1, 1) within -1 to 1. Because previous
        // starts at 0, the first byte is half the first noise value.
        const double bright = (noise - previous) / 2.0;
        previous = noise;
        values[i] = recipe.amplitude * decayFactor(-static_cast<double>(i) / decay) * bright;
    }
    fadeOut(values);
    return toBytes(values);
}

} // namespace songtext
