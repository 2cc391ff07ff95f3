// The player's music level on the mixer's output: the game's song mixed with a level beside the
// same song mixed without one, tick for tick.
#include "assets/song/song_data.h"
#include "audio/output_level.h"
#include "audio/song_renderer.h"
#include "music/module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace audio;

namespace {

// The game's song, rendered block by block; a Module converts its image in place, so each
// rendering has its own copy.
struct SongMix {
    explicit SongMix(const OutputLevel* level) {
        EXPECT_EQ(module.load(), 0);
        EXPECT_EQ(song.start(), 0);
        song.getMixer().setOutputLevel(level);
    }
    std::vector<std::uint8_t> nextBlock() {
        song.tick();
        const AudioMixer& mixer = song.getMixer();
        return {mixer.getMixBuffer(), mixer.getMixBuffer() + mixer.getBlockBytes()};
    }

    std::vector<std::uint8_t> image{SONG_IMAGE, SONG_IMAGE + SONG_IMAGE_SIZE};
    music::Module module{image.data()};
    SongRenderer song{module, 1};
};

bool silent(const std::vector<std::uint8_t>& block) {
    for (std::uint8_t byte : block)
        if (byte != 128) return false;
    return true;
}

double energy(const std::vector<std::uint8_t>& block) {
    double sum = 0.0;
    for (std::uint8_t byte : block) sum += (byte - 128.0) * (byte - 128.0);
    return sum;
}

// The song's first seconds begin with silence while the replay counts in: tests look further on.
constexpr int LEAD_IN_TICKS = 100;

TEST(OutputLevel, AtTheStartingLevelTheMixIsTheSameByteForByteAfterAnyStepsBackAndForth) {
    OutputLevel level;
    SongMix leveled(&level);
    SongMix plain(nullptr);
    int loudBlocks = 0;
    for (int tick = 0; tick < 1500; ++tick) {
        // Down two steps and up again, and a step past the loudest that does nothing.
        if (tick == 500) {
            level.softer();
            level.softer();
        }
        if (tick == 502)
            for (int press = 0; press < 3; ++press) level.louder();
        const std::vector<std::uint8_t> expected = plain.nextBlock();
        const std::vector<std::uint8_t> got = leveled.nextBlock();
        if (tick == 500 || tick == 501) continue;
        ASSERT_EQ(got, expected) << "tick " << tick;
        loudBlocks += silent(expected) ? 0 : 1;
    }
    EXPECT_GT(loudBlocks, 1000);
}

TEST(OutputLevel, MutedTheOutputIsSilenceAndTurnedOnAgainTheSongGoesOnWhereTheMixerIs) {
    OutputLevel level;
    SongMix leveled(&level);
    SongMix plain(nullptr);
    for (int tick = 0; tick < 900; ++tick) {
        if (tick == 300 || tick == 600) level.toggleMuted();
        const std::vector<std::uint8_t> expected = plain.nextBlock();
        const std::vector<std::uint8_t> got = leveled.nextBlock();
        if (tick >= 300 && tick < 600) {
            ASSERT_TRUE(silent(got)) << "tick " << tick;
            ASSERT_FALSE(silent(expected)) << "tick " << tick << ": the song itself is silent";
        } else {
            ASSERT_EQ(got, expected) << "tick " << tick;
        }
    }
    // A quieter step does not undo the silence.
    level.toggleMuted();
    level.softer();
    EXPECT_TRUE(silent(leveled.nextBlock()));
}

TEST(OutputLevel, EachStepDownIsAboutThreeDecibelsQuieterWithSilenceAndSignsKept) {
    // The song once at every step, each beside the unchanged mix.
    std::vector<double> decibels;
    for (int step = LOUDEST_VOLUME; step >= 0; --step) {
        SCOPED_TRACE(step);
        OutputLevel level;
        while (level.volume() > step) ASSERT_TRUE(level.softer());
        SongMix leveled(&level);
        SongMix plain(nullptr);
        double leveledEnergy = 0.0, plainEnergy = 0.0;
        for (int tick = 0; tick < LEAD_IN_TICKS + 400; ++tick) {
            const std::vector<std::uint8_t> expected = plain.nextBlock();
            const std::vector<std::uint8_t> got = leveled.nextBlock();
            if (tick < LEAD_IN_TICKS) continue;
            for (std::size_t i = 0; i < got.size(); ++i) {
                const int was = expected[i] - 128, is = got[i] - 128;
                ASSERT_TRUE(was == 0 ? is == 0 : is * was >= 0 && std::abs(is) <= std::abs(was))
                    << "byte " << i << " of tick " << tick << ": " << was << " became " << is;
            }
            leveledEnergy += energy(got);
            plainEnergy += energy(expected);
        }
        ASSERT_GT(plainEnergy, 0.0);
        decibels.push_back(10.0 * std::log10(leveledEnergy / plainEnergy));
    }
    EXPECT_EQ(decibels[0], 0.0);
    for (std::size_t drop = 1; drop < decibels.size(); ++drop) {
        // Whole bytes round the quieter steps a little.
        EXPECT_NEAR(decibels[drop], -3.0 * static_cast<double>(drop), 1.0) << drop << " down";
        EXPECT_LT(decibels[drop], decibels[drop - 1] - 2.0) << drop << " down";
    }
}

TEST(OutputLevel, TheStepsEndAtTheLoudestAndTheQuietest) {
    OutputLevel level;
    EXPECT_EQ(level.volume(), LOUDEST_VOLUME);
    EXPECT_FALSE(level.louder());
    int steps = 0;
    while (level.softer()) ++steps;
    EXPECT_EQ(steps, LOUDEST_VOLUME);
    EXPECT_EQ(level.volume(), 0);
    EXPECT_TRUE(level.louder());
    EXPECT_FALSE(level.muted());
}

} // namespace
