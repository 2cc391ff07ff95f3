/*
 * Runs one frame of a shooting game in which one or two ships fire at bouncing balls. stepFrame
 * first turns the frame's key state into steering, fire requests or a game start. stepGame then
 * moves the ships, releases a new wave once every ball is parked, moves the balls and shots, and
 * returns a Picture listing the drawing in that order. All state lives in the Game passed in, and
 * every random draw comes from its own linear congruential generator, so the same seed and the
 * same key states give the same frames. For that reason the order of draws in resetGame, parkBall
 * and the draw helpers is part of the rules: reordering them changes every later frame. checksum
 * folds every state field and the generator into one 64-bit value, so two runs can be compared
 * frame by frame.
 */
#include "game/game.h"

#include "game/bounce_sine.h"
#include "platform/keys.h"

#include <cmath>
#include <initializer_list>

namespace game {

using namespace platform;

namespace {

// shotHitsBall gives these points: ball 0 is worth 10 and every other ball 1.
constexpr int BLACK_BALL_POINTS = 10;
constexpr int BALL_POINTS = 1;

constexpr int SHIP_STEP = 3;
constexpr int SHIP_LEFT_LIMIT = 45;
constexpr int SHIP_RIGHT_LIMIT = 754;
constexpr int SHIP_START_Y = 545;
// Player 1 starts left of SHIP_LEFT_LIMIT, so its first moveShips clamps it from 37 to 45 even
// with no key held.
constexpr int SHIP_START_X[SHIP_COUNT] = {37, 723};
constexpr int SHIP_LIVES = 3;
// Each lost life lowers the ship by 4, so after three hits it sits at 545 + 12 = 557, and from
// there it sinks one unit a frame to 569.
constexpr int SHIP_DROP_PER_LIFE = 4;
constexpr int SHIP_SUNK_Y = 569;
// Past 800 a ship is neither drawn nor tested against balls. Only a ship with no lives gets here,
// because the right clamp of 754 applies only while lives remain.
constexpr int SHIP_GONE_X = 800;
constexpr int SHIP_SLIDE_END_X = 840;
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
// A released ball's height is FLOOR_Y minus its amplitude times the sine of its phase.
constexpr int FLOOR_Y = 521;
constexpr int RELEASE_PHASE = 256;
constexpr int RELEASE_AMPLITUDE = 463;
constexpr int MINIMUM_AMPLITUDE = 32;
// Phases wrap modulo 512.
constexpr int PHASE_CYCLE = 512;

// Each wave raises the pace by 1 up to 17 and the bounce loss by 4 up to 50.
constexpr int START_PACE = 4;
constexpr int LAST_RAISED_PACE = 16;
constexpr int START_BOUNCE_LOSS = 6;
constexpr int BOUNCE_LOSS_STEP = 4;
constexpr int LAST_RAISED_BOUNCE_LOSS = 48;

// 1 / 32767 as the generator's scale.
constexpr double RANDOM_SCALE = 3.051850947599719e-05;

// The cast truncates toward zero, so -1.7 becomes -1 and 2.9 becomes 2.
int truncated(double value) {
    return static_cast<int>(value);
}

double bounceSine(int phase) {
    if (phase >= 0 && phase < BOUNCE_SINE_PHASES) return BOUNCE_SINE[phase];
    // The rules keep every phase within one cycle; only a state made by hand gets here.
    return std::sin(phase * PHASE_RADIANS);
}

int bounceHeight(int amplitude, int phase) {
    return truncated(amplitude * bounceSine(phase));
}

// Two draws: the sign from the first, a step of 1 or 2 from the second.
int drawDirection(Game& game) {
    // The negative branch has a = -1 and a span of -1.9, so its results run from -1 to about -2.9
    // and truncate to -1 or -2. The top draw, 32767, scales to about 1.0: the positive branch then
    // gives 1 + 1.9 = 2.9, which truncates to 2.
    if (randomRange(game, 0.0f, 1.0f) >= 0.5) return truncated(randomRange(game, 1.0f, 2.9f));
    return truncated(randomRange(game, -1.0f, -2.9f));
}

int drawPhaseStep(Game& game) {
    // The upper bound depends on pace. With pace 4 the range is 2 to 2, so the step is always 2.
    // With pace 10 it spans 2 to 5.
    return truncated(randomRange(game, 2.0f, static_cast<float>(game.state.pace * 0.5)));
}

int drawParkedX(Game& game) {
    // The result lies between 10 and about 765.
    return PARKED_X_OFFSET + truncated(PARKED_X_RANGE * randomRange(game, 0.0f, 1.0f));
}

bool keyDown(const unsigned char keyState[256], unsigned char key) {
    return keyState[key] != 0;
}

// Player 2 takes part only in a two-player game.
int shipsInGame(const GameState& state) {
    return state.onePlayer ? 1 : SHIP_COUNT;
}

bool shotInFlight(const Shot& shot) {
    // A shot is in flight only while both coordinates are positive, and idle only while both are
    // negative. makeIdle gives -1, -1.
    return shot.x > 0 && shot.y > 0;
}
bool shotIdle(const Shot& shot) {
    return shot.x < 0 && shot.y < 0;
}
void makeIdle(Shot& shot) {
    shot = Shot{-1, -1};
}

bool shipGone(const PlayerShip& ship) {
    // A ship is gone only once it has no lives and has slid to x 800 or beyond.
    return ship.lives <= 0 && ship.x >= SHIP_GONE_X;
}

void addScoreLine(const GameState& state, Picture& picture) {
    picture.add(DrawKind::Scores);
    picture.scores[0] = state.ships[0].score;
    picture.scores[1] = state.ships[1].score;
    // Both scores are always copied. The onePlayer flag is what lets the drawing leave player 2
    // out.
    picture.onePlayer = state.onePlayer != 0;
}

// Mixes one 32-bit value into a running 64-bit checksum.
std::uint64_t mixChecksum(std::uint64_t hash, std::uint32_t value) {
    // The product wraps modulo 2^64. The shift folds the high bits back into the low ones.
    hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

} // namespace

void seedRandom(Game& game, std::uint32_t seed) {
    game.random = seed;
}

int nextRandom(Game& game) {
    // The state wraps modulo 2^32 through unsigned arithmetic, and the result is bits 16 to 30,
    // from 0 to 32767. For example, seed 0 becomes 2531011, and 2531011 >> 16 = 38.
    game.random = game.random * 214013u + 2531011u;
    return static_cast<int>((game.random >> 16) & 0x7FFFu);
}

double randomRange(Game& game, float a, float b) {
    // The bounds and their difference stay in single precision; only the scaling is double.
    const float span = b - a;
    return nextRandom(game) * RANDOM_SCALE * span + a;
}

// pace is set before the balls because drawPhaseStep reads it, so at pace 4 every ball's step is
// 2. Each ball takes five draws in a fixed order: phase, x, two for the direction, then the step.
// running, onePlayer, attractTimer and the generator are left as they are.
void resetGame(Game& game) {
    GameState& state = game.state;
    state.pace = START_PACE;
    for (int i = 0; i < BALL_COUNT; ++i) {
        Ball& ball = state.balls[i];
        ball.phase = truncated(randomRange(game, 0.0f, 1.0f) * PHASE_CYCLE);
        ball.x = drawParkedX(game);
        ball.amplitude = PARKED_AMPLITUDE;
        ball.y = PARKED_BASE_Y - bounceHeight(PARKED_AMPLITUDE, ball.phase);
        ball.dx = drawDirection(game);
        ball.parked = 1;
        ball.phaseStep = drawPhaseStep(game);
    }
    for (int i = 0; i < SHIP_COUNT; ++i) {
        PlayerShip& ship = state.ships[i];
        ship.score = 0;
        ship.lives = SHIP_LIVES;
        ship.y = SHIP_START_Y;
        ship.fireRequest = 0;
        ship.dx = 0;
        ship.x = SHIP_START_X[i];
        makeIdle(ship.shot);
    }
    state.wave = 0;
    state.bounceLoss = START_BOUNCE_LOSS;
}

// While running, both ships' dx is set again every frame from held keys, so releasing a key stops
// the ship. Left is tested first, so holding left and right moves left. A fire request stays set
// until moveShips clears it.
void readInput(Game& game, const unsigned char keyState[256]) {
    GameState& state = game.state;
    if (state.running) {
        if (!state.onePlayer) {
            PlayerShip& player2 = state.ships[1];
            if (keyDown(keyState, VKEY_NUMPAD1))
                player2.dx = -SHIP_STEP;
            else if (keyDown(keyState, VKEY_NUMPAD3))
                player2.dx = SHIP_STEP;
            else
                player2.dx = 0;
            if (keyDown(keyState, VKEY_NUMPAD2)) player2.fireRequest = 1;
        }
        PlayerShip& player1 = state.ships[0];
        if (keyDown(keyState, VKEY_Z) || keyDown(keyState, VKEY_LEFT))
            player1.dx = -SHIP_STEP;
        else if (keyDown(keyState, VKEY_C) || keyDown(keyState, VKEY_RIGHT))
            player1.dx = SHIP_STEP;
        else
            player1.dx = 0;
        if (keyDown(keyState, VKEY_X) || keyDown(keyState, VKEY_DOWN) ||
            keyDown(keyState, VKEY_CONTROL) || keyDown(keyState, VKEY_SPACE))
            player1.fireRequest = 1;
        // Escape stops the game only after this frame's steering and fire have already been set.
        if (keyDown(keyState, VKEY_ESCAPE)) state.running = 0;
        return;
    }
    // Both start keys held: the second reset wins, so the game has two players.
    if (keyDown(keyState, VKEY_F1)) {
        state.onePlayer = 1;
        resetGame(game);
        state.running = 1;
    }
    if (keyDown(keyState, VKEY_F2)) {
        state.onePlayer = 0;
        resetGame(game);
        state.running = 1;
    }
}

// Ships are tested against the balls' positions from the previous frame, because updateBalls runs
// after them. Shots are tested after the balls have moved. The game-over test runs last, so the
// final frame is still fully drawn.
Picture stepGame(Game& game) {
    GameState& state = game.state;
    Picture picture;
    if (state.running) {
        picture.add(DrawKind::PlayfieldFrame);
        updateShips(game, picture);
        moveShips(game);
        releaseWave(game);
        updateBalls(game, picture);
        updateShots(game, picture);
        addScoreLine(state, picture);
        // A one-player game ends when ship 0 is gone. A two-player game ends only when both ships
        // are gone.
        const bool over = state.onePlayer ? shipGone(state.ships[0])
                                          : shipGone(state.ships[0]) && shipGone(state.ships[1]);
        if (over) state.running = 0;
        return picture;
    }
    // Outside a game the balls keep moving under their own rules, and the credits and controls
    // screens alternate.
    picture.add(DrawKind::PlayfieldFrame);
    addScoreLine(state, picture);
    updateBalls(game, picture);
    picture.add(state.showCreditsScreen ? DrawKind::CreditsScreen : DrawKind::ControlsScreen);
    // When the timer reaches zero it is refilled to TITLE_SCREEN_FRAMES and the screen flips.
    state.attractTimer -= 1;
    if (state.attractTimer <= 0) {
        state.attractTimer = TITLE_SCREEN_FRAMES;
        state.showCreditsScreen = state.showCreditsScreen ? 0 : 1;
    }
    return picture;
}

Picture stepFrame(Game& game, const unsigned char keyState[256]) {
    // Input is read first, so a key held in this frame already acts in this step.
    readInput(game, keyState);
    return stepGame(game);
}

std::uint64_t checksum(const Game& game) {
    // Every value as a 32-bit number, in the order of docs/recording-format.md.
    const GameState& state = game.state;
    // The hash starts from the FNV-1a 64-bit offset basis. Negative values enter as their 32-bit
    // two's complement, so -1 becomes 0xFFFFFFFF. Swapping any two values changes the result.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const Ball& ball : state.balls) {
        for (std::int32_t value : {ball.x, ball.y, ball.phase, ball.amplitude, ball.dx,
                                   ball.phaseStep, std::int32_t{ball.parked}})
            hash = mixChecksum(hash, static_cast<std::uint32_t>(value));
    }
    for (const PlayerShip& ship : state.ships) {
        for (std::int32_t value : {ship.x, ship.y, ship.dx, std::int32_t{ship.fireRequest},
                                   ship.lives, ship.score, ship.shot.x, ship.shot.y})
            hash = mixChecksum(hash, static_cast<std::uint32_t>(value));
    }
    for (std::int32_t value :
         {std::int32_t{state.running}, std::int32_t{state.onePlayer}, state.wave, state.pace,
          state.bounceLoss, state.attractTimer, std::int32_t{state.showCreditsScreen}})
        hash = mixChecksum(hash, static_cast<std::uint32_t>(value));
    // The generator state is included, so two games that show the same thing but would draw
    // differently still differ.
    hash = mixChecksum(hash, game.random);
    // A last scramble, so that every value reaches every bit of the result.
    hash ^= hash >> 31;
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 32);
}

