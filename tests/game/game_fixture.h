// Shared set-up for the game tests: a fresh game at program start, a key array, and helpers to
// place balls and to steer the random generator.
#pragma once

#include "game/game.h"
#include "platform/keys.h"
#include "tests/game/recording_draw.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>

constexpr std::uint32_t TEST_SEED = 20240611;

// The seed that makes the generator's draw number `draw` (1 for the next one) yield `value`.
std::uint32_t seedForDraw(int draw, int value);

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::gameState = game::programStartGameState();
        game::seedRandom(TEST_SEED);
        game::resetGame();
        clearDrawCalls();
    }

    void press(std::initializer_list<unsigned char> keys) {
        for (unsigned char key : keys) keyState[key] = 1;
    }
    void release(std::initializer_list<unsigned char> keys) {
        for (unsigned char key : keys) keyState[key] = 0;
    }
    void releaseAll() {
        for (unsigned char& key : keyState) key = 0;
    }

    // One frame as the frame driver runs it.
    void frame() {
        game::readInput(keyState);
        game::stepGame();
    }

    // Starts a game by its start key and lets go of the key again, without running a frame.
    void startGame(bool onePlayer) {
        const unsigned char key = onePlayer ? platform::VKEY_F1 : platform::VKEY_F2;
        keyState[key] = 1;
        game::readInput(keyState);
        keyState[key] = 0;
    }

    // Puts ball i in play at (x, y) with y from 58 to 521, hanging at the top of an arc that
    // does not advance and moving nowhere, so that it stays there frame after frame. The
    // amplitude is one more than the height: the sine at phase 256 is a hair below 1.
    static void placeBall(int i, int x, int y) {
        game::Ball& ball = game::gameState.balls[i];
        ball.x = x;
        ball.y = y;
        ball.parked = 0;
        ball.dx = 0;
        ball.phase = 256;
        ball.phaseStep = 0;
        ball.amplitude = 521 - y + 1;
    }

    // Moves every ball to the right half of the playfield, away from a shot fired at the left.
    static void keepBallsRight() {
        for (game::Ball& ball : game::gameState.balls) ball.x = 600;
    }

    unsigned char keyState[256] = {};
};
