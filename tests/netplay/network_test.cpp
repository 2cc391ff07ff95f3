// Two sessions played over a bad in-memory network for a long run: both sides confirm the same
// games frame for frame, and what they confirm replays as a recording.
#include <gtest/gtest.h>

#include <algorithm>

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

} // namespace