void updateShips(Game& game, Picture& picture) {
    GameState& state = game.state;
    for (int i = 0; i < shipsInGame(state); ++i) {
        PlayerShip& ship = state.ships[i];
        // A ship with no lives first sinks one unit a frame to 569, then slides right one unit a
        // frame to 840. For example, from 557 the sinking takes 12 frames.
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
            // The touch test runs even when no lives remain, so balls are still parked on contact.
            // Only the loss of a life needs lives above zero.
            if (shipTouchesBalls(game, picture, i) && ship.lives > 0) {
                ship.lives -= 1;
                ship.y += SHIP_DROP_PER_LIFE;
            }
        }
    }
}

// The test measures from the ball's top-left corner plus 12 to the ship's position. Every touching
// ball is parked, not only the first. For example, a ball at (100, 500) and a ship at (110, 530)
// give across 2 and down -18, and 4 + 324 = 328 is below 2400, so it is a touch. The products are
// taken in 64 bits.
bool shipTouchesBalls(Game& game, Picture& picture, int ship) {
    const int x = game.state.ships[ship].x;
    const int y = game.state.ships[ship].y;
    picture.add(DrawKind::Ship, x, y, ship);
    bool touched = false;
    for (int i = 0; i < BALL_COUNT; ++i) {
        const Ball& ball = game.state.balls[i];
        const std::int64_t across = ball.x - x + HALF_BALL;
        const std::int64_t down = ball.y - y + HALF_BALL;
        if (across * across + down * down < SHIP_TOUCH_DISTANCE_SQUARED) {
            parkBall(game, i);
            touched = true;
        }
    }
    return touched;
}

