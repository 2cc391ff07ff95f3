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

// A game at program start, reset from TEST_SEED. The rules' functions are members here, over the
// fixture's game, so a test reads as the rules do; what a step shows is recorded
// (recording_draw.h).
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        theGame = game::Game{};
        seedRandom(TEST_SEED);
        resetGame();
        clearDrawCalls();
    }

    void seedRandom(std::uint32_t seed) { game::seedRandom(theGame, seed); }
    int nextRandom() { return game::nextRandom(theGame); }
    double randomRange(float a, float b) { return game::randomRange(theGame, a, b); }
    void resetGame() { game::resetGame(theGame); }
    void readInput(const unsigned char keys[256]) { game::readInput(theGame, keys); }
    void stepGame() { recordPicture(game::stepGame(theGame)); }
    void updateShips() {
        shown([&](game::Picture& picture) { game::updateShips(theGame, picture); });
    }
    bool shipTouchesBalls(int ship) {
        bool touched = false;
        shown([&](game::Picture& picture) {
            touched = game::shipTouchesBalls(theGame, picture, ship);
        });
        return touched;
    }
    void moveShips() { game::moveShips(theGame); }
    void releaseWave() { game::releaseWave(theGame); }
    void updateBalls() {
        shown([&](game::Picture& picture) { game::updateBalls(theGame, picture); });
    }
    void updateShots() {
        shown([&](game::Picture& picture) { game::updateShots(theGame, picture); });
    }
    int shotHitsBall(int x, int y) {
        int points = 0;
        shown([&](game::Picture& picture) { points = game::shotHitsBall(theGame, picture, x, y); });
        return points;
    }
    void parkBall(int index) { game::parkBall(theGame, index); }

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
    void frame() { recordPicture(game::stepFrame(theGame, keyState)); }

    // Starts a game by its start key and lets go of the key again, without running a frame.
    void startGame(bool onePlayer) {
        const unsigned char key = onePlayer ? platform::VKEY_F1 : platform::VKEY_F2;
        keyState[key] = 1;
        readInput(keyState);
        keyState[key] = 0;
    }

    // Puts ball i in play at (x, y) with y from 58 to 521, hanging at the top of an arc that
    // does not advance and moving nowhere, so that it stays there frame after frame. The
    // amplitude is one more than the height: the sine at phase 256 is a hair below 1.
    void placeBall(int i, int x, int y) {
        game::Ball& ball = gameState.balls[i];
        ball.x = x;
        ball.y = y;
        ball.parked = 0;
        ball.dx = 0;
        ball.phase = 256;
        ball.phaseStep = 0;
        ball.amplitude = 521 - y + 1;
    }

    // Moves every ball to the right half of the playfield, away from a shot fired at the left.
    void keepBallsRight() {
        for (game::Ball& ball : gameState.balls) ball.x = 600;
    }

    game::Game theGame;
    game::GameState& gameState = theGame.state;
    unsigned char keyState[256] = {};

  private:
    // Runs one of the step's parts with a picture of its own and records what it showed.
    template <typename Part> void shown(Part part) {
        game::Picture picture;
        part(picture);
        recordPicture(picture);
    }
};
