/*
 * Checks the generator against fixed numbers: the draws from seed 1, 15-bit draws from a state
 * that wraps at 32 bits, and how randomRange scales a draw into a range. The fixture's seedForDraw
 * picks a seed so that a chosen draw yields a chosen value.
 */
#include "tests/game/game_fixture.h"

#include <cmath>

using namespace game;

namespace {

using RandomTest = GameTest;

TEST_F(RandomTest, GeneratorYieldsTheKnownSequenceForSeedOne) {
    seedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(nextRandom(), value);
}

// The draw is the new state shifted right by 16: 2316998 >> 16 = 35.
TEST_F(RandomTest, DrawsStayWithinFifteenBitsAndStateWrapsAtThirtyTwoBits) {
    seedRandom(0xFFFFFFFFu);
    const int first = nextRandom();
    // 0xFFFFFFFF * 214013 + 2531011 modulo 2^32.
    EXPECT_EQ(theGame.random, 2316998u);
    EXPECT_EQ(first, 35);
    for (int i = 0; i < 10000; ++i) {
        const int value = nextRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

TEST_F(RandomTest, SeedForDrawSteersTheChosenDraw) {
    seedRandom(seedForDraw(1, 12345));
    EXPECT_EQ(nextRandom(), 12345);
    seedRandom(seedForDraw(3, 32767));
    nextRandom();
    nextRandom();
    EXPECT_EQ(nextRandom(), 32767);
}

// Draw 0 gives exactly a, even when b is below a. Draw 32767 gives b - a + a, worked out from the
// float arguments.
TEST_F(RandomTest, RangeEndsAreTheSinglePrecisionBounds) {
    seedRandom(seedForDraw(1, 0));
    EXPECT_EQ(randomRange(-1.0f, -2.9f), -1.0);

    // The top draw lands on b as a float, not on the decimal value written.
    seedRandom(seedForDraw(1, 32767));
    EXPECT_EQ(randomRange(0.0f, 0.1f), static_cast<double>(0.1f));
    seedRandom(seedForDraw(1, 32767));
    const double top = randomRange(1.0f, 2.9f);
    // 2.9f - 1.0f is taken in float and then widened, so adding 1.0 lands just below 2.9, and
    // truncation gives 2.
    EXPECT_EQ(top, static_cast<double>(2.9f - 1.0f) + 1.0);
    EXPECT_NE(top, 2.9);
    EXPECT_EQ(static_cast<int>(top), 2);

    seedRandom(seedForDraw(1, 32767));
    EXPECT_EQ(randomRange(2.0f, 2.0f), 2.0);
}

// 3.051850947599719e-05 is 1/32767, which maps the top draw onto 1. For example, 16384 maps to
// about 0.50002.
TEST_F(RandomTest, RangeScalesTheDrawByTheFixedReciprocal) {
    seedRandom(seedForDraw(1, 16384));
    EXPECT_DOUBLE_EQ(randomRange(0.0f, 1.0f), 16384 * 3.051850947599719e-05);
    seedRandom(seedForDraw(1, 1000));
    EXPECT_DOUBLE_EQ(randomRange(2.0f, 8.5f), 1000 * 3.051850947599719e-05 * 6.5 + 2.0);
}

} // namespace
