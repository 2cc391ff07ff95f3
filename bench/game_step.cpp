// One frame of a busy game: wave 11 with all eleven balls in play and both ships firing, drawn
// with the drawing that draws nothing.
#include "game/game.h"
#include "platform/keys.h"

#include <benchmark/benchmark.h>

using namespace game;

namespace {

// A two-player game just after wave 11 has been released.
GameState busyGame() {
    gameState = programStartGameState();
    seedRandom(12345);
    unsigned char keys[256] = {};
    keys[platform::VKEY_F2] = 1;
    readInput(keys);
    gameState.wave = 10;
    gameState.pace = 16;
    gameState.bounceLoss = 46;
    releaseWave();
    // Spread the balls over their arcs so that shots and ships meet them.
    for (int i = 0; i < BALL_COUNT; ++i) {
        Ball& ball = gameState.balls[i];
        ball.y = 300;
        ball.phase = (i * 47) % 512;
        ball.phaseStep = 2 + i % 7;
    }
    return gameState;
}

void BM_StepGameBusy(benchmark::State& state) {
    const GameState start = busyGame();
    unsigned char keys[256] = {};
    keys[platform::VKEY_SPACE] = 1;
    keys[platform::VKEY_NUMPAD2] = 1;
    keys[platform::VKEY_RIGHT] = 1;
    keys[platform::VKEY_NUMPAD1] = 1;
    int frame = 0;
    for (auto _ : state) {
        // Back to the busy start now and then, before hits and lost lives thin the game out.
        if (++frame == 64) {
            frame = 0;
            gameState = start;
        }
        readInput(keys);
        stepGame();
        benchmark::DoNotOptimize(gameState);
    }

    // How busy the measured frames were: one untimed pass over the same 64-frame cycle.
    gameState = start;
    int ballsInPlay = 0;
    int shotsInFlight = 0;
    for (int f = 0; f < 64; ++f) {
        readInput(keys);
        stepGame();
        for (const Ball& ball : gameState.balls) ballsInPlay += ball.parked ? 0 : 1;
        for (const PlayerShip& ship : gameState.ships) shotsInFlight += ship.shot.y > 0 ? 1 : 0;
    }
    state.counters["ballsInPlay"] = ballsInPlay / 64.0;
    state.counters["shotsInFlight"] = shotsInFlight / 64.0;
}
BENCHMARK(BM_StepGameBusy);

} // namespace
