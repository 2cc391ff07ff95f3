// The session's behaviours one at a time, over in-memory links with set conditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/recording.h"
#include "tests/netplay/sim_network.h"

using namespace netplay;
using namespace netplay_sim;

namespace {

// The seed given to the host; the joiner must end up with it through the handshake.
constexpr std::uint32_t SEED = 4242;

// The two links share the given conditions and take seeds 1 and 2.
std::unique_ptr<Pair> pairOver(LinkConditions conditions, SessionOptions hostOptions = {},
                               SessionOptions joinerOptions = {}) {
    auto pair = std::make_unique<Pair>();
    startPair(*pair, SEED, hostOptions, joinerOptions);
    pair->toJoiner = makeLink(1, conditions);
    pair->toHost = makeLink(2, conditions);
    return pair;
}

bool bothPlaying(const Pair& pair) {
    return pair.host.session->phase == Phase::Playing &&
           pair.joiner.session->phase == Phase::Playing;
}

// Gives the handshake up to 100 ticks to bring both sessions to Playing.
void runUntilPlaying(Pair& pair) {
    runPair(pair, 100, bothPlaying);
    ASSERT_TRUE(bothPlaying(pair));
}

// Runs up to 10000 ticks until the given side's session frame reaches the target, and returns the
// ticks runPair reports.
std::uint64_t runUntilFrame(Pair& pair, Side& side, std::uint32_t frame) {
    return runPair(pair, 10000, [&](const Pair&) { return side.session->frame >= frame; });
}

// Appends the recording's ending at the side's last confirmed frame to the text written so far, so
// a recording still in progress parses as a whole one.
game::Recording parsed(Side& side) {
    game::Recording recording;
    std::size_t errorLine = 0;
    std::string error;
    const std::string text = side.recording + game::endRecording(side.writer, side.lastConfirmed);
    EXPECT_TRUE(game::parseRecording(text, recording, errorLine, error)) << error;
    return recording;
}

// The first frame a recorded key went down or up, 0 when it never did.
std::uint64_t firstEvent(const game::Recording& recording, unsigned char key, bool down) {
    // Events are searched in their stored order; a state of 1 is down and 0 is up.
    for (const game::KeyEvent& event : recording.events)
        if (event.key == key && event.state == (down ? 1 : 0)) return event.frame;
    return 0;
}

// Seeds and then resets: the start both sessions are compared against as saved frame 0.
game::Game resetGameFrom(std::uint32_t seed) {
    game::Game game;
    game::seedRandom(game, seed);
    game::resetGame(game);
    return game;
}

// The joiner begins in Handshake and counts Handshake waits while the hello and welcome cross the
// 30 ms links. Afterwards both sessions must hold the same reset game in saved slot 0.
TEST(NetplaySession, TheJoinerTakesTheHostsSeedAndBothStartFromTheSameResetGame) {
    auto pair = pairOver({.delayMs = 30});
    EXPECT_EQ(pair->joiner.session->phase, Phase::Handshake);
    runUntilPlaying(*pair);
    EXPECT_EQ(pair->joiner.session->seed, SEED);
    EXPECT_EQ(pair->host.session->saved[0].game, resetGameFrom(SEED));
    EXPECT_EQ(pair->joiner.session->saved[0].game, resetGameFrom(SEED));
    EXPECT_GT(pair->joiner.waits[static_cast<int>(WaitReason::Handshake)], 0u);
}

// With the host-to-joiner link cut, the host reaches Playing from the joiner's hello alone while
// the joiner stays in Handshake. Once the link is back, the joiner gets there only if the host
// sends the welcome again.
TEST(NetplaySession, TheWelcomeComesAgainWhenTheFirstIsLost) {
    auto pair = pairOver({.delayMs = 10});
    pair->toJoiner.cut = true;
    runPair(*pair, 20, [](const Pair&) { return false; });
    EXPECT_EQ(pair->host.session->phase, Phase::Playing);
    EXPECT_EQ(pair->joiner.session->phase, Phase::Handshake);
    pair->toJoiner.cut = false;
    runUntilPlaying(*pair);
}

// For each delay and role, only Z is held, on one side only, starting one frame after frame 10.
// The host's recording records the host's Z as VKEY_LEFT and the joiner's as VKEY_NUMPAD1, going
// down at pressedAt + delay. A press at frame 11 with delay 8 shows at 19.
TEST(NetplaySession, LocalInputActsAfterTheInputDelay) {
    for (int delay : {0, 2, 8}) {
        for (Role role : {Role::Host, Role::Join}) {
            SCOPED_TRACE(testing::Message() << "delay " << delay << ", role "
                                            << (role == Role::Host ? "host" : "joiner"));
            auto pair = pairOver({.delayMs = 20}, {.inputDelay = delay}, {.inputDelay = delay});
            Side& side = role == Role::Host ? pair->host : pair->joiner;
            pair->host.player.randomKeys = pair->joiner.player.randomKeys = false;
            pair->host.record = true;
            runUntilPlaying(*pair);
            runUntilFrame(*pair, side, 10);
            const std::uint32_t pressedAt = side.session->frame + 1;
            side.player.keys[platform::VKEY_Z] = 1;
            runUntilFrame(*pair, side, pressedAt);
            // The frame must have moved by exactly one, so the held Z is read at pressedAt.
            ASSERT_EQ(side.session->frame, pressedAt);
            // 40 confirmed frames reach past pressedAt + delay for every delay tried here.
            runPair(*pair, 1000, [](const Pair& p) { return p.host.checksums.size() >= 40; });

            const unsigned char expectedKey =
                role == Role::Host ? platform::VKEY_LEFT : platform::VKEY_NUMPAD1;
            EXPECT_EQ(firstEvent(parsed(pair->host), expectedKey, true), pressedAt + delay);
        }
    }
}

TEST(NetplaySession, PastThePredictionLimitFramesWaitUntilTheOthersInputArrives) {
    auto pair = pairOver({.delayMs = 10});
    runUntilPlaying(*pair);
    runUntilFrame(*pair, pair->joiner, 30);
    // With the host's datagrams cut, the joiner gets no more host inputs and can only predict
    // them.
    pair->toJoiner.cut = true;
    // Well under the silence limit: the joiner only waits.
    runPair(*pair, 120, [](const Pair&) { return false; });
    Session& joiner = *pair->joiner.session;
    // The joiner stops exactly MAX_PREDICTION_FRAMES past the last host input it has.
    EXPECT_EQ(joiner.frame, joiner.remoteInputsUpTo + MAX_PREDICTION_FRAMES);
    EXPECT_GT(pair->joiner.waits[static_cast<int>(WaitReason::PredictionLimit)], 20u);
    const std::uint32_t stalledAt = joiner.frame;
    Outgoing outgoing;
    const unsigned char keys[256] = {};
    // Steps the joiner by hand at the current time. What it would send is only counted, not
    // delivered.
    const FrameResult result = advanceFrame(joiner, keys, pair->nowMs, outgoing);
    EXPECT_EQ(result.status, FrameStatus::Wait);
    EXPECT_EQ(result.wait, WaitReason::PredictionLimit);
    // Waiting, it still sends its inputs and acknowledgement.
    EXPECT_GT(outgoing.count, 0u);

    pair->toJoiner.cut = false;
    // Once the link is back, both sides must confirm 100 frames past the stall, and those frames
    // must match one by one.
    runPair(*pair, 2000, [&](const Pair& p) {
        return p.joiner.checksums.size() > stalledAt + 100 &&
               p.host.checksums.size() > stalledAt + 100;
    });
    for (std::size_t i = 0; i < stalledAt + 100; ++i)
        ASSERT_EQ(pair->host.checksums[i], pair->joiner.checksums[i]) << "frame " << i + 1;
}

// Each case gives the two sides different tick periods. The first period picks the faster side: 14
// against 16 makes the host faster and 17 against 15 the joiner. In the equal case the joiner is
// taken, and only the prediction-limit check applies.
TEST(NetplaySession, TimeSyncKeepsAFasterClockWithinTwoFramesOfTheOther) {
    const struct {
        std::vector<std::uint64_t> hostPeriods;
        std::vector<std::uint64_t> joinerPeriods;
        int delayMs;
    } cases[] = {
        {{14, 15}, {16, 17}, 30},
        {{17, 17, 16}, {15}, 60},
        {{15, 16}, {15, 16}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delayMs);
        auto pair = pairOver({.delayMs = c.delayMs});
        pair->host.periodsMs = c.hostPeriods;
        pair->joiner.periodsMs = c.joinerPeriods;
        runUntilPlaying(*pair);
        // Gives play 200 ticks to settle before the frame gap is measured.
        runPair(*pair, 200, [](const Pair&) { return false; });
        std::int64_t widest = 0;
        // Records the widest frame gap between the two sides over 4000 ticks.
        runPair(*pair, 4000, [&](const Pair& p) {
            const std::int64_t apart = static_cast<std::int64_t>(p.host.session->frame) -
                                       static_cast<std::int64_t>(p.joiner.session->frame);
            widest = std::max(widest, std::abs(apart));
            return false;
        });
        EXPECT_LE(widest, 2);
        Side& faster = c.hostPeriods[0] < c.joinerPeriods[0] ? pair->host : pair->joiner;
        Side& slower = &faster == &pair->host ? pair->joiner : pair->host;
        // With unequal periods the faster side must do most of the time-sync waiting: over 100
        // waits, while the slower side waits fewer than a quarter as often.
        if (c.hostPeriods != c.joinerPeriods) {
            EXPECT_GT(faster.waits[static_cast<int>(WaitReason::TimeSync)], 100u);
            EXPECT_LT(slower.waits[static_cast<int>(WaitReason::TimeSync)],
                      faster.waits[static_cast<int>(WaitReason::TimeSync)] / 4);
        }
        // Time sync must hold the faster side back before it ever runs into the prediction limit.
        EXPECT_EQ(faster.waits[static_cast<int>(WaitReason::PredictionLimit)], 0u);
    }
}

TEST(NetplaySession, ThreeSecondsOfSilenceMeanTheOtherIsGoneAndTheGameGoesOnWithTheirKeysUp) {
    auto pair = pairOver({.delayMs = 20});
    pair->host.player.randomKeys = pair->joiner.player.randomKeys = false;
    pair->host.record = true;
    // The joiner holds its left key throughout, which the host records as VKEY_NUMPAD1 down.
    pair->joiner.player.keys[platform::VKEY_LEFT] = 1;
    runUntilPlaying(*pair);
    runUntilFrame(*pair, pair->host, 60);
    pair->toHost.cut = pair->toJoiner.cut = true;

    Session& host = *pair->host.session;
    // Runs until the host reports the joiner gone; it must report this once and switch to Alone.
    runPair(*pair, 1000, [](const Pair& p) { return p.host.peerGone > 0; });
    ASSERT_EQ(pair->host.peerGone, 1u);
    EXPECT_EQ(host.phase, Phase::Alone);
    // Reported on the first tick past the limit.
    EXPECT_GT(pair->nowMs, host.lastHeardMs + SILENCE_LIMIT_MS);
    EXPECT_LE(pair->nowMs, host.lastHeardMs + SILENCE_LIMIT_MS + 17);
    const std::uint32_t goneAt = host.frame;

    // 30 more frames alone must pass with no second report, each frame confirmed at once.
    runUntilFrame(*pair, pair->host, goneAt + 30);
    EXPECT_EQ(pair->host.peerGone, 1u) << "told once";
    EXPECT_GE(host.confirmedFrame, goneAt + 30) << "alone, every frame is confirmed";
    // The first release of VKEY_NUMPAD1 in the host's recording: the joiner's held key must come
    // up no later than the frame after the joiner was found gone.
    const std::uint64_t released = firstEvent(parsed(pair->host), platform::VKEY_NUMPAD1, false);
    EXPECT_GT(released, 0u);
    EXPECT_LE(released, goneAt + 1);
}

TEST(NetplaySession, AGoodbyeMeansTheOtherIsGoneAtOnce) {
    auto pair = pairOver({.delayMs = 0});
    runUntilPlaying(*pair);
    runUntilFrame(*pair, pair->host, 30);
    Outgoing outgoing;
    leaveSession(*pair->joiner.session, outgoing);
    EXPECT_EQ(pair->joiner.session->phase, Phase::Left);
    // The goodbye goes straight onto the zero-delay link, and the host must find the joiner gone
    // within 16 ms instead of after the silence limit.
    sendAll(pair->toHost, outgoing, pair->nowMs);
    const std::uint64_t leftAt = pair->nowMs;
    runPair(*pair, 100, [](const Pair& p) { return p.host.peerGone > 0; });
    EXPECT_EQ(pair->host.peerGone, 1u);
    EXPECT_LE(pair->nowMs, leftAt + 16);

    const unsigned char keys[256] = {};
    // The same Outgoing is reused, so a count of 0 after this step shows the session that left
    // added nothing.
    const FrameResult result = advanceFrame(*pair->joiner.session, keys, pair->nowMs, outgoing);
    EXPECT_EQ(result.status, FrameStatus::Wait);
    EXPECT_EQ(outgoing.count, 0u) << "a session that left sends nothing more";
}

// The frames a recording holds, stepped straight through from its seed with its keys: the
// checksum of the game after each.
std::vector<std::uint64_t> steppedStraight(const game::Recording& recording) {
    // Keys start all up. Each frame's events are applied before that frame is stepped, and an
    // event is taken only when its frame is the current one, so events must be in ascending frame
    // order.
    game::Game game = resetGameFrom(recording.seed);
    unsigned char keys[256] = {};
    std::size_t next = 0;
    std::vector<std::uint64_t> checksums;
    for (std::uint64_t frame = 1; frame <= recording.lastFrame; ++frame) {
        for (; next < recording.events.size() && recording.events[next].frame == frame; ++next)
            keys[recording.events[next].key] = recording.events[next].state;
        game::stepFrame(game, keys);
        checksums.push_back(game::checksum(game));
    }
    return checksums;
}

// The cases cover each side pausing and going on itself, the host pausing with the joiner going on
// over a 120 ms link, and the joiner pausing with the host going on under forced rollbacks of 5
// frames. Every case adds jitter and 5 % loss.
TEST(NetplaySession, APauseFromEitherSidePausesBothAfterOneFrameAndEitherSideGoesOn) {
    const struct {
        Role pauses;
        Role goesOn;
        int delayMs;
        int forcedRollbackFrames;
    } cases[] = {
        {Role::Host, Role::Host, 40, 0},
        {Role::Join, Role::Join, 40, 0},
        {Role::Host, Role::Join, 120, 0},
        {Role::Join, Role::Host, 40, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.pauses == Role::Host ? "host" : "joiner") << " pauses, "
                     << (c.goesOn == Role::Host ? "host" : "joiner") << " goes on, delay "
                     << c.delayMs << ", forced " << c.forcedRollbackFrames);
        const SessionOptions options{.forcedRollbackFrames = c.forcedRollbackFrames};
        auto pair =
            pairOver({.delayMs = c.delayMs, .jitterMs = 20, .loss = 0.05}, options, options);
        pair->host.record = pair->joiner.record = true;
        runUntilPlaying(*pair);
        runUntilFrame(*pair, pair->host, 120);

        Side& pauser = c.pauses == Role::Host ? pair->host : pair->joiner;
        pressPause(*pauser.session);
        // The frame the pause was pressed at; the pause comes after the frame worked out below.
        const std::uint32_t askedAt = pauser.session->frame;
        // Four seconds paused: longer than the silence that would mean the other is gone.
        runPair(*pair, 1000, [](const Pair& p) { return p.host.pausedTicks >= 250; });
        ASSERT_EQ(pair->host.pausedAfter.size(), 1u);
        ASSERT_EQ(pair->joiner.pausedAfter, pair->host.pausedAfter);
        const std::uint32_t pausedAfter = pair->host.pausedAfter[0];
        // The input delay, then the lead that lets both machines know of it in time.
        EXPECT_EQ(pausedAfter, askedAt + 1 + DEFAULT_INPUT_DELAY + PAUSE_LEAD_FRAMES);
        EXPECT_EQ(pair->host.peerGone + pair->joiner.peerGone, 0u);
        for (Side* side : {&pair->host, &pair->joiner}) {
            EXPECT_TRUE(isPaused(*side->session));
            EXPECT_EQ(side->session->frame, pausedAfter);
        }
        // The paused games must be identical, not just their checksums.
        EXPECT_EQ(pair->host.session->game, pair->joiner.session->game);
        // Every frame up to the pause is confirmed on both: both show the same picture.
        EXPECT_EQ(pair->host.session->confirmedFrame, pausedAfter);
        EXPECT_EQ(pair->joiner.session->confirmedFrame, pausedAfter);

        Side& goer = c.goesOn == Role::Host ? pair->host : pair->joiner;
        // A press from either side ends the pause. Both sides must then confirm 200 frames past it
        // with no second pause and no desync.
        pressPause(*goer.session);
        runPair(*pair, 2000, [&](const Pair& p) {
            return p.host.checksums.size() >= pausedAfter + 200 &&
                   p.joiner.checksums.size() >= pausedAfter + 200;
        });
        ASSERT_GE(pair->joiner.checksums.size(), pausedAfter + 200);
        EXPECT_EQ(pair->host.pausedAfter.size(), 1u);
        EXPECT_EQ(pair->joiner.pausedAfter.size(), 1u);
        EXPECT_EQ(pair->host.desyncFrame + pair->joiner.desyncFrame, 0u);

        // The confirmed frames, and so the recordings, are the game's frames one after the
        // other, with nothing for the time paused, and a straight run of their keys.
        for (Side* side : {&pair->host, &pair->joiner}) {
            for (std::size_t i = 0; i < side->frameNumbers.size(); ++i)
                ASSERT_EQ(side->frameNumbers[i], i + 1);
            const game::Recording recording = parsed(*side);
            EXPECT_EQ(recording.lastFrame, side->checksums.size());
            EXPECT_EQ(steppedStraight(recording), side->checksums);
        }
        const std::size_t common =
            std::min(pair->host.checksums.size(), pair->joiner.checksums.size());
        for (std::size_t i = 0; i < common; ++i)
            ASSERT_EQ(pair->host.checksums[i], pair->joiner.checksums[i]) << "frame " << i + 1;
    }
}

