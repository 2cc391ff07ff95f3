/*
 * Tests how each player's shot is fired, flown, hit-tested, scored and frozen, by driving
 * moveShips, updateShots, shotHitsBall and whole frames on the fixture's gameState. A shot starts
 * at the ship's position after that frame's move, at height 496, and climbs 5 a frame. Past 61 it
 * goes idle at (-1, -1). A hit parks the lowest-numbered ball in the box, scores 10 for ball 0 and
 * 1 for any other, and idles the shot. In attract mode shots neither move nor draw until startGame
 * clears them.
 */
#include "tests/game/game_fixture.h"

#include <vector>

using namespace game;

namespace {

using ShotTest = GameTest;

TEST_F(ShotTest, AMissIsDrawnFrom496DownTo61ThenIdle) {
    gameState.running = 1;
    gameState.onePlayer = 1;
    keepBallsRight();
    press({platform::VKEY_SPACE});
    frame();
    // Fire is let go after one frame: held fire shoots again once the shot is idle and would add
    // draws beyond the 88.
    release({platform::VKEY_SPACE});
    std::vector<int> shotHeights;
    for (int i = 0; i < 100; ++i) {
        // Each pass reads the draws of the frame just run, starting with the firing frame, before
        // clearing them.
        for (int c = 0; c < drawCallCount(); ++c) {
            const DrawCall& call = drawCallAt(c);
            if (call.kind == DrawKind::Shot) {
                // Player 1 starts at 37 and its first move takes it to the left limit 45, so the
                // shot flies up from there.
                EXPECT_EQ(call.x, 45);
                shotHeights.push_back(call.y);
            }
        }
        clearDrawCalls();
        frame();
    }
    ASSERT_EQ(shotHeights.size(), 88u);
    // 88 draws step down by 5 from 496 to 496 - 5 × 87 = 61; the next height, 56, is never drawn
    // because the shot goes idle instead.
    for (int i = 0; i < 88; ++i) EXPECT_EQ(shotHeights[i], 496 - 5 * i);
    EXPECT_EQ(shotHeights.back(), 61);
    EXPECT_EQ(gameState.ships[0].shot.x, -1);
    EXPECT_EQ(gameState.ships[0].shot.y, -1);
    EXPECT_EQ(gameState.ships[0].score, 0);
}

TEST_F(ShotTest, ShotStartsAtTheShipsNewPosition) {
    gameState.ships[0].x = 752;
    gameState.ships[0].dx = 3;
    gameState.ships[0].fireRequest = 1;
    moveShips();
    // The ship moves from 752 and stops at the right limit 754 before firing, so the shot takes
    // the new x, not 752.
    EXPECT_EQ(gameState.ships[0].shot.x, 754);
    EXPECT_EQ(gameState.ships[0].shot.y, 496);
    EXPECT_EQ(gameState.ships[0].fireRequest, 0);
}

TEST_F(ShotTest, AFireRequestWhileTheShotFliesIsDropped) {
    PlayerShip& ship = gameState.ships[0];
    ship.shot = Shot{100, 300};
    ship.x = 400;
    ship.fireRequest = 1;
    moveShips();
    EXPECT_EQ(ship.shot.x, 100);
    EXPECT_EQ(ship.shot.y, 300);
    // A request made while the shot flies is used up, not kept for later.
    EXPECT_EQ(ship.fireRequest, 0);
    // Held fire shoots again as soon as the shot is idle.
    ship.shot = Shot{-1, -1};
    ship.fireRequest = 1;
    moveShips();
    EXPECT_EQ(ship.shot.x, 400);
}

// The box is inclusive: against a shot at (300, 200), a ball hits when its x lies in 275..300 and
// its y lies in 175..225.
TEST_F(ShotTest, HitBoxIncludesItsEdges) {
    const struct {
        int ballX;
        int ballY;
        bool hits;
    } cases[] = {
        {300, 200, true},  // ball x equal to shot x
        {301, 200, false}, // ball just right of the shot
        {275, 200, true},  // ball x + 25 equal to shot x
        {274, 200, false}, //
        {290, 225, true},  // ball y = shot y + 25
        {290, 226, false}, //
        {290, 175, true},  // ball y + 25 = shot y
        {290, 174, false}, //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ball at " << c.ballX << ", " << c.ballY);
        // SetUp restores the fixture between cases, since a hit leaves ball 6 parked.
        SetUp();
        placeBall(6, c.ballX, c.ballY);
        EXPECT_EQ(shotHitsBall(300, 200), c.hits ? 1 : 0);
        EXPECT_EQ(gameState.balls[6].parked, c.hits ? 1 : 0);
        // shotHitsBall draws the shot once, whether it hits or not.
        EXPECT_EQ(drawSequence(), "shot");
    }
}

TEST_F(ShotTest, BallZeroWinsASharedShotBox) {
    // Both balls lie in the box around (300, 205), yet a shot takes only one ball.
    placeBall(3, 290, 200);
    placeBall(0, 295, 210);
    gameState.ships[0].shot = Shot{300, 205};
    updateShots();
    EXPECT_EQ(gameState.ships[0].score, 10);
    EXPECT_EQ(gameState.balls[0].parked, 1);
    EXPECT_EQ(gameState.balls[3].parked, 0);
    EXPECT_EQ(gameState.ships[0].shot.x, -1);
    EXPECT_EQ(gameState.ships[0].shot.y, -1);
}

TEST_F(ShotTest, LowestIndexWinsAndOtherBallsScoreOne) {
    placeBall(9, 290, 200);
    placeBall(4, 295, 210);
    gameState.onePlayer = 0;
    gameState.ships[1].shot = Shot{300, 205};
    gameState.ships[1].score = 7;
    updateShots();
    // Ball 4 wins over ball 9, and as a ball other than 0 it adds 1 to the 7.
    EXPECT_EQ(gameState.ships[1].score, 8);
    EXPECT_EQ(gameState.balls[4].parked, 1);
    EXPECT_EQ(gameState.balls[9].parked, 0);
}

TEST_F(ShotTest, PlayerTwosShotIsLeftAloneInAOnePlayerGame) {
    gameState.onePlayer = 1;
    gameState.ships[1].shot = Shot{300, 300};
    updateShots();
    EXPECT_EQ(gameState.ships[1].shot.y, 300);
    EXPECT_EQ(drawCallCount(), 0);
}

TEST_F(ShotTest, AShipWithoutLivesStillFiresAndScores) {
    gameState.running = 1;
    gameState.onePlayer = 1;
    PlayerShip& ship = gameState.ships[0];
    ship.lives = 0;
    ship.y = 569;
    ship.x = 500;
    // After the slide to 501 the shot starts at (501, 496); the ball's x of 495 lies in 476..501
    // and its y of 480 lies within 25 of the shot, so it is hit at once.
    placeBall(5, 495, 480);
    press({platform::VKEY_X});
    frame();
    // The ship slid to 501 and fired from there; the ball was in the first box.
    EXPECT_EQ(ship.x, 501);
    EXPECT_EQ(ship.score, 1);
    EXPECT_EQ(gameState.balls[5].parked, 1);
    EXPECT_EQ(ship.shot.x, -1);
}

TEST_F(ShotTest, ShotsFreezeInAttractModeAndTheNextResetClearsThem) {
    gameState.running = 1;
    gameState.onePlayer = 0;
    gameState.ships[0].shot = Shot{200, 300};
    gameState.ships[1].shot = Shot{600, 150};
    press({platform::VKEY_ESCAPE});
    frame();
    ASSERT_EQ(gameState.running, 0);
    release({platform::VKEY_ESCAPE});
    clearDrawCalls();
    // Five attract frames after Esc neither move nor draw either shot.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(gameState.ships[0].shot.y, 300);
    EXPECT_EQ(gameState.ships[1].shot.y, 150);
    for (int c = 0; c < drawCallCount(); ++c) EXPECT_NE(drawCallAt(c).kind, DrawKind::Shot);

    startGame(false);
    EXPECT_EQ(gameState.ships[0].shot.x, -1);
    EXPECT_EQ(gameState.ships[1].shot.y, -1);
}

} // namespace
