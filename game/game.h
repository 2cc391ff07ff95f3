// The game: one value holding a game and its random generator, the key mapping and the
// per-frame step. The step updates the value and hands back what the frame shows (a Picture); it
// draws nothing itself, and keeps no state of its own, so a copy of the value is a saved game and
// an assignment restores it.
#pragma once

#include <cstdint>

#include "game/limits.h"
#include "game/picture.h"

namespace game {

// The version of the rules: any change to what a step makes of a game and its keys is a new
// version, since recordings of the old rules would no longer replay.
constexpr std::uint32_t RULES_VERSION = 1;

// 3.141592 / 512: 512 phase units cover half a sine period.
constexpr double PHASE_RADIANS = 0.006135921875;

// Frames each title screen stays in the attract mode.
constexpr int TITLE_SCREEN_FRAMES = 600;

struct Shot {
    // Both -1 while idle; both positive while in flight.
    std::int32_t x;
    std::int32_t y;

    bool operator==(const Shot&) const = default;
};

struct Ball {
    // Top-left corner of the ball's 25-unit box.
    std::int32_t x;
    std::int32_t y;
    // Position in the bounce cycle; the height is amplitude * sin(phase * PHASE_RADIANS).
    std::int32_t phase;
    std::int32_t amplitude;
    std::int32_t dx;
    std::int32_t phaseStep;
    // 1 while the ball waits in the strip at the top, 0 while in play.
    std::uint8_t parked;

    bool operator==(const Ball&) const = default;
};

struct PlayerShip {
    std::int32_t x;
    // The ship's base line.
    std::int32_t y;
    // This frame's step: -3, 0 or 3.
    std::int32_t dx;
    std::uint8_t fireRequest;
    std::int32_t lives;
    std::int32_t score;
    Shot shot;

    bool operator==(const PlayerShip&) const = default;
};

struct GameState {
    // Ball 0 is the black ball.
    Ball balls[BALL_COUNT];
    // Ship 0 is player 1, ship 1 player 2.
    PlayerShip ships[SHIP_COUNT];
    // 0 means attract mode.
    std::uint8_t running;
    // The current (or last) game has one player.
    std::uint8_t onePlayer;
    // Balls released at each wave.
    std::int32_t wave;
    // Widens the range of phase steps given to parked balls.
    std::int32_t pace;
    // Bounce height lost at each floor touch.
    std::int32_t bounceLoss;
    // Frames left before the title screens swap.
    std::int32_t attractTimer;
    // Which title screen the attract mode draws.
    std::uint8_t showCreditsScreen;

    bool operator==(const GameState&) const = default;
};

// The game as it is when the program starts: all zero, with the credits screen to show first.
constexpr GameState programStartGameState() {
    GameState state{};
    state.showCreditsScreen = 1;
    return state;
}

// The whole game: its state and its random generator's.
struct Game {
    GameState state = programStartGameState();
    // The generator's 32-bit state.
    std::uint32_t random = 0;

    bool operator==(const Game&) const = default;
};

// Sets the 32-bit state of the game's random generator.
void seedRandom(Game& game, std::uint32_t seed);
// One draw of the 15-bit generator: 0 to 32767.
int nextRandom(Game& game);
// One draw scaled to the range from a to b (either may be the larger).
double randomRange(Game& game, float a, float b);

// Parks every ball at a random place and gives both ships a fresh start; leaves running,
// onePlayer, attractTimer and showCreditsScreen as they are.
void resetGame(Game& game);
// Reads the keys for this frame: 256 bytes indexed by virtual-key code, non-zero while down.
void readInput(Game& game, const unsigned char keyState[256]);
// One frame of the game or of the attract mode; returns what the frame shows.
Picture stepGame(Game& game);
// A whole frame: the keys read, then the step.
Picture stepFrame(Game& game, const unsigned char keyState[256]);

// A 64-bit checksum of the whole game over a fixed layout of its values (see
// docs/recording-format.md): the same game gives the same checksum on every build, whatever
// its padding and byte order.
std::uint64_t checksum(const Game& game);

// The steps stepGame is made of, adding what they show to the picture.
void updateShips(Game& game, Picture& picture);
bool shipTouchesBalls(Game& game, Picture& picture, int ship);
void moveShips(Game& game);
void releaseWave(Game& game);
void updateBalls(Game& game, Picture& picture);
void updateShots(Game& game, Picture& picture);
// Returns the points scored, 0 for a miss.
int shotHitsBall(Game& game, Picture& picture, int x, int y);
void parkBall(Game& game, int index);

} // namespace game