TEST(NetplaySession, PausesAskedForOnBothSidesAtOnceAreOnePause) {
    // The joiner asks before the host's request has reached it, at once or some frames later:
    // its request may fall after the frame the host's pause comes after.
    for (int apart : {0, 4, 8}) {
        SCOPED_TRACE(apart);
        auto pair = pairOver({.delayMs = 150});
        runUntilPlaying(*pair);
        runUntilFrame(*pair, pair->host, 90);
        pressPause(*pair->host.session);
        // The frame that carries the host's request: the next frame plus the input delay.
        const std::uint32_t hostAsksAt = pair->host.session->frame + 1 + DEFAULT_INPUT_DELAY;
        runUntilFrame(*pair, pair->joiner, pair->joiner.session->frame + apart);
        // The joiner must not yet have the host's input for that frame, so it presses without
        // knowing of the host's request.
        ASSERT_LT(pair->joiner.session->remoteInputsUpTo, hostAsksAt);
        pressPause(*pair->joiner.session);
        runPair(*pair, 500, [](const Pair& p) {
            return p.host.pausedTicks >= 30 && p.joiner.pausedTicks >= 30;
        });
        // The two requests must make one pause, after the same frame on both sides.
        ASSERT_EQ(pair->host.pausedAfter.size(), 1u);
        EXPECT_EQ(pair->joiner.pausedAfter, pair->host.pausedAfter);

        // The joiner's second press ends the pause. Its first request must not pause the game
        // again once play goes on.
        pressPause(*pair->joiner.session);
        const std::uint32_t pausedAfter = pair->host.pausedAfter[0];
        runPair(*pair, 1000, [&](const Pair& p) {
            return p.host.session->frame >= pausedAfter + 60 &&
                   p.joiner.session->frame >= pausedAfter + 60;
        });
        EXPECT_EQ(pair->host.pausedAfter.size(), 1u) << "paused again after going on";
        EXPECT_EQ(pair->joiner.pausedAfter.size(), 1u) << "paused again after going on";
        // A new press, seen after the first pause, pauses both again.
        pressPause(*pair->joiner.session);
        runPair(*pair, 500, [](const Pair& p) {
            return p.host.pausedAfter.size() == 2 && p.joiner.pausedAfter.size() == 2;
        });
        EXPECT_EQ(pair->joiner.pausedAfter, pair->host.pausedAfter);
    }
}

