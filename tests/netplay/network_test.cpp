// Two sessions played over a bad in-memory network for a long run: both sides confirm the same
// games frame for frame, and what they confirm replays as a recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/recording.h"
#include "tests/netplay/sim_network.h"

using namespace netplay_sim;

namespace {

constexpr std::size_t LONG_RUN_FRAMES = 20000;

bool bothConfirmed(const Pair& pair, std::size_t frames) {
    return pair.host.checksums.size() >= frames && pair.joiner.checksums.size() >= frames;
}

// Replays a recording as zq-sim --replay does and checks each frame against the checksums.
void expectReplaysInStep(const std::string& text, const std::vector<std::uint64_t>& checksums) {
    game::Recording recording;
    std::size_t errorLine = 0;
    std::string error;
    ASSERT_TRUE(game::parseRecording(text, recording, errorLine, error))
        << "line " << errorLine << ": " << error;
    game::Game game;
    game::ReplayState state;
    game::ReplayMismatch mismatch;
    ASSERT_TRUE(game::startReplay(recording, game, state, mismatch));
    for (std::size_t i = 0; i < checksums.size(); ++i) {
        game::Picture picture;
        ASSERT_TRUE(game::replayFrame(recording, game, state, picture, mismatch))
            << "check of frame " << mismatch.frame << " differs";
        ASSERT_EQ(game::checksum(game), checksums[i]) << "frame " << i + 1;
    }
    EXPECT_TRUE(game::replayFinished(recording, state));
}

TEST(NetworkPlay, LongRunOverABadNetworkConfirmsTheSameGamesOnBothSidesAndReplays) {
    auto pair = std::make_unique<Pair>();
    startPair(*pair, 2024);
    pair->toJoiner = makeLink(11, {}, true);
    pair->toHost = makeLink(12, {}, true);
    pair->host.player.endPerMille = 1;
    pair->joiner.player.endPerMille = 1;
    pair->host.record = true;

    runPair(*pair, LONG_RUN_FRAMES * 3,
            [](const Pair& p) { return bothConfirmed(p, LONG_RUN_FRAMES); });

    ASSERT_TRUE(bothConfirmed(*pair, LONG_RUN_FRAMES));
    EXPECT_EQ(pair->host.peerGone + pair->joiner.peerGone, 0u);
    EXPECT_EQ(pair->host.desyncFrame + pair->joiner.desyncFrame, 0u);
    for (std::size_t i = 0; i < LONG_RUN_FRAMES; ++i) {
        ASSERT_EQ(pair->host.checksums[i], pair->joiner.checksums[i]) << "frame " << i + 1;
        ASSERT_EQ(pair->host.keyDigests[i], pair->joiner.keyDigests[i]) << "frame " << i + 1;
    }
    // The network was bad enough to make both sides roll back and wait.
    EXPECT_GT(pair->host.session->rollbacks, 100u);
    EXPECT_GT(pair->joiner.session->rollbacks, 100u);
    EXPECT_GT(pair->host.waits[static_cast<int>(netplay::WaitReason::PredictionLimit)], 0u);
    EXPECT_EQ(pair->host.session->confirmedFramesDropped, 0u);

    pair->host.recording += game::endRecording(pair->host.writer, pair->host.lastConfirmed);
    expectReplaysInStep(pair->host.recording, pair->host.checksums);
    // Games were started by either player's keys, played and ended along the way.
    EXPECT_GT(pair->host.gamesStarted, 3u);
    EXPECT_GT(pair->host.gamesEnded, 3u);
}

// Steps the recorded keys straight through, with no session and no rollback.
std::vector<std::uint64_t> straightRun(const std::string& text, std::size_t frames) {
    game::Recording recording;
    std::size_t errorLine = 0;
    std::string error;
    EXPECT_TRUE(game::parseRecording(text, recording, errorLine, error)) << error;
    game::Game game;
    game::seedRandom(game, recording.seed);
    game::resetGame(game);
    unsigned char keys[256] = {};
    std::size_t next = 0;
    std::vector<std::uint64_t> checksums;
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
        for (; next < recording.events.size() && recording.events[next].frame == frame; ++next)
            keys[recording.events[next].key] = recording.events[next].state;
        game::stepFrame(game, keys);
        checksums.push_back(game::checksum(game));
    }
    return checksums;
}

