/*
 * Checks how readInput turns the 256-byte key array into ship moves, fire requests, game starts
 * and game ends, on the GameTest fixture, whose game is reset from TEST_SEED before each test. A
 * table of cases gives each key combination with the dx and fire request expected for each player.
 * The other tests set gameState fields by hand to put a game running or in attract mode, press
 * keys, and call readInput once. Only the last test runs whole frames through frame(), because a
 * game's end and the next start happen on different frames.
 */
#include "tests/game/game_fixture.h"

#include <vector>

using namespace game;

namespace {

using namespace platform;

// One row of the key table. player1Dx and player2Dx are the speeds readInput writes: -3 for left,
// 3 for right, 0 for no direction key.
struct InputCase {
    const char* name;
    bool onePlayer;
    std::vector<unsigned char> keys;
    int player1Dx;
    bool player1Fires;
    int player2Dx;
    bool player2Fires;
};

class InputTableTest : public GameTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputTableTest, MapsKeysToShipActions) {
    const InputCase& c = GetParam();
    gameState.running = 1;
    gameState.onePlayer = c.onePlayer ? 1 : 0;
    // 99 is a dx no key produces, so a ship that still has it was never written by readInput; in
    // one-player rows this shows that player 2 is left alone.
    for (PlayerShip& ship : gameState.ships) ship.dx = 99;
    for (unsigned char key : c.keys) keyState[key] = 1;

    readInput(keyState);

    EXPECT_EQ(gameState.ships[0].dx, c.player1Dx);
    EXPECT_EQ(gameState.ships[0].fireRequest, c.player1Fires ? 1 : 0);
    // In a one-player game player 2's record is not touched at all.
    EXPECT_EQ(gameState.ships[1].dx, c.onePlayer ? 99 : c.player2Dx);
    EXPECT_EQ(gameState.ships[1].fireRequest, c.player2Fires ? 1 : 0);
    EXPECT_EQ(gameState.running, 1);
}

// The two "WinsOver" rows hold both directions at once and expect the left move, whichever key
// comes first in the row.
const InputCase INPUT_CASES[] = {
    {"NoKeys", false, {}, 0, false, 0, false},
    {"Z", false, {VKEY_Z}, -3, false, 0, false},
    {"LeftArrow", false, {VKEY_LEFT}, -3, false, 0, false},
    {"C", false, {VKEY_C}, 3, false, 0, false},
    {"RightArrow", false, {VKEY_RIGHT}, 3, false, 0, false},
    {"LeftWinsOverRight", false, {VKEY_RIGHT, VKEY_Z}, -3, false, 0, false},
    {"X", false, {VKEY_X}, 0, true, 0, false},
    {"DownArrow", false, {VKEY_DOWN}, 0, true, 0, false},
    {"Ctrl", false, {VKEY_CONTROL}, 0, true, 0, false},
    {"Space", false, {VKEY_SPACE}, 0, true, 0, false},
    {"Keypad1", false, {VKEY_NUMPAD1}, 0, false, -3, false},
    {"Keypad3", false, {VKEY_NUMPAD3}, 0, false, 3, false},
    {"Keypad1WinsOverKeypad3", false, {VKEY_NUMPAD3, VKEY_NUMPAD1}, 0, false, -3, false},
    {"Keypad2", false, {VKEY_NUMPAD2}, 0, false, 0, true},
    {"BothPlayersAtOnce",
     false,
     {VKEY_C, VKEY_SPACE, VKEY_NUMPAD1, VKEY_NUMPAD2},
     3,
     true,
     -3,
     true},
    {"OnePlayerIgnoresPlayer2Keys",
     true,
     {VKEY_NUMPAD1, VKEY_NUMPAD2, VKEY_LEFT},
     -3,
     false,
     0,
     false},
    {"OtherKeysDoNothing", false, {VKEY_A, VKEY_UP, VKEY_RETURN, VKEY_NUMPAD0}, 0, false, 0, false},
};

