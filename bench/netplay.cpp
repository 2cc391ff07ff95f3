// Network play: what a rollback of eight frames costs (restore the saved game, step the frames
// again without drawing, save each), and how many bytes a session sends each way at 60 frames a
// second over a middling network.
#include <benchmark/benchmark.h>

#include "netplay/session.h"
#include "tests/netplay/sim_network.h"

using namespace netplay_sim;

namespace {

// Two sessions a few seconds into a two-player game, both players moving and firing.
std::unique_ptr<Pair> pairInAGame() {
    auto pair = std::make_unique<Pair>();
    startPair(*pair, 99);
    pair->toJoiner = makeLink(1, {.delayMs = 30, .jitterMs = 5});
    pair->toHost = makeLink(2, {.delayMs = 30, .jitterMs = 5});
    pair->host.player.startPerMille = 0;
    pair->joiner.player.startPerMille = 0;
    pair->host.player.randomKeys = false;
    pair->host.player.keys[platform::VKEY_F2] = 1;
    runPair(*pair, 2000, [](const Pair& p) { return p.host.session->game.state.running != 0; });
    pair->host.player.randomKeys = true;
    runPair(*pair, 400, [](const Pair&) { return false; });
    return pair;
}

void BM_RollBackEightFrames(benchmark::State& state) {
    auto pair = pairInAGame();
    netplay::Session& session = *pair->host.session;
    const std::uint32_t first = session.frame - netplay::MAX_PREDICTION_FRAMES + 1;
    for (auto _ : state) {
        const bool done = netplay::rollBackAndRerun(session, first);
        benchmark::DoNotOptimize(done);
        benchmark::DoNotOptimize(session.game);
    }
    state.counters["running"] = session.game.state.running;
    int ballsInPlay = 0;
    for (const game::Ball& ball : session.game.state.balls) ballsInPlay += ball.parked ? 0 : 1;
    state.counters["ballsInPlay"] = ballsInPlay;
    state.counters["framesPerRollback"] = netplay::MAX_PREDICTION_FRAMES;
}
BENCHMARK(BM_RollBackEightFrames)->Unit(benchmark::kMicrosecond);

// A minute of play at 60 frames a second (ticks of 16, 17, 17 ms) over links of 50 ms with
// 10 ms of jitter and 2 % loss.
void BM_BytesPerSecondEachWay(benchmark::State& state) {
    constexpr std::uint64_t SECONDS = 60;
    double hostToJoiner = 0;
    double joinerToHost = 0;
    double datagrams = 0;
    for (auto _ : state) {
        auto pair = std::make_unique<Pair>();
        startPair(*pair, 7);
        const LinkConditions middling{.delayMs = 50, .jitterMs = 10, .loss = 0.02};
        pair->toJoiner = makeLink(1, middling);
        pair->toHost = makeLink(2, middling);
        pair->host.periodsMs = pair->joiner.periodsMs = {16, 17, 17};
        runPair(*pair, 1000000, [](const Pair& p) { return p.nowMs >= SECONDS * 1000; });
        hostToJoiner = static_cast<double>(pair->toJoiner.bytesSent) / SECONDS;
        joinerToHost = static_cast<double>(pair->toHost.bytesSent) / SECONDS;
        datagrams = static_cast<double>(pair->toJoiner.datagramsSent) / SECONDS;
    }
    state.counters["hostToJoinerBytesPerSecond"] = hostToJoiner;
    state.counters["joinerToHostBytesPerSecond"] = joinerToHost;
    state.counters["hostDatagramsPerSecond"] = datagrams;
}
BENCHMARK(BM_BytesPerSecondEachWay)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