TEST(NetworkPlay, RollingBackEveryFrameGivesTheGamesOfAStraightRunOverAWholeGame) {
    const int forcedFrames[] = {2, 5, 8};
    for (int forced : forcedFrames) {
        SCOPED_TRACE(forced);
        auto pair = std::make_unique<Pair>();
        startPair(*pair, 77 + static_cast<std::uint32_t>(forced), {.forcedRollbackFrames = forced},
                  {.forcedRollbackFrames = forced});
        pair->toJoiner = makeLink(3, {.delayMs = 40, .jitterMs = 20, .loss = 0.05});
        pair->toHost = makeLink(4, {.delayMs = 40, .jitterMs = 20, .loss = 0.05});
        pair->host.record = true;
        // A whole game: started, then played until both ships are lost.
        runPair(*pair, 40000, [](const Pair& p) { return p.host.gamesEnded > 0; });
        ASSERT_GT(pair->host.gamesEnded, 0u);
        EXPECT_EQ(pair->host.desyncFrame + pair->joiner.desyncFrame, 0u);

        const netplay::Session& host = *pair->host.session;
        EXPECT_GE(host.framesRerun, static_cast<std::uint64_t>(forced) * (host.frame - 8));
        const std::vector<std::uint64_t>& confirmed = pair->host.checksums;
        EXPECT_EQ(straightRun(pair->host.recording, confirmed.size()), confirmed);
        const std::size_t common = std::min(confirmed.size(), pair->joiner.checksums.size());
        for (std::size_t i = 0; i < common; ++i)
            ASSERT_EQ(confirmed[i], pair->joiner.checksums[i]) << "frame " << i + 1;
    }
}

TEST(NetworkPlay, RollingBackEveryFrameFindsAFrameThatComesOutDifferent) {
    auto pair = std::make_unique<Pair>();
    startPair(*pair, 5, {.forcedRollbackFrames = 6});
    runPair(*pair, 2000, [](const Pair& p) { return p.host.session->frame >= 100; });
    netplay::Session& host = *pair->host.session;
    // As if frame - 2 had come out otherwise the first time it was run.
    const std::uint32_t changed = host.frame - 2;
    host.saved[changed % netplay::SAVED_FRAMES].checksum ^= 1;
    runPair(*pair, 10, [](const Pair& p) { return p.host.desyncFrame != 0; });
    EXPECT_EQ(pair->host.desyncFrame, changed);
    EXPECT_EQ(host.phase, netplay::Phase::Desynced);
}

} // namespace

namespace {

// Ten minutes of play at 100 ms round trip, 10 ms jitter and 5 % loss each way: no desync, the
// same games on both sides, and what it takes (told on the test's output for the record).
TEST(NetworkPlay, TenMinutesAtAHundredMillisecondsRoundTripStayInStep) {
    constexpr std::size_t TEN_MINUTES = 10 * 60 * 60;
    auto pair = std::make_unique<Pair>();
    startPair(*pair, 31337);
    const LinkConditions target{.delayMs = 50, .jitterMs = 10, .loss = 0.05};
    pair->toJoiner = makeLink(21, target);
    pair->toHost = makeLink(22, target);
    pair->host.player.endPerMille = 1;
    pair->joiner.player.endPerMille = 1;

    const std::uint64_t ticks = runPair(
        *pair, TEN_MINUTES * 2, [](const Pair& p) { return bothConfirmed(p, TEN_MINUTES); });

    ASSERT_TRUE(bothConfirmed(*pair, TEN_MINUTES));
    EXPECT_EQ(pair->host.desyncFrame + pair->joiner.desyncFrame, 0u);
    EXPECT_EQ(pair->host.peerGone + pair->joiner.peerGone, 0u);
    for (std::size_t i = 0; i < TEN_MINUTES; ++i)
        ASSERT_EQ(pair->host.checksums[i], pair->joiner.checksums[i]) << "frame " << i + 1;
    const netplay::Session& host = *pair->host.session;
    std::printf("ten minutes: %llu ticks, %llu stepped, waits: prediction %llu, time sync %llu; "
                "%llu rollbacks re-running %llu frames (%.1f a rollback)\n",
                static_cast<unsigned long long>(ticks),
                static_cast<unsigned long long>(pair->host.stepped),
                static_cast<unsigned long long>(
                    pair->host.waits[static_cast<int>(netplay::WaitReason::PredictionLimit)]),
                static_cast<unsigned long long>(
                    pair->host.waits[static_cast<int>(netplay::WaitReason::TimeSync)]),
                static_cast<unsigned long long>(host.rollbacks),
                static_cast<unsigned long long>(host.framesRerun),
                host.rollbacks ? static_cast<double>(host.framesRerun) / host.rollbacks : 0.0);
    // Frames stay even: the prediction reaches the 8-frame limit on no more than a few ticks.
    EXPECT_LT(pair->host.waits[static_cast<int>(netplay::WaitReason::PredictionLimit)],
              TEN_MINUTES / 100);
}

} // namespace