// Each case is named by its name field, so a failure is reported as, for example,
// Keys/InputTableTest.MapsKeysToShipActions/LeftArrow.
INSTANTIATE_TEST_SUITE_P(Keys, InputTableTest, ::testing::ValuesIn(INPUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using InputTest = GameTest;

// With no fire key held, readInput leaves a pending request of 1 in place: it sets requests but
// never clears them.
TEST_F(InputTest, FireRequestIsOnlyEverSetByInput) {
    gameState.running = 1;
    gameState.ships[0].fireRequest = 1;
    readInput(keyState);
    EXPECT_EQ(gameState.ships[0].fireRequest, 1);
}

TEST_F(InputTest, F1StartsAOnePlayerGameWithAFreshReset) {
    gameState.ships[0].score = 55;
    gameState.wave = 7;
    // The reset a start key runs draws from the generator, so a changed state shows that the reset
    // happened.
    const std::uint32_t before = theGame.random;
    press({VKEY_F1});
    readInput(keyState);
    EXPECT_EQ(gameState.running, 1);
    EXPECT_EQ(gameState.onePlayer, 1);
    EXPECT_EQ(gameState.ships[0].score, 0);
    EXPECT_EQ(gameState.wave, 0);
    EXPECT_NE(theGame.random, before);
}

TEST_F(InputTest, F2StartsATwoPlayerGame) {
    gameState.onePlayer = 1;
    press({VKEY_F2});
    readInput(keyState);
    EXPECT_EQ(gameState.running, 1);
    EXPECT_EQ(gameState.onePlayer, 0);
}

// The expected game comes from two resets from the same seed. Holding both start keys must match
// it in generator state and in randomly placed balls, as if each key ran its own reset, with F2's
// two-player mode winning.
TEST_F(InputTest, F1AndF2TogetherStartATwoPlayerGameAfterTwoResets) {
    seedRandom(TEST_SEED);
    resetGame();
    resetGame();
    const GameState twoResets = gameState;
    const std::uint32_t stateAfterTwoResets = theGame.random;

    // gameState goes back to program start and the generator is reseeded, so both paths begin from
    // the same point.
    gameState = programStartGameState();
    seedRandom(TEST_SEED);
    press({VKEY_F1, VKEY_F2});
    readInput(keyState);

    EXPECT_EQ(gameState.running, 1);
    EXPECT_EQ(gameState.onePlayer, 0);
    EXPECT_EQ(theGame.random, stateAfterTwoResets);
    // Ball 5's x and phase are compared as a sample of the positions the resets drew.
    EXPECT_EQ(gameState.balls[5].x, twoResets.balls[5].x);
    EXPECT_EQ(gameState.balls[5].phase, twoResets.balls[5].phase);
}

TEST_F(InputTest, StartKeysAreIgnoredDuringAGame) {
    gameState.running = 1;
    gameState.onePlayer = 1;
    gameState.ships[0].score = 12;
    press({VKEY_F1, VKEY_F2});
    readInput(keyState);
    EXPECT_EQ(gameState.onePlayer, 1);
    EXPECT_EQ(gameState.ships[0].score, 12);
}

TEST_F(InputTest, EscEndsAGameAtOnceButStillTakesTheFrameInput) {
    gameState.running = 1;
    press({VKEY_ESCAPE, VKEY_C, VKEY_X});
    readInput(keyState);
    EXPECT_EQ(gameState.running, 0);
    EXPECT_EQ(gameState.ships[0].dx, 3);
    EXPECT_EQ(gameState.ships[0].fireRequest, 1);
}

TEST_F(InputTest, EscInAttractModeDoesNothing) {
    const GameState before = gameState;
    press({VKEY_ESCAPE, VKEY_LEFT, VKEY_X});
    readInput(keyState);
    EXPECT_EQ(gameState.running, 0);
    EXPECT_EQ(gameState.ships[0].dx, before.ships[0].dx);
    EXPECT_EQ(gameState.ships[0].fireRequest, 0);
}

// F1 stays held across all three frames. The second frame ends the game but keeps score 31 on
// show. The third frame starts a new game, and it has wave 1 rather than the reset's 0 because
// that frame's step follows the start.
TEST_F(InputTest, StartKeyHeldAsAGameEndsStartsTheNextGameOnTheFollowingFrame) {
    press({VKEY_F1});
    frame();
    ASSERT_EQ(gameState.running, 1);
    // Player 1 has lost its last life and slid out on this frame's step.
    gameState.ships[0].lives = 0;
    gameState.ships[0].y = 569;
    gameState.ships[0].x = 799;
    gameState.ships[0].score = 31;
    frame();
    EXPECT_EQ(gameState.running, 0);
    EXPECT_EQ(gameState.ships[0].score, 31);

    frame();
    EXPECT_EQ(gameState.running, 1);
    EXPECT_EQ(gameState.onePlayer, 1);
    EXPECT_EQ(gameState.ships[0].score, 0);
    EXPECT_EQ(gameState.ships[0].lives, 3);
    EXPECT_EQ(gameState.wave, 1);
}

} // namespace
