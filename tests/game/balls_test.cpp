/*
 * Checks the game's bouncing balls on the GameTest fixture: waves that release balls and raise the
 * pace and bounce loss, parked balls bobbing in the strip near the top, released balls falling in
 * and then bouncing along the sine table, floor touches, side walls, the random draws made when a
 * ball is parked, and the draw order. Tests set fields of gameState directly, call updateBalls,
 * releaseWave, parkBall or resetGame, and read the results back. seedRandom with seedForDraw pins
 * one random draw at a time, so a parking result can be tied to the draw that made it. The last
 * test holds the written-out sine table to the library sin.
 */
#include "game/bounce_sine.h"
#include "tests/game/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace game;

namespace {

using BallTest = GameTest;

// Truncates amplitude × sine toward zero with the int cast; parked balls are expected at 28 minus
// this height with amplitude 23.
int heightAt(int amplitude, int phase) {
    return static_cast<int>(amplitude * std::sin(phase * PHASE_RADIANS));
}

// releaseWave does nothing while any ball is in play, so each round first parks every ball.
void parkAll(GameState& state) {
    for (Ball& ball : state.balls) ball.parked = 1;
}

// The black ball gets phase 256 and amplitude 463 but keeps the position, direction and phase step
// it was parked with.
TEST_F(BallTest, FirstWaveReleasesOnlyTheBlackBall) {
    const Ball before = gameState.balls[0];
    releaseWave();
    EXPECT_EQ(gameState.wave, 1);
    EXPECT_EQ(gameState.pace, 5);
    EXPECT_EQ(gameState.bounceLoss, 10);
    const Ball& black = gameState.balls[0];
    EXPECT_EQ(black.parked, 0);
    EXPECT_EQ(black.phase, 256);
    EXPECT_EQ(black.amplitude, 463);
    EXPECT_EQ(black.x, before.x);
    EXPECT_EQ(black.y, before.y);
    EXPECT_EQ(black.dx, before.dx);
    EXPECT_EQ(black.phaseStep, before.phaseStep);
    for (int i = 1; i < BALL_COUNT; ++i) EXPECT_EQ(gameState.balls[i].parked, 1) << i;
}

TEST_F(BallTest, WavesGrowToElevenWithPaceAndBounceLossCapped) {
    // Bounce loss rises by 4 each wave and stops at 50; pace is 5 + round up to 17; wave stops at
    // 11. Round 3, for example, gives wave 4, pace 8 and loss 22.
    const int expectedBounceLoss[] = {10, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50, 50, 50, 50};
    for (int round = 0; round < 14; ++round) {
        SCOPED_TRACE(round);
        parkAll(gameState);
        releaseWave();
        const int wave = std::min(round + 1, 11);
        EXPECT_EQ(gameState.wave, wave);
        EXPECT_EQ(gameState.pace, std::min(5 + round, 17));
        EXPECT_EQ(gameState.bounceLoss, expectedBounceLoss[round]);
        for (int i = 0; i < BALL_COUNT; ++i)
            EXPECT_EQ(gameState.balls[i].parked, i < wave ? 0 : 1) << "ball " << i;
    }
}

TEST_F(BallTest, NoWaveWhileAnyBallIsInPlay) {
    gameState.balls[10].parked = 0;
    const GameState before = gameState;
    releaseWave();
    EXPECT_EQ(gameState.wave, before.wave);
    EXPECT_EQ(gameState.pace, before.pace);
    EXPECT_EQ(gameState.balls[0].parked, 1);
}

// Phase wraps at 512: 500 + 7 = 507, then 514 becomes 2, while x moves by dx, 300 to 298 to 296.
TEST_F(BallTest, ParkedBallsBobInTheStrip) {
    Ball& ball = gameState.balls[4];
    ball.phase = 500;
    ball.phaseStep = 7;
    ball.x = 300;
    ball.dx = -2;
    updateBalls();
    EXPECT_EQ(ball.y, 28 - heightAt(23, 500));
    EXPECT_EQ(ball.phase, (500 + 7) % 512);
    updateBalls();
    EXPECT_EQ(ball.y, 28 - heightAt(23, 507));
    EXPECT_EQ(ball.phase, 2);
    EXPECT_EQ(ball.x, 296);
    for (int i = 0; i < 600; ++i) {
        updateBalls();
        ASSERT_GE(ball.y, 6);
        ASSERT_LE(ball.y, 28);
    }
}

// A released ball high in the strip drops 2 a step with its phase held at 256 until 58, then lands
// on 59 and its phase starts to advance.
TEST_F(BallTest, AReleasedBallFallsInThenBouncesFrom59) {
    Ball& ball = gameState.balls[0];
    ball.y = 20;
    ball.dx = 1;
    releaseWave();
    for (int y = 22; y <= 58; y += 2) {
        updateBalls();
        ASSERT_EQ(ball.y, y);
        ASSERT_EQ(ball.phase, 256);
    }
    updateBalls();
    EXPECT_EQ(ball.y, 59);
    EXPECT_EQ(ball.phase, 258);
}

TEST_F(BallTest, EvenStepLosesHeightAtEachFloorTouchDownToTheMinimum) {
    gameState.bounceLoss = 50;
    Ball& ball = gameState.balls[0];
    ball.parked = 0;
    ball.y = 300;
    ball.phase = 256;
    ball.amplitude = 463;
    ball.phaseStep = 2;
    ball.dx = 1;
    ball.x = 300;
    int floorTouches = 0;
    int lastAmplitude = 463;
    // With step 2 from phase 256, the phase lands on 0 once every 256 updates, so 256 × 12 updates
    // make twelve touches. Heights go 463, 413 … 63, then 63 − 50 = 13 is raised to 32.
    for (int i = 0; i < 256 * 12; ++i) {
        updateBalls();
        if (ball.phase == 0) {
            ++floorTouches;
            EXPECT_EQ(ball.amplitude, std::max(lastAmplitude - 50, 32));
            lastAmplitude = ball.amplitude;
        } else {
            ASSERT_EQ(ball.amplitude, lastAmplitude);
        }
        ASSERT_GE(ball.y, 521 - 463);
        ASSERT_LE(ball.y, 521);
    }
    // 463 less 50 at each of twelve touches, held at 32 from the ninth on.
    EXPECT_EQ(floorTouches, 12);
    EXPECT_EQ(ball.amplitude, 32);
    // The ball reaches the floor when the phase comes round.
    ball.phase = 0;
    updateBalls();
    EXPECT_EQ(ball.y, 521);
}

// A floor touch is a phase landing exactly on 0; it costs the bounce loss, down to a height of 32.
TEST_F(BallTest, FloorTouchCostsTheBounceLossDownToTheMinimumOf32) {
    // Step 2 from 510 wraps to exactly 0, a touch: 83 − 50 = 33, while 82, 81 and 63 all end at
    // 32. Step 3 from 510 passes 0 to 1 and costs nothing; from 509 it lands on 0 and 400 − 10 =
    // 390.
    const struct {
        const char* name;
        int bounceLoss;
        int amplitude;
        int phase;
        int phaseStep;
        int expectedPhase;
        int expectedAmplitude;
    } cases[] = {
        {"far below the minimum", 50, 63, 510, 2, 0, 32},
        {"already at the minimum", 50, 32, 510, 2, 0, 32},
        {"one below the minimum", 50, 81, 510, 2, 0, 32},
        {"exactly the minimum", 50, 82, 510, 2, 0, 32},
        {"one above the minimum", 50, 83, 510, 2, 0, 33},
        {"odd step wrapping past 0", 10, 400, 510, 3, 1, 400},
        {"odd step landing on 0", 10, 400, 509, 3, 0, 390},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameState.bounceLoss = c.bounceLoss;
        Ball& ball = gameState.balls[0];
        ball.parked = 0;
        ball.y = 300;
        ball.amplitude = c.amplitude;
        ball.phase = c.phase;
        ball.phaseStep = c.phaseStep;
        updateBalls();
        EXPECT_EQ(ball.phase, c.expectedPhase);
        EXPECT_EQ(ball.amplitude, c.expectedAmplitude);
    }
}

TEST_F(BallTest, SideWallsTurnTheBallWithoutPullingItBack) {
    const struct {
        int x;
        int dx;
        int expectedX;
        int expectedDx;
    } cases[] = {
        {7, -2, 5, 2},     {6, -1, 5, 1},     {8, -2, 6, -2},   {6, -2, 4, 2},
        {768, 2, 770, -2}, {769, 2, 771, -2}, {767, 2, 769, 2}, {769, 1, 770, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " dx " << c.dx);
        Ball& ball = gameState.balls[2];
        ball.x = c.x;
        ball.dx = c.dx;
        updateBalls();
        EXPECT_EQ(ball.x, c.expectedX);
        EXPECT_EQ(ball.dx, c.expectedDx);
    }
}

// Each block fixes one draw at 0 or 32767 and checks only the field that draw sets. Parking keeps
// the phase and sets amplitude 23 with y in the strip.
TEST_F(BallTest, ParkingTakesFourDrawsInOrder) {
    gameState.pace = 17;
    Ball& ball = gameState.balls[6];
    ball.parked = 0;
    ball.amplitude = 300;
    ball.phase = 100;
    ball.y = 400;

    // Draw 1: x.
    seedRandom(seedForDraw(1, 0));
    parkBall(6);
    EXPECT_EQ(ball.x, 10);
    EXPECT_EQ(ball.parked, 1);
    EXPECT_EQ(ball.amplitude, 23);
    EXPECT_EQ(ball.phase, 100);
    EXPECT_EQ(ball.y, 28 - heightAt(23, 100));

    // Draw 2: the direction's sign; draw 3: its size.
    seedRandom(seedForDraw(2, 32767));
    parkBall(6);
    EXPECT_GT(ball.dx, 0);
    seedRandom(seedForDraw(2, 0));
    parkBall(6);
    EXPECT_LT(ball.dx, 0);
    seedRandom(seedForDraw(3, 32767));
    parkBall(6);
    EXPECT_EQ(std::abs(ball.dx), 2);
    seedRandom(seedForDraw(3, 0));
    parkBall(6);
    EXPECT_EQ(std::abs(ball.dx), 1);

    // Draw 4: the phase step, 2 to 8 at pace 17.
    seedRandom(seedForDraw(4, 32767));
    parkBall(6);
    EXPECT_EQ(ball.phaseStep, 8);
    seedRandom(seedForDraw(4, 0));
    parkBall(6);
    EXPECT_EQ(ball.phaseStep, 2);

    // Nothing more: the next draw is the fifth.
    seedRandom(TEST_SEED);
    for (int i = 0; i < 4; ++i) nextRandom();
    const int fifth = nextRandom();
    seedRandom(TEST_SEED);
    parkBall(6);
    EXPECT_EQ(nextRandom(), fifth);
}

// At pace 4, seeds 0 to 199 all give phase step 2 and x from 10 to 765.
TEST_F(BallTest, ParkedBallsGetOnlyPhaseStepTwoAtThePaceOfANewGame) {
    gameState.pace = 4;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        seedRandom(seed);
        parkBall(1);
        ASSERT_EQ(gameState.balls[1].phaseStep, 2);
        ASSERT_GE(gameState.balls[1].x, 10);
        ASSERT_LE(gameState.balls[1].x, 765);
    }
}