// Encodes into a local buffer and keeps the bytes written; the result is empty when the encoder
// returns 0.
std::vector<std::uint8_t> encoded(const Message& message) {
    std::uint8_t bytes[MAX_DATAGRAM_BYTES];
    return {bytes, bytes + encodeMessage(message, bytes, sizeof bytes)};
}

// For a hello from another rules version and one from another protocol version, the host answers
// and keeps waiting. A joiner is then shown a refusal carrying versions that match neither its own
// nor the hello's.
TEST(NetplaySession, AHelloOfOtherVersionsIsRefusedNamingBoth) {
    const Versions other[] = {{PROTOCOL_VERSION, game::RULES_VERSION + 1},
                              {PROTOCOL_VERSION + 3, game::RULES_VERSION}};
    for (const Versions& theirs : other) {
        auto host = std::make_unique<Session>();
        startSession(*host, Role::Host, SEED);
        Message hello;
        hello.versions = theirs;
        hello.kind = MessageKind::Hello;
        const std::vector<std::uint8_t> bytes = encoded(hello);
        // The hello is taken in even though its versions differ; the answer is sent only at the
        // next step.
        EXPECT_TRUE(receivePacket(*host, bytes.data(), bytes.size(), 100));

        Outgoing outgoing;
        const unsigned char keys[256] = {};
        advanceFrame(*host, keys, 110, outgoing);
        // Exactly one datagram comes out: the refusal. It carries this session's own versions, the
        // ones a default Message holds, and names the versions it was offered.
        ASSERT_EQ(outgoing.count, 1u);
        Message refusal;
        ASSERT_EQ(decodeMessage(outgoing.datagrams[0].bytes, outgoing.datagrams[0].size, refusal),
                  DecodeStatus::Ok);
        EXPECT_EQ(refusal.kind, MessageKind::Refusal);
        EXPECT_EQ(refusal.versions, Versions{});
        EXPECT_EQ(refusal.offered, theirs);
        EXPECT_EQ(host->phase, Phase::Handshake) << "the host goes on waiting for a player";
        EXPECT_EQ(host->refusal.theirs, theirs);

        // A joiner refused: the host's versions, whatever they are, are read and named.
        auto joiner = std::make_unique<Session>();
        startSession(*joiner, Role::Join, 0);
        // A first step as joiner at time 0; what it puts in outgoing is never sent.
        advanceFrame(*joiner, keys, 0, outgoing);
        // Versions unlike both sides', to show a refusal is read whatever versions it carries.
        refusal.versions = {static_cast<std::uint16_t>(theirs.protocol + 1), theirs.rules + 7};
        const std::vector<std::uint8_t> refusalBytes = encoded(refusal);
        EXPECT_TRUE(receivePacket(*joiner, refusalBytes.data(), refusalBytes.size(), 50));
        EXPECT_EQ(advanceFrame(*joiner, keys, 60, outgoing).status, FrameStatus::Refused);
        EXPECT_EQ(joiner->refusal.ours, Versions{});
        EXPECT_EQ(joiner->refusal.theirs, refusal.versions);
    }
}