void moveShips(Game& game) {
    for (int i = 0; i < shipsInGame(game.state); ++i) {
        PlayerShip& ship = game.state.ships[i];
        ship.x += ship.dx;
        // The left limit always holds, but the right limit holds only while lives remain, which
        // lets a ship with no lives slide off the field.
        if (ship.x <= SHIP_LEFT_LIMIT)
            ship.x = SHIP_LEFT_LIMIT;
        else if (ship.x >= SHIP_RIGHT_LIMIT && ship.lives > 0)
            ship.x = SHIP_RIGHT_LIMIT;
        // A request made while a shot is already in flight is dropped, because the request is
        // cleared every frame. A held fire key renews it through readInput.
        if (ship.fireRequest == 1 && shotIdle(ship.shot)) {
            ship.shot.y = SHOT_START_Y;
            ship.shot.x = ship.x;
        }
        ship.fireRequest = 0;
    }
}

void releaseWave(Game& game) {
    GameState& state = game.state;
    for (const Ball& ball : state.balls) {
        // Nothing happens until every ball is parked.
        if (!ball.parked) return;
    }
    // After a reset the first running step gives wave 1, bounce loss 10 and pace 5, and releases
    // ball 0 alone. That ball's phase step was drawn at pace 4.
    if (state.wave < BALL_COUNT) state.wave += 1;
    if (state.bounceLoss <= LAST_RAISED_BOUNCE_LOSS) state.bounceLoss += BOUNCE_LOSS_STEP;
    if (state.pace <= LAST_RAISED_PACE) state.pace += 1;
    for (int i = 0; i < state.wave; ++i) {
        Ball& ball = state.balls[i];
        ball.phase = RELEASE_PHASE;
        ball.amplitude = RELEASE_AMPLITUDE;
        ball.parked = 0;
    }
}