TEST_F(BallTest, EachBallIsDrawnRightAfterItsUpdate) {
    updateBalls();
    // Draws come in ball order, and each carries the position its update just set.
    ASSERT_EQ(drawSequence(), "ball0 ball1 ball2 ball3 ball4 ball5 ball6 ball7 ball8 ball9 ball10");
    for (int i = 0; i < BALL_COUNT; ++i) {
        EXPECT_EQ(drawCallAt(i).x, gameState.balls[i].x);
        EXPECT_EQ(drawCallAt(i).y, gameState.balls[i].y);
    }
}

} // namespace

namespace {

// The bounce's sine is written out so that every build bounces alike; written from this
// library's sin, which the game used before, so the heights are the ones it always had.
TEST(BounceSine, IsTheLibrarySineOfEveryPhaseABallCanHave) {
    // Exact equality, not closeness, at every phase of the table.
    for (int phase = 0; phase < BOUNCE_SINE_PHASES; ++phase)
        ASSERT_EQ(BOUNCE_SINE[phase], std::sin(phase * PHASE_RADIANS)) << "phase " << phase;
}

// The highest draw puts a ball at phase 512, the table's last entry.
TEST_F(BallTest, AResetCanPutABallAtTheLastPhaseOfTheTable) {
    // The highest first draw resets ball 0 to the table's last phase, and its y follows the strip
    // formula there.
    seedRandom(seedForDraw(1, 32767));
    resetGame();
    EXPECT_EQ(gameState.balls[0].phase, BOUNCE_SINE_PHASES - 1);
    EXPECT_EQ(gameState.balls[0].y, 28 - heightAt(23, BOUNCE_SINE_PHASES - 1));
}

} // namespace