// Changes a side's game for good: its random generator, now and in every saved game.
void tamperWith(Session& session) {
    // Both the live game and every saved game are changed, so no rollback can bring back the
    // untampered state.
    session.game.random ^= 1;
    for (SavedGame& saved : session.saved) saved.game.random ^= 1;
}

TEST(NetplaySession, ATamperedGameIsFoundAtTheFirstCheckAfterIt) {
    for (Role tampered : {Role::Host, Role::Join}) {
        auto pair = pairOver({.delayMs = 25, .jitterMs = 10});
        runUntilPlaying(*pair);
        runPair(*pair, 2000, [](const Pair& p) { return p.joiner.checksums.size() >= 100; });
        Session& session = tampered == Role::Host ? *pair->host.session : *pair->joiner.session;
        tamperWith(session);
        // This is the first check frame after the confirmed frame. With an interval of 60 and a
        // confirmed frame of 130 it gives (130 / 60 + 1) * 60 = 180. If the confirmed frame is an
        // exact multiple, the next multiple is taken, since that check has already passed.
        const std::uint32_t expected =
            (session.confirmedFrame / CHECK_FRAME_INTERVAL + 1) * CHECK_FRAME_INTERVAL;
        runPair(*pair, 2000,
                [](const Pair& p) { return p.host.desyncFrame != 0 && p.joiner.desyncFrame != 0; });
        EXPECT_EQ(pair->host.desyncFrame, expected);
        EXPECT_EQ(pair->joiner.desyncFrame, expected);
        EXPECT_EQ(pair->host.session->phase, Phase::Desynced);
    }
}

