#include "game/game.h"

#include "game/draw.h"
#include "platform/keys.h"

#include <cmath>

namespace game {

using namespace platform;

constinit GameState gameState = programStartGameState();

namespace {

constexpr int BLACK_BALL_POINTS = 10;
constexpr int BALL_POINTS = 1;

constexpr int SHIP_STEP = 3;
constexpr int SHIP_LEFT_LIMIT = 45;
constexpr int SHIP_RIGHT_LIMIT = 754;
constexpr int SHIP_START_Y = 545;
constexpr int SHIP_START_X[SHIP_COUNT] = {37, 723};
constexpr int SHIP_LIVES = 3;
constexpr int SHIP_DROP_PER_LIFE = 4;
constexpr int SHIP_SUNK_Y = 569;
constexpr int SHIP_GONE_X = 800;
constexpr int SHIP_SLIDE_END_X = 840;
constexpr float SHIP_COLOUR[SHIP_COUNT][3] = {{0.5f, 1.0f, 0.75f}, {1.0f, 0.75f, 0.5f}};
// Squared distance below which a ball touches a ship.
constexpr int SHIP_TOUCH_DISTANCE_SQUARED = 2400;

constexpr int SHOT_START_Y = 496;
constexpr int SHOT_STEP = 5;
constexpr int SHOT_END_Y = 58;

constexpr int BALL_SIZE = 25;
// A ball's centre from its top-left corner, in whole units.
constexpr int HALF_BALL = BALL_SIZE / 2;
constexpr int BALL_LEFT_WALL = 5;
constexpr int BALL_RIGHT_WALL = 770;
constexpr int PARKED_BASE_Y = 28;
constexpr int PARKED_AMPLITUDE = 23;
constexpr int PARKED_X_OFFSET = 10;
constexpr int PARKED_X_RANGE = 755;
constexpr int FALL_IN_END_Y = 58;
constexpr int FALL_IN_STEP = 2;
constexpr int FLOOR_Y = 521;
constexpr int RELEASE_PHASE = 256;
constexpr int RELEASE_AMPLITUDE = 463;
constexpr int MINIMUM_AMPLITUDE = 32;
constexpr int PHASE_CYCLE = 512;

// Each wave raises the pace by 1 up to 17 and the bounce loss by 4 up to 50.
constexpr int START_PACE = 4;
constexpr int LAST_RAISED_PACE = 16;
constexpr int START_BOUNCE_LOSS = 6;
constexpr int BOUNCE_LOSS_STEP = 4;
constexpr int LAST_RAISED_BOUNCE_LOSS = 48;

// 1 / 32767 as the generator's scale.
constexpr double RANDOM_SCALE = 3.051850947599719e-05;

std::uint32_t generatorState = 0;

int truncated(double value) {
    return static_cast<int>(value);
}

int bounceHeight(int amplitude, int phase) {
    return truncated(amplitude * std::sin(phase * PHASE_RADIANS));
}

// Two draws: the sign from the first, a step of 1 or 2 from the second.
int drawDirection() {
    if (randomRange(0.0f, 1.0f) >= 0.5) return truncated(randomRange(1.0f, 2.9f));
    return truncated(randomRange(-1.0f, -2.9f));
}

int drawPhaseStep() {
    return truncated(randomRange(2.0f, static_cast<float>(gameState.pace * 0.5)));
}

int drawParkedX() {
    return PARKED_X_OFFSET + truncated(PARKED_X_RANGE * randomRange(0.0f, 1.0f));
}

bool keyDown(const unsigned char keyState[256], unsigned char key) {
    return keyState[key] != 0;
}

// Player 2 takes part only in a two-player game.
int shipsInGame() {
    return gameState.onePlayer ? 1 : SHIP_COUNT;
}

bool shotInFlight(const Shot& shot) {
    return shot.x > 0 && shot.y > 0;
}
bool shotIdle(const Shot& shot) {
    return shot.x < 0 && shot.y < 0;
}
void makeIdle(Shot& shot) {
    shot = Shot{-1, -1};
}

bool shipGone(const PlayerShip& ship) {
    return ship.lives <= 0 && ship.x >= SHIP_GONE_X;
}

void drawScoreLine() {
    drawScores(gameState.ships[0].score, gameState.ships[1].score, gameState.onePlayer != 0);
}

} // namespace

void seedRandom(std::uint32_t seed) {
    generatorState = seed;
}

std::uint32_t randomState() {
    return generatorState;
}

int nextRandom() {
    generatorState = generatorState * 214013u + 2531011u;
    return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

double randomRange(float a, float b) {
    // The bounds and their difference stay in single precision; only the scaling is double.
    const float span = b - a;
    return nextRandom() * RANDOM_SCALE * span + a;
}

void resetGame() {
    gameState.pace = START_PACE;
    for (int i = 0; i < BALL_COUNT; ++i) {
        Ball& ball = gameState.balls[i];
        ball.phase = truncated(randomRange(0.0f, 1.0f) * PHASE_CYCLE);
        ball.x = drawParkedX();
        ball.amplitude = PARKED_AMPLITUDE;
        ball.y = PARKED_BASE_Y - bounceHeight(PARKED_AMPLITUDE, ball.phase);
        ball.dx = drawDirection();
        ball.parked = 1;
        ball.phaseStep = drawPhaseStep();
    }
    for (int i = 0; i < SHIP_COUNT; ++i) {
        PlayerShip& ship = gameState.ships[i];
        ship.score = 0;
        ship.lives = SHIP_LIVES;
        ship.y = SHIP_START_Y;
        ship.fireRequest = 0;
        ship.dx = 0;
        ship.x = SHIP_START_X[i];
        makeIdle(ship.shot);
    }
    gameState.wave = 0;
    gameState.bounceLoss = START_BOUNCE_LOSS;
}

void readInput(const unsigned char keyState[256]) {
    if (gameState.running) {
        if (!gameState.onePlayer) {
            PlayerShip& player2 = gameState.ships[1];
            if (keyDown(keyState, VKEY_NUMPAD1))
                player2.dx = -SHIP_STEP;
            else if (keyDown(keyState, VKEY_NUMPAD3))
                player2.dx = SHIP_STEP;
            else
                player2.dx = 0;
            if (keyDown(keyState, VKEY_NUMPAD2)) player2.fireRequest = 1;
        }
        PlayerShip& player1 = gameState.ships[0];
        if (keyDown(keyState, VKEY_Z) || keyDown(keyState, VKEY_LEFT))
            player1.dx = -SHIP_STEP;
        else if (keyDown(keyState, VKEY_C) || keyDown(keyState, VKEY_RIGHT))
            player1.dx = SHIP_STEP;
        else
            player1.dx = 0;
        if (keyDown(keyState, VKEY_X) || keyDown(keyState, VKEY_DOWN) ||
            keyDown(keyState, VKEY_CONTROL) || keyDown(keyState, VKEY_SPACE))
            player1.fireRequest = 1;
        if (keyDown(keyState, VKEY_ESCAPE)) gameState.running = 0;
        return;
    }
    // Both start keys held: the second reset wins, so the game has two players.
    if (keyDown(keyState, VKEY_F1)) {
        gameState.onePlayer = 1;
        resetGame();
        gameState.running = 1;
    }
    if (keyDown(keyState, VKEY_F2)) {
        gameState.onePlayer = 0;
        resetGame();
        gameState.running = 1;
    }
}

void stepGame() {
    if (gameState.running) {
        drawPlayfieldFrame();
        updateShips();
        moveShips();
        releaseWave();
        updateBalls();
        updateShots();
        drawScoreLine();
        const bool over = gameState.onePlayer
                              ? shipGone(gameState.ships[0])
                              : shipGone(gameState.ships[0]) && shipGone(gameState.ships[1]);
        if (over) gameState.running = 0;
        return;
    }
    drawPlayfieldFrame();
    drawScoreLine();
    updateBalls();
    if (gameState.showCreditsScreen)
        drawCreditsScreen();
    else
        drawControlsScreen();
    gameState.attractTimer -= 1;
    if (gameState.attractTimer <= 0) {
        gameState.attractTimer = TITLE_SCREEN_FRAMES;
        gameState.showCreditsScreen = gameState.showCreditsScreen ? 0 : 1;
    }
}

void updateShips() {
    for (int i = 0; i < shipsInGame(); ++i) {
        PlayerShip& ship = gameState.ships[i];
        if (ship.lives <= 0) {
            if (ship.y < SHIP_SUNK_Y) {
                ship.y += 1;
            } else if (ship.x < SHIP_SLIDE_END_X) {
                // Sliding away overrides this frame's steering.
                ship.x += 1;
                ship.dx = 0;
            }
        }
        if (ship.x < SHIP_GONE_X) {
            const float* colour = SHIP_COLOUR[i];
            if (shipTouchesBalls(ship.x, ship.y, colour[0], colour[1], colour[2]) &&
                ship.lives > 0) {
                ship.lives -= 1;
                ship.y += SHIP_DROP_PER_LIFE;
            }
        }
    }
}

bool shipTouchesBalls(int x, int y, float r, float g, float b) {
    drawShip(x, y, r, g, b);
    bool touched = false;
    for (int i = 0; i < BALL_COUNT; ++i) {
        const Ball& ball = gameState.balls[i];
        const std::int64_t across = ball.x - x + HALF_BALL;
        const std::int64_t down = ball.y - y + HALF_BALL;
        if (across * across + down * down < SHIP_TOUCH_DISTANCE_SQUARED) {
            parkBall(i);
            touched = true;
        }
    }
    return touched;
}

void moveShips() {
    for (int i = 0; i < shipsInGame(); ++i) {
        PlayerShip& ship = gameState.ships[i];
        ship.x += ship.dx;
        if (ship.x <= SHIP_LEFT_LIMIT)
            ship.x = SHIP_LEFT_LIMIT;
        else if (ship.x >= SHIP_RIGHT_LIMIT && ship.lives > 0)
            ship.x = SHIP_RIGHT_LIMIT;
        if (ship.fireRequest == 1 && shotIdle(ship.shot)) {
            ship.shot.y = SHOT_START_Y;
            ship.shot.x = ship.x;
        }
        ship.fireRequest = 0;
    }
}

void releaseWave() {
    for (const Ball& ball : gameState.balls) {
        if (!ball.parked) return;
    }
    if (gameState.wave < BALL_COUNT) gameState.wave += 1;
    if (gameState.bounceLoss <= LAST_RAISED_BOUNCE_LOSS) gameState.bounceLoss += BOUNCE_LOSS_STEP;
    if (gameState.pace <= LAST_RAISED_PACE) gameState.pace += 1;
    for (int i = 0; i < gameState.wave; ++i) {
        Ball& ball = gameState.balls[i];
        ball.phase = RELEASE_PHASE;
        ball.amplitude = RELEASE_AMPLITUDE;
        ball.parked = 0;
    }
}

void updateBalls() {
    for (int i = 0; i < BALL_COUNT; ++i) {
        Ball& ball = gameState.balls[i];
        if (ball.parked) {
            ball.y = PARKED_BASE_Y - bounceHeight(ball.amplitude, ball.phase);
            ball.phase = (ball.phase + ball.phaseStep) % PHASE_CYCLE;
        } else if (ball.y < FALL_IN_END_Y) {
            ball.y += FALL_IN_STEP;
        } else {
            ball.y = FLOOR_Y - bounceHeight(ball.amplitude, ball.phase);
            ball.phase = (ball.phase + ball.phaseStep) % PHASE_CYCLE;
            // Only a phase landing exactly on 0 counts as a floor touch that costs height.
            if (ball.phase == 0) {
                ball.amplitude -= gameState.bounceLoss;
                if (ball.amplitude < MINIMUM_AMPLITUDE) ball.amplitude = MINIMUM_AMPLITUDE;
            }
        }
        ball.x += ball.dx;
        if (ball.x <= BALL_LEFT_WALL || ball.x >= BALL_RIGHT_WALL) ball.dx = -ball.dx;
        drawBall(ball.x, ball.y, i);
    }
}

void updateShots() {
    for (int i = 0; i < shipsInGame(); ++i) {
        PlayerShip& ship = gameState.ships[i];
        Shot& shot = ship.shot;
        if (!shotInFlight(shot)) continue;
        const int points = shotHitsBall(shot.x, shot.y);
        if (points > 0) {
            ship.score += points;
            makeIdle(shot);
            continue;
        }
        shot.y -= SHOT_STEP;
        if (shot.y <= SHOT_END_Y) makeIdle(shot);
    }
}

int shotHitsBall(int x, int y) {
    drawShot(x, y);
    for (int i = 0; i < BALL_COUNT; ++i) {
        const Ball& ball = gameState.balls[i];
        if (ball.y + BALL_SIZE >= y && ball.y <= y + BALL_SIZE && ball.x + BALL_SIZE >= x &&
            ball.x <= x) {
            parkBall(i);
            return i == 0 ? BLACK_BALL_POINTS : BALL_POINTS;
        }
    }
    return 0;
}

void parkBall(int index) {
    Ball& ball = gameState.balls[index];
    ball.parked = 1;
    ball.amplitude = PARKED_AMPLITUDE;
    ball.x = drawParkedX();
    ball.y = PARKED_BASE_Y - bounceHeight(PARKED_AMPLITUDE, ball.phase);
    ball.dx = drawDirection();
    ball.phaseStep = drawPhaseStep();
}

} // namespace game