void updateBalls(Game& game, Picture& picture) {
    GameState& state = game.state;
    for (int i = 0; i < BALL_COUNT; ++i) {
        Ball& ball = state.balls[i];
        if (ball.parked) {
            // The height uses the phase before it advances, so each drawn position lags its phase
            // by one step.
            ball.y = PARKED_BASE_Y - bounceHeight(ball.amplitude, ball.phase);
            ball.phase = (ball.phase + ball.phaseStep) % PHASE_CYCLE;
        } else if (ball.y < FALL_IN_END_Y) {
            ball.y += FALL_IN_STEP;
        } else {
            ball.y = FLOOR_Y - bounceHeight(ball.amplitude, ball.phase);
            ball.phase = (ball.phase + ball.phaseStep) % PHASE_CYCLE;
            // Only a phase landing exactly on 0 counts as a floor touch that costs height.
            if (ball.phase == 0) {
                ball.amplitude -= state.bounceLoss;
                if (ball.amplitude < MINIMUM_AMPLITUDE) ball.amplitude = MINIMUM_AMPLITUDE;
            }
        }
        ball.x += ball.dx;
        // x is reversed but not clamped, so a ball may pass a wall by up to its step before it
        // turns.
        if (ball.x <= BALL_LEFT_WALL || ball.x >= BALL_RIGHT_WALL) ball.dx = -ball.dx;
        picture.add(DrawKind::Ball, ball.x, ball.y, i);
    }
}