TEST(NetplaySession, TheRoundTripIsMeasuredFromPingEchoes) {
    for (int oneWayMs : {0, 40, 120}) {
        // The links have no jitter or loss, so each echo takes exactly twice the one-way delay.
        auto pair = pairOver({.delayMs = oneWayMs});
        EXPECT_EQ(roundTripMs(*pair->host.session), -1);
        runUntilPlaying(*pair);
        runPair(*pair, 200, [](const Pair&) { return false; });
        // Echoes are answered on the next tick; the time held is taken off.
        EXPECT_EQ(roundTripMs(*pair->host.session), 2 * oneWayMs);
        EXPECT_EQ(roundTripMs(*pair->joiner.session), 2 * oneWayMs);
    }
}

// A rollback start is accepted only from frame - MAX_PREDICTION_FRAMES up to the current frame.
// Frame 0, the next frame and the frame just before that window are refused.
TEST(NetplaySession, RollingBackIsRefusedOutsideTheSavedFramesAndOtherwiseChangesNothing) {
    auto pair = pairOver({.delayMs = 0});
    runUntilPlaying(*pair);
    runUntilFrame(*pair, pair->host, 40);
    Session& host = *pair->host.session;
    const std::uint32_t frame = host.frame;
    const game::Game before = host.game;
    const struct {
        std::uint32_t first;
        bool done;
    } cases[] = {{0, false},
                 {frame + 1, false},
                 {frame - MAX_PREDICTION_FRAMES - 1, false},
                 {frame - MAX_PREDICTION_FRAMES, true},
                 {frame - 3, true},
                 {frame, true}};
    for (const auto& c : cases) {
        // With no new inputs, the rerun must leave the frame and the game as they were, whether or
        // not it was accepted.
        EXPECT_EQ(rollBackAndRerun(host, c.first), c.done) << c.first;
        EXPECT_EQ(host.frame, frame);
        EXPECT_EQ(host.game, before) << c.first;
    }
}

