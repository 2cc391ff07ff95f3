#include "tests/game/game_fixture.h"

#include <cmath>

using namespace game;

namespace {

using ResetTest = GameTest;

TEST_F(ResetTest, ParksEveryBallAtARandomPlaceInTheStrip) {
    for (std::uint32_t seed : {0u, 1u, 77u, 123456789u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        resetGame();
        for (const Ball& ball : gameState.balls) {
            EXPECT_EQ(ball.parked, 1);
            EXPECT_EQ(ball.amplitude, 23);
            EXPECT_EQ(ball.phaseStep, 2);
            EXPECT_GE(ball.x, 10);
            EXPECT_LE(ball.x, 765);
            EXPECT_EQ(ball.y, 28 - static_cast<int>(23 * std::sin(ball.phase * PHASE_RADIANS)));
            EXPECT_GE(ball.y, 6);
            EXPECT_LE(ball.y, 28);
            EXPECT_TRUE(ball.dx == -2 || ball.dx == -1 || ball.dx == 1 || ball.dx == 2) << ball.dx;
        }
    }
}

TEST_F(ResetTest, TakesFiveDrawsPerBallInOrder) {
    // Draw 2 is ball 0's x, draws 3 and 4 its direction, draw 7 ball 1's x.
    seedRandom(seedForDraw(2, 32767));
    resetGame();
    EXPECT_EQ(gameState.balls[0].x, 765);
    seedRandom(seedForDraw(2, 0));
    resetGame();
    EXPECT_EQ(gameState.balls[0].x, 10);
    seedRandom(seedForDraw(7, 0));
    resetGame();
    EXPECT_EQ(gameState.balls[1].x, 10);

    seedRandom(seedForDraw(3, 16384)); // 0.50002: moves right
    resetGame();
    EXPECT_GT(gameState.balls[0].dx, 0);
    seedRandom(seedForDraw(3, 16383)); // 0.49998: moves left
    resetGame();
    EXPECT_LT(gameState.balls[0].dx, 0);

    // Draw 1 is ball 0's phase: 200 / 32767 of 512 is 3.1, truncated to 3.
    seedRandom(seedForDraw(1, 200));
    resetGame();
    EXPECT_EQ(gameState.balls[0].phase, 3);

    // 55 draws in all: the next draw is the 56th from the seed.
    seedRandom(TEST_SEED);
    for (int i = 0; i < 55; ++i) nextRandom();
    const int fiftySixth = nextRandom();
    seedRandom(TEST_SEED);
    resetGame();
    EXPECT_EQ(nextRandom(), fiftySixth);
}

TEST_F(ResetTest, ForgetsThePlayedGameAndKeepsTheModeFields) {
    // What a reset makes from the program's start with this seed...
    gameState = programStartGameState();
    seedRandom(TEST_SEED);
    resetGame();
    const GameState fresh = gameState;

    // ...it makes as well from a game played for a while, apart from the mode fields.
    gameState.running = 1;
    gameState.onePlayer = 1;
    gameState.attractTimer = 321;
    gameState.showCreditsScreen = 0;
    gameState.wave = 9;
    gameState.pace = 13;
    gameState.bounceLoss = 42;
    for (PlayerShip& ship : gameState.ships)
        ship = PlayerShip{500, 560, 3, 1, 0, 77, Shot{300, 200}};
    for (Ball& ball : gameState.balls) ball = Ball{400, 300, 99, 200, 2, 7, 0};
    seedRandom(TEST_SEED);
    resetGame();

    EXPECT_EQ(gameState.running, 1);
    EXPECT_EQ(gameState.onePlayer, 1);
    EXPECT_EQ(gameState.attractTimer, 321);
    EXPECT_EQ(gameState.showCreditsScreen, 0);
    gameState.running = fresh.running;
    gameState.onePlayer = fresh.onePlayer;
    gameState.attractTimer = fresh.attractTimer;
    gameState.showCreditsScreen = fresh.showCreditsScreen;
    EXPECT_TRUE(gameState == fresh);
    // Both ships have their lives back, no score and no shot.
    for (const PlayerShip& ship : gameState.ships) {
        EXPECT_EQ(ship.lives, 3);
        EXPECT_EQ(ship.score, 0);
        EXPECT_EQ(ship.shot.y, -1);
    }
}

} // namespace
