// One frame of a busy game: wave 11 with all eleven balls in play and both ships firing, its
// picture made and thrown away; and the game value's checksum.
#include "game/game.h"
#include "platform/keys.h"

#include <benchmark/benchmark.h>

using namespace game;

namespace {

// A two-player game just after wave 11 has been released.
Game busyGame() {
    Game game;
    seedRandom(game, 12345);
    unsigned char keys[256] = {};
    keys[platform::VKEY_F2] = 1;
    readInput(game, keys);
    game.state.wave = 10;
    game.state.pace = 16;
    game.state.bounceLoss = 46;
    releaseWave(game);
    // Spread the balls over their arcs so that shots and ships meet them.
    for (int i = 0; i < BALL_COUNT; ++i) {
        Ball& ball = game.state.balls[i];
        ball.y = 300;
        ball.phase = (i * 47) % 512;
        ball.phaseStep = 2 + i % 7;
    }
    return game;
}

const unsigned char* firingKeys() {
    static unsigned char keys[256] = {};
    keys[platform::VKEY_SPACE] = 1;
    keys[platform::VKEY_NUMPAD2] = 1;
    keys[platform::VKEY_RIGHT] = 1;
    keys[platform::VKEY_NUMPAD1] = 1;
    return keys;
}

void BM_StepGameBusy(benchmark::State& state) {
    const Game start = busyGame();
    const unsigned char* keys = firingKeys();
    Game game = start;
    int frame = 0;
    for (auto _ : state) {
        // Back to the busy start now and then, before hits and lost lives thin the game out.
        if (++frame == 64) {
            frame = 0;
            game = start;
        }
        Picture picture = stepFrame(game, keys);
        benchmark::DoNotOptimize(picture);
        benchmark::DoNotOptimize(game);
    }

    // How busy the measured frames were: one untimed pass over the same 64-frame cycle.
    game = start;
    int ballsInPlay = 0;
    int shotsInFlight = 0;
    for (int f = 0; f < 64; ++f) {
        stepFrame(game, keys);
        for (const Ball& ball : game.state.balls) ballsInPlay += ball.parked ? 0 : 1;
        for (const PlayerShip& ship : game.state.ships) shotsInFlight += ship.shot.y > 0 ? 1 : 0;
    }
    state.counters["ballsInPlay"] = ballsInPlay / 64.0;
    state.counters["shotsInFlight"] = shotsInFlight / 64.0;
}
BENCHMARK(BM_StepGameBusy);

// What saving a frame costs a network session: a copy of the game value.
void BM_CopyGame(benchmark::State& state) {
    const Game start = busyGame();
    for (auto _ : state) {
        Game copy = start;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["bytes"] = sizeof(Game);
}
BENCHMARK(BM_CopyGame);

void BM_Checksum(benchmark::State& state) {
    Game game = busyGame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(game);
        benchmark::DoNotOptimize(checksum(game));
    }
}
BENCHMARK(BM_Checksum);

} // namespace
