// The generated shapes of the song text: waves and envelopes for the wave tables, and the drum
// recipes for sample data. Every generator is built from plain double arithmetic (no library
// sine or exponential), so a song compiles to the same bytes on every machine.
#pragma once

#include <cstdint>
#include <vector>

namespace songtext {

// A periodic wave of signed values: `count` bytes, one cycle every `period` bytes, peaking at
// `amplitude` (negative amplitudes turn the shape upside down), starting `phase` bytes into
// its cycle.
enum class WaveShape { Sine, Triangle, Saw, Square, Pulse };

struct WaveOptions {
    int period = 64;
    int amplitude = 127;
    int phase = 0;
    int duty = 50; // percent of the cycle spent high, for Pulse
};

std::vector<std::int8_t> makeWave(WaveShape shape, int count, const WaveOptions& options);

// A sum of sine harmonics with the given relative strengths, scaled so that its largest value
// reaches `amplitude`.
std::vector<std::int8_t> makeHarmonics(const std::vector<int>& strengths, int count,
                                       const WaveOptions& options);

// White noise from a 32-bit generator seeded with `seed`.
std::vector<std::int8_t> makeNoise(std::uint32_t seed, int count, int amplitude);

// Envelopes are written as levels 0 to 255, the way the envelope readers see a table byte;
// the table stores level - 128.
struct EnvelopeSegment {
    int level = 0;       // the level reached at the end of the segment
    int length = 0;      // bytes
    bool curved = false; // quadratic: moves fast first, then settles
};

std::vector<std::int8_t> makeEnvelope(int startLevel, const std::vector<EnvelopeSegment>& segments,
                                      int count);

// The drum recipes, generated at `rate` bytes a second (the rate at which the sample plays at
// the note it is written for).
struct KickRecipe {
    int length = 4096;
    int rate = 8192;
    int startHz = 160; // the pitch the thump begins at
    int endHz = 45;    // the pitch it falls to
    int dropMs = 25;   // time constant of the pitch fall
    int decayMs = 160; // time constant of the loudness
    int amplitude = 127;
};

struct SnareRecipe {
    int length = 4096;
    int rate = 8192;
    int toneHz = 190;
    int toneLevel = 60; // percent of full scale
    int toneDecayMs = 50;
    int noiseLevel = 75; // percent of full scale
    int noiseDecayMs = 90;
    std::uint32_t seed = 1;
};

struct HatRecipe {
    int length = 1024;
    int rate = 8192;
    int decayMs = 25;
    int amplitude = 110;
    std::uint32_t seed = 1;
};

std::vector<std::int8_t> makeKick(const KickRecipe& recipe);
std::vector<std::int8_t> makeSnare(const SnareRecipe& recipe);
std::vector<std::int8_t> makeHat(const HatRecipe& recipe);

} // namespace songtext
