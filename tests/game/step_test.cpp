/*
 * Tests single calls of stepGame and whole frames: the order of draw calls in game and attract
 * frames, the values handed to the score line, the title-screen timer, the release of ball 0 on a
 * game's first frame, when a game ends, and that frames allocate no memory. Draw calls are read
 * back from the fixture by index, so each index below follows from the frame's sequence: "frame"
 * first, then ships, the eleven balls and shots. The allocation test turns the support allocator's
 * shared counting flag on and off around the frames it measures.
 */
#include "tests/game/game_fixture.h"
#include "tests/support/counting_allocator.h"

#include <string>

using namespace game;
using allocation_count::allocations;
using allocation_count::counting;

namespace {

using StepTest = GameTest;

// The eleven balls are drawn in index order in every frame, game or attract.
const std::string ALL_BALLS = "ball0 ball1 ball2 ball3 ball4 ball5 ball6 ball7 ball8 ball9 ball10";

TEST_F(StepTest, GameFrameDrawsAtTheFixedPointsOfItsUpdate) {
    startGame(false);
    gameState.ships[0].shot = Shot{300, 300};
    gameState.ships[1].shot = Shot{500, 300};
    stepGame();
    EXPECT_EQ(drawSequence(), "frame ship ship " + ALL_BALLS + " shot shot scores");

    // Ships are drawn before they move, shots before they advance.
    gameState.ships[0].dx = 3;
    gameState.ships[0].x = 100;
    clearDrawCalls();
    stepGame();
    // Index 1 is player 1's ship, right after "frame"; it is drawn at 100 and only then moves 3 to
    // 103.
    const DrawCall& ship = drawCallAt(1);
    EXPECT_EQ(ship.kind, DrawKind::Ship);
    EXPECT_EQ(ship.x, 100);
    EXPECT_EQ(gameState.ships[0].x, 103);
    // Index 14 follows frame, two ships and balls at 3 to 13. The shot is drawn at 295, where the
    // previous step left it, and then climbs 5 to 290.
    const DrawCall& shot = drawCallAt(14);
    EXPECT_EQ(shot.kind, DrawKind::Shot);
    EXPECT_EQ(shot.y, 295);
    EXPECT_EQ(gameState.ships[0].shot.y, 290);
}

TEST_F(StepTest, OnePlayerFrameLeavesPlayerTwoOut) {
    startGame(true);
    gameState.ships[0].shot = Shot{300, 300};
    gameState.ships[1].shot = Shot{500, 300};
    stepGame();
    // Only one ship and one shot are drawn, and player 2's shot stays at 300.
    EXPECT_EQ(drawSequence(), "frame ship " + ALL_BALLS + " shot scores");
    EXPECT_EQ(gameState.ships[1].shot.y, 300);
}

TEST_F(StepTest, ShotFiredThisFrameIsDrawnAt496AfterTheBalls) {
    startGame(true);
    keepBallsRight();
    press({platform::VKEY_X});
    frame();
    EXPECT_EQ(drawSequence(), "frame ship " + ALL_BALLS + " shot scores");
    // Index 13 follows frame, one ship and balls at 2 to 12; the new shot is drawn at x 45, where
    // player 1 moved from 37.
    EXPECT_EQ(drawCallAt(13).x, 45);
    EXPECT_EQ(drawCallAt(13).y, 496);
}

TEST_F(StepTest, AttractFrameDrawsScoresBeforeTheBallsAndATitleScreenAfter) {
    stepGame();
    // Consecutive attract frames show different title screens, starting with credits from the
    // fixture's start.
    EXPECT_EQ(drawSequence(), "frame scores " + ALL_BALLS + " credits");
    clearDrawCalls();
    stepGame();
    EXPECT_EQ(drawSequence(), "frame scores " + ALL_BALLS + " controls");
}

TEST_F(StepTest, ScoreLineIsHandedTheScoresAfterThisFramesHitsAndThePlayerCount) {
    startGame(false);
    keepBallsRight();
    // Player 2's shot at (500, 300) hits ball 0 at (490, 290) in this frame, adding 10 to the 7.
    placeBall(0, 490, 290);
    gameState.ships[0].score = 5;
    gameState.ships[1].score = 7;
    gameState.ships[1].shot = Shot{500, 300};
    frame();
    const DrawCall& inGame = drawCallAt(drawCallCount() - 1);
    ASSERT_EQ(inGame.kind, DrawKind::Scores);
    // The score line carries player 1's score in x, player 2's in y and the one-player flag in
    // number.
    EXPECT_EQ(inGame.x, 5);
    EXPECT_EQ(inGame.y, 17) << "the black ball hit in this frame counts";
    EXPECT_EQ(inGame.number, 0);

    // The attract mode shows the last game's line, one player's alone after a one-player game.
    gameState.running = 0;
    gameState.onePlayer = 1;
    clearDrawCalls();
    stepGame();
    // In attract mode the score line is the second draw, right after "frame".
    const DrawCall& attract = drawCallAt(1);
    ASSERT_EQ(attract.kind, DrawKind::Scores);
    EXPECT_EQ(attract.x, 5);
    EXPECT_EQ(attract.y, 17);
    EXPECT_EQ(attract.number, 1);
}

// From the program's start: the attract mode, with the credits screen first.
TEST_F(StepTest, TitleScreensSwapEvery600FramesAfterTheFirst) {
    std::string screens;
    int creditsFrames = 0;
    int controlsFrames = 0;
    for (int f = 1; f <= 1801; ++f) {
        clearDrawCalls();
        stepGame();
        // The title screen is the last draw of an attract frame.
        const DrawKind screen = drawCallAt(drawCallCount() - 1).kind;
        const bool credits = screen == DrawKind::CreditsScreen;
        // Frame 1 alone shows credits. After it each screen holds for 600 frames: controls in 2 to
        // 601, credits in 602 to 1201 and controls in 1202 to 1801. That gives 601 credits frames
        // and 1200 controls frames, and the last swap leaves the timer at 600.
        const bool expectCredits = f == 1 || (f >= 602 && f <= 1201);
        ASSERT_EQ(credits, expectCredits) << "frame " << f;
        (credits ? creditsFrames : controlsFrames) += 1;
    }
    EXPECT_EQ(creditsFrames, 601);
    EXPECT_EQ(controlsFrames, 1200);
    EXPECT_EQ(gameState.attractTimer, 600);
}

TEST_F(StepTest, StartingAndEndingAGameLeaveTheTitleTimerAlone) {
    gameState.attractTimer = 250;
    gameState.showCreditsScreen = 0;
    startGame(true);
    for (int i = 0; i < 10; ++i) stepGame();
    press({platform::VKEY_ESCAPE});
    // Only input is read here, so Esc ends the game with no step run. The ten game steps left the
    // timer at 250, and the first attract step after them takes it to 249.
    readInput(keyState);
    EXPECT_EQ(gameState.attractTimer, 250);
    EXPECT_EQ(gameState.showCreditsScreen, 0);
    stepGame();
    EXPECT_EQ(gameState.attractTimer, 249);
}

TEST_F(StepTest, FirstGameFrameReleasesTheBlackBall) {
    startGame(false);
    stepGame();
    EXPECT_EQ(gameState.wave, 1);
    EXPECT_EQ(gameState.balls[0].parked, 0);
    // Balls 1 and up stay parked until later waves.
    for (int i = 1; i < BALL_COUNT; ++i) EXPECT_EQ(gameState.balls[i].parked, 1);
}

TEST_F(StepTest, EscFreezesScoresWhileTheBallsMoveOn) {
    // F2 starts a game that runs 80 frames before Esc ends it.
    press({platform::VKEY_F2});
    for (int i = 0; i < 80; ++i) frame();
    gameState.ships[0].score = 14;
    gameState.ships[1].score = 3;
    press({platform::VKEY_ESCAPE});
    frame();
    ASSERT_EQ(gameState.running, 0);
    releaseAll();
    const Ball black = gameState.balls[0];
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(gameState.running, 0);
    EXPECT_EQ(gameState.ships[0].score, 14);
    EXPECT_EQ(gameState.ships[1].score, 3);
    // Ball 0 keeps moving in attract mode, unparked and with its phase and x changed, while both
    // scores stay as set.
    EXPECT_EQ(gameState.balls[0].parked, 0);
    EXPECT_NE(gameState.balls[0].phase, black.phase);
    EXPECT_NE(gameState.balls[0].x, black.x);
}

// One case: each ship's lives and x before the step, and whether that step should end the game.
struct GameOverCase {
    const char* name;
    bool onePlayer;
    int lives[2];
    int x[2];
    bool ends;
};

class GameOverTest : public GameTest, public ::testing::WithParamInterface<GameOverCase> {};

// A ship without lives sits sunk at 569 and slides right by one. The game ends once every ship in
// play has no lives and has reached 800: 799 slides to 800 and ends the game, 798 slides to 799
// and does not. A ship with lives keeps the game going wherever it stands, and a one-player game
// does not count player 2.
TEST_P(GameOverTest, EndsOnlyWhenEveryShipHasLostItsLivesAndLeft) {
    const GameOverCase& c = GetParam();
    startGame(c.onePlayer);
    for (int i = 0; i < 2; ++i) {
        PlayerShip& ship = gameState.ships[i];
        ship.lives = c.lives[i];
        ship.x = c.x[i];
        // Sunk already, so the slide step moves the ship by one.
        ship.y = c.lives[i] > 0 ? 545 : 569;
    }
    stepGame();
    EXPECT_EQ(gameState.running, c.ends ? 0 : 1);
}

const GameOverCase GAME_OVER_CASES[] = {
    {"OnePlayerGone", true, {0, 3}, {799, 723}, true},
    {"OnePlayerStillSliding", true, {0, 3}, {798, 723}, false},
    {"OnePlayerLivesLeftFarRight", true, {1, 0}, {900, 900}, false},
    {"OnePlayerIgnoresPlayerTwo", true, {0, 3}, {850, 400}, true},
    {"TwoPlayersBothGone", false, {0, 0}, {799, 850}, true},
    {"TwoPlayersOneStillIn", false, {0, 2}, {850, 400}, false},
    {"TwoPlayersOneStillSliding", false, {0, 0}, {850, 700}, false},
};

// Each instantiated test takes its case's name.
INSTANTIATE_TEST_SUITE_P(Cases, GameOverTest, ::testing::ValuesIn(GAME_OVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepTest, AFrameAllocatesNothing) {
    // The first frame, left uncounted, starts the game with these keys held; F2 is then let go.
    press({platform::VKEY_F2, platform::VKEY_SPACE, platform::VKEY_NUMPAD2, platform::VKEY_C});
    frame();
    release({platform::VKEY_F2});
    counting = true;
    for (int i = 0; i < 2000; ++i) {
        // Esc halfway through ends the game, so both game frames and attract frames are measured.
        if (i == 1000) press({platform::VKEY_ESCAPE});
        frame();
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    // The counter does count: this allocation shows up.
    counting = true;
    // 100 characters are more than the common standard libraries keep inside a std::string, so
    // this constructor allocates.
    std::string* probe = new std::string(100, 'x');
    counting = false;
    delete probe;
    EXPECT_GT(allocations, 0);
}

} // namespace