void updateShots(Game& game, Picture& picture) {
    for (int i = 0; i < shipsInGame(game.state); ++i) {
        PlayerShip& ship = game.state.ships[i];
        Shot& shot = ship.shot;
        // The hit test comes before the move, so a shot is tested where it is first placed.
        // Starting from 496, a shot that hits nothing goes idle after 88 frames, at y 56.
        if (!shotInFlight(shot)) continue;
        const int points = shotHitsBall(game, picture, shot.x, shot.y);
        if (points > 0) {
            ship.score += points;
            makeIdle(shot);
            continue;
        }
        shot.y -= SHOT_STEP;
        if (shot.y <= SHOT_END_Y) makeIdle(shot);
    }
}

// The shot is added to the picture whether or not it hits. The window is 50 units tall around the
// shot and 25 wide to the right of the ball's x. The first matching ball in index order wins, so
// one shot parks at most one ball.
int shotHitsBall(Game& game, Picture& picture, int x, int y) {
    picture.add(DrawKind::Shot, x, y);
    for (int i = 0; i < BALL_COUNT; ++i) {
        const Ball& ball = game.state.balls[i];
        if (ball.y + BALL_SIZE >= y && ball.y <= y + BALL_SIZE && ball.x + BALL_SIZE >= x &&
            ball.x <= x) {
            parkBall(game, i);
            return i == 0 ? BLACK_BALL_POINTS : BALL_POINTS;
        }
    }
    return 0;
}

// The ball keeps its phase and takes four draws: one for x, two for the direction and one for the
// step. The step reads the current pace, so balls parked in later waves cycle faster.
void parkBall(Game& game, int index) {
    Ball& ball = game.state.balls[index];
    ball.parked = 1;
    ball.amplitude = PARKED_AMPLITUDE;
    ball.x = drawParkedX(game);
    ball.y = PARKED_BASE_Y - bounceHeight(PARKED_AMPLITUDE, ball.phase);
    ball.dx = drawDirection(game);
    ball.phaseStep = drawPhaseStep(game);
}

} // namespace game
