// The local keys become one player's input; both inputs become the key state the game steps.
#include <gtest/gtest.h>

#include <vector>

#include "game/game.h"
#include "game/recording.h"
#include "netplay/input.h"
#include "platform/keys.h"

using namespace netplay;
using namespace platform;

namespace {

struct KeysCase {
    const char* name;
    std::vector<unsigned char> down;
    std::uint8_t bits;
};

const KeysCase KEYS_CASES[] = {
    {"nothing", {}, 0},
    {"Z", {VKEY_Z}, INPUT_LEFT},
    {"Left", {VKEY_LEFT}, INPUT_LEFT},
    {"C", {VKEY_C}, INPUT_RIGHT},
    {"Right", {VKEY_RIGHT}, INPUT_RIGHT},
    {"X", {VKEY_X}, INPUT_FIRE},
    {"Down", {VKEY_DOWN}, INPUT_FIRE},
    {"Ctrl", {VKEY_CONTROL}, INPUT_FIRE},
    {"Space", {VKEY_SPACE}, INPUT_FIRE},
    {"F1", {VKEY_F1}, INPUT_START_ONE},
    {"F2", {VKEY_F2}, INPUT_START_TWO},
    {"Esc", {VKEY_ESCAPE}, INPUT_END},
    {"left and right both", {VKEY_Z, VKEY_RIGHT}, INPUT_LEFT | INPUT_RIGHT},
    {"everything at once",
     {VKEY_LEFT, VKEY_C, VKEY_SPACE, VKEY_F1, VKEY_F2, VKEY_ESCAPE},
     INPUT_KEY_BITS},
    // The local machine's second player has no place in a network game.
    {"keypad keys", {VKEY_NUMPAD1, VKEY_NUMPAD2, VKEY_NUMPAD3}, 0},
    {"keys the rules never read", {VKEY_A, VKEY_RETURN, VKEY_F4, VKEY_UP}, 0},
    // A pause is asked for through the session, once a press, not read from the held keys.
    {"the pause and music keys", {VKEY_P, VKEY_PAUSE, VKEY_M, VKEY_ADD}, 0},
};

TEST(NetplayInput, LocalKeysBecomeTheInputOfPlayerOnesKeys) {
    for (const KeysCase& c : KEYS_CASES) {
        unsigned char keys[256] = {};
        for (unsigned char key : c.down) keys[key] = 0x80; // any non-zero value is down
        EXPECT_EQ(inputFromKeys(keys).bits, c.bits) << c.name;
    }
}

struct BuildCase {
    const char* name;
    std::uint8_t host;
    std::uint8_t joiner;
    std::vector<unsigned char> down;
};

const BuildCase BUILD_CASES[] = {
    {"nothing", 0, 0, {}},
    {"host moves and fires", INPUT_LEFT | INPUT_FIRE, 0, {VKEY_LEFT, VKEY_X}},
    {"host right", INPUT_RIGHT, 0, {VKEY_RIGHT}},
    {"joiner on the keypad", 0, INPUT_LEFT | INPUT_FIRE, {VKEY_NUMPAD1, VKEY_NUMPAD2}},
    {"joiner right", 0, INPUT_RIGHT, {VKEY_NUMPAD3}},
    {"F1 from the host", INPUT_START_ONE, 0, {VKEY_F1}},
    {"F2 from the joiner", 0, INPUT_START_TWO, {VKEY_F2}},
    {"Esc from the joiner", 0, INPUT_END, {VKEY_ESCAPE}},
    {"shared keys from both", INPUT_END | INPUT_START_TWO, INPUT_END, {VKEY_ESCAPE, VKEY_F2}},
    // A pause asked for is no key of the game.
    {"everything, with pauses asked for",
     0xFF,
     0xFF,
     {VKEY_LEFT, VKEY_RIGHT, VKEY_X, VKEY_NUMPAD1, VKEY_NUMPAD3, VKEY_NUMPAD2, VKEY_F1, VKEY_F2,
      VKEY_ESCAPE}},
};

TEST(NetplayInput, BothInputsBecomeExactlyTheirKeysInTheGamesKeyState) {
    for (const BuildCase& c : BUILD_CASES) {
        unsigned char keys[256];
        // Whatever the buffer held before is overwritten.
        for (unsigned char& key : keys) key = 7;
        buildKeyState(Input{c.host}, Input{c.joiner}, keys);
        unsigned char expected[256] = {};
        for (unsigned char key : c.down) expected[key] = 1;
        for (int key = 0; key < 256; ++key)
            EXPECT_EQ(keys[key], expected[key]) << c.name << ", key " << key;
        // A recording keeps only the keys the rules read, so nothing else may be set.
        for (unsigned char key : c.down) EXPECT_TRUE(game::rulesReadKey(key)) << c.name;
    }
}

TEST(NetplayInput, TheBuiltKeysMoveEachPlayersShipInATwoPlayerGame) {
    game::Game game;
    game::seedRandom(game, 5);
    game::resetGame(game);
    unsigned char keys[256];
    buildKeyState(Input{}, Input{INPUT_START_TWO}, keys);
    game::stepFrame(game, keys);
    ASSERT_TRUE(game.state.running);
    ASSERT_FALSE(game.state.onePlayer);

    buildKeyState(Input{INPUT_RIGHT | INPUT_FIRE}, Input{INPUT_LEFT}, keys);
    game::readInput(game, keys);
    EXPECT_GT(game.state.ships[0].dx, 0);
    EXPECT_EQ(game.state.ships[0].fireRequest, 1);
    EXPECT_LT(game.state.ships[1].dx, 0);
    EXPECT_EQ(game.state.ships[1].fireRequest, 0);

    buildKeyState(Input{}, Input{INPUT_END}, keys);
    game::readInput(game, keys);
    EXPECT_FALSE(game.state.running) << "the joiner's Esc ends the game for both";
}

} // namespace
