// The generated wave shapes, envelopes and drum recipes of the song text.
#include "songtext/sound_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace songtext;

// Period 32 puts the sine's peak at sample 8 (2π·8/32 = π/2, so 127·1 = 127), its trough at 24 and
// the next peak at 40, one period on. The later shapes use period 64, so each of their 64-sample
// tables holds one cycle.
TEST(SoundShapes, PeriodicWavesHitTheirDefiningPoints) {
    WaveOptions options;
    options.period = 32;
    const std::vector<std::int8_t> sine = makeWave(WaveShape::Sine, 64, options);
    ASSERT_EQ(sine.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        // Within rounding of the library sine, and repeating every period.
        EXPECT_LE(std::abs(sine[i] - 127.0 * std::sin(2 * M_PI * i / 32)), 0.5001) << i;
    }
    EXPECT_EQ(sine[8], 127);
    EXPECT_EQ(sine[24], -127);
    EXPECT_EQ(sine[40], 127);

    options.period = 64;
    const std::vector<std::int8_t> triangle = makeWave(WaveShape::Triangle, 64, options);
    EXPECT_EQ(triangle[0], 0);
    EXPECT_EQ(triangle[16], 127);
    EXPECT_EQ(triangle[32], 0);
    EXPECT_EQ(triangle[48], -127);

    const std::vector<std::int8_t> saw = makeWave(WaveShape::Saw, 64, options);
    EXPECT_EQ(saw[0], -127);
    EXPECT_EQ(saw[32], 0);
    // Sorted over all 64 samples means the saw climbs through the whole period and never drops
    // back inside the table.
    EXPECT_TRUE(std::is_sorted(saw.begin(), saw.end()));

    // A negative amplitude turns the square over, so the first half holds -100 and the second
    // +100.
    options.amplitude = -100; // upside down
    const std::vector<std::int8_t> square = makeWave(WaveShape::Square, 64, options);
    EXPECT_EQ(std::count(square.begin(), square.begin() + 32, -100), 32);
    EXPECT_EQ(std::count(square.begin() + 32, square.end(), 100), 32);

    options.amplitude = 127;
    options.duty = 25;
    // Duty 25 makes 16 of the 64 samples high. Phase 8 starts 8 samples into the high part, so 8
    // high samples come first, then 48 low, then the next period's first 8 high from sample 56.
    options.phase = 8;
    const std::vector<std::int8_t> pulse = makeWave(WaveShape::Pulse, 64, options);
    EXPECT_EQ(std::count(pulse.begin(), pulse.begin() + 8, 127), 8); // the rest of the high part
    EXPECT_EQ(std::count(pulse.begin() + 8, pulse.begin() + 56, -127), 48);
    EXPECT_EQ(std::count(pulse.begin() + 56, pulse.end(), 127), 8);
}

TEST(SoundShapes, HarmonicsAreScaledToTheirAmplitude) {
    WaveOptions options;
    options.amplitude = 100;
    // A single weight is scaled away: whatever its value, the peak at the quarter (16) is the
    // amplitude 100 and the trough at 48 is -100.
    const std::vector<std::int8_t> pure = makeHarmonics({5}, 64, options);
    EXPECT_EQ(pure[16], 100);
    EXPECT_EQ(pure[48], -100);
    const std::vector<std::int8_t> rich = makeHarmonics({4, 0, 2, 0, 1}, 64, options);
    const auto [low, high] = std::minmax_element(rich.begin(), rich.end());
    // The largest swing in either direction is exactly 100, so the mixed harmonics are scaled
    // until their peak meets the amplitude.
    EXPECT_EQ(std::max<int>(-*low, *high), 100);
    EXPECT_NE(rich, pure);
}

// The same seed must give the same bytes. At amplitude 127, 256 samples must reach beyond ±100,
// and amplitude 20 must bound every sample.
TEST(SoundShapes, NoiseDependsOnlyOnItsSeed) {
    const std::vector<std::int8_t> a = makeNoise(3, 256, 127);
    EXPECT_EQ(a, makeNoise(3, 256, 127));
    EXPECT_NE(a, makeNoise(4, 256, 127));
    const auto [low, high] = std::minmax_element(a.begin(), a.end());
    EXPECT_LT(*low, -100);
    EXPECT_GT(*high, 100);
    const std::vector<std::int8_t> quiet = makeNoise(3, 256, 20);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int v) { return std::abs(v) <= 20; }));
}

TEST(SoundShapes, EnvelopesRunThroughTheirLevelsAndHoldTheLast) {
    const std::vector<std::int8_t> env =
        makeEnvelope(0, {{255, 4, false}, {128, 2, false}, {0, 4, true}}, 16);
    // Bytes are stored less 128, so adding 128 gives the 0 to 255 level. It climbs from 0 to 255
    // at sample 4 and steps down to 128 at 6. The third segment, flagged true, then falls along
    // 72, 32 and 8 rather than in even steps, reaches 0 at 10 and holds it.
    const int levels[] = {0, 64, 128, 191, 255, 192, 128, 72, 32, 8, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(env.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(env[i] + 128, levels[i]) << i;
    // Segments longer than the table are cut at its end.
    EXPECT_EQ(makeEnvelope(0, {{255, 200, false}}, 64).size(), 64u);
}

TEST(SoundShapes, DrumsStartAndEndQuietlyWithTheirEnergyEarly) {
    struct Case {
        const char* name;
        std::vector<std::int8_t> bytes;
    };
    const Case cases[] = {{"kick", makeKick({})}, {"snare", makeSnare({})}, {"hat", makeHat({})}};
    for (const Case& c : cases) {
        const std::vector<std::int8_t>& b = c.bytes;
        // Each drum must be longer than 256 samples and end within 1 of zero.
        ASSERT_GT(b.size(), 256u) << c.name;
        EXPECT_LE(std::abs(b.back()), 1) << c.name;
        auto energy = [&](std::size_t from, std::size_t to) {
            double sum = 0;
            for (std::size_t i = from; i < to; ++i) sum += b[i] * b[i];
            return sum;
        };
        const std::size_t quarter = b.size() / 4;
        // The first quarter must carry more than four times the squared energy of the last
        // quarter, so every drum decays.
        EXPECT_GT(energy(0, quarter), 4 * energy(3 * quarter, b.size())) << c.name;
        const int peak = std::abs(*std::max_element(
            b.begin(), b.end(), [](int x, int y) { return std::abs(x) < std::abs(y); }));
        EXPECT_GT(peak, 60) << c.name;
    }
    EXPECT_EQ(std::abs(makeKick({})[0]), 0); // a sine starts at zero
    SnareRecipe other;
    other.seed = 2;
    // Changing only the seed changes the snare, so its noise follows the recipe's seed.
    EXPECT_NE(makeSnare({}), makeSnare(other));
}

} // namespace
