// The game: one record holding a game, the key mapping and the per-frame step. The step draws
// nothing itself; at fixed points it calls the drawing of game/draw.h with playfield positions
// (x 0 to 800 rightwards, y 0 to 600 downwards), so updating and drawing interleave in one pass.
#pragma once

#include <cstdint>

namespace game {

constexpr int BALL_COUNT = 11;
constexpr int SHIP_COUNT = 2;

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

// The one game of the run.
extern GameState gameState;

// Sets the 32-bit state of the game's random generator.
void seedRandom(std::uint32_t seed);
// The generator's current 32-bit state.
std::uint32_t randomState();
// One draw of the 15-bit generator: 0 to 32767.
int nextRandom();
// One draw scaled to the range from a to b (either may be the larger).
double randomRange(float a, float b);

// Parks every ball at a random place and gives both ships a fresh start; leaves running,
// onePlayer, attractTimer and showCreditsScreen as they are.
void resetGame();
// Reads the keys for this frame: 256 bytes indexed by virtual-key code, non-zero while down.
void readInput(const unsigned char keyState[256]);
// One frame of the game or of the attract mode, with its drawing.
void stepGame();

// The steps stepGame is made of.
void updateShips();
bool shipTouchesBalls(int x, int y, float r, float g, float b);
void moveShips();
void releaseWave();
void updateBalls();
void updateShots();
// Returns the points scored, 0 for a miss.
int shotHitsBall(int x, int y);
void parkBall(int index);

} // namespace game