TEST(NetplaySession, MalformedOrStrayDatagramsChangeNothing) {
    auto pair = pairOver({.delayMs = 0});
    runUntilPlaying(*pair);
    runUntilFrame(*pair, pair->host, 20);
    Session& host = *pair->host.session;
    Message welcome;
    welcome.kind = MessageKind::Welcome; // only a joiner takes a welcome
    std::vector<std::uint8_t> inputs = encoded([] {
        Message message;
        message.kind = MessageKind::Inputs;
        message.startFrame = 1;
        message.inputCount = 1;
        return message;
    }());
    inputs.push_back(0);
    // Each case must be turned away: nothing at all, the magic alone, an inputs message with one
    // byte too many, a welcome sent to a host, and 60 bytes of 0xFF.
    const std::vector<std::uint8_t> cases[] = {
        {}, {'Z', 'Q', 'N', 'P'}, inputs, encoded(welcome), std::vector<std::uint8_t>(60, 0xFF)};
    const std::uint64_t heard = host.lastHeardMs;
    const std::uint32_t known = host.remoteInputsUpTo;
    for (const std::vector<std::uint8_t>& bytes : cases) {
        // Each datagram arrives 1000 ms later, so any datagram taken in would move lastHeardMs.
        EXPECT_FALSE(receivePacket(host, bytes.data(), bytes.size(), pair->nowMs + 1000));
        EXPECT_EQ(host.lastHeardMs, heard);
        EXPECT_EQ(host.remoteInputsUpTo, known);
        EXPECT_EQ(host.phase, Phase::Playing);
    }
}

} // namespace
