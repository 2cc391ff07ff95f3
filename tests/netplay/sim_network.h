// An in-memory network and two sessions played over it on a simulated clock: no sockets, no
// real time. Each direction is a link with its own seeded conditions (delay, jitter, loss,
// duplicates, reordering) that may change every few seconds; each side ticks on its own period.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/recording.h"
#include "netplay/session.h"
#include "platform/keys.h"

namespace netplay_sim {

struct LinkConditions {
    int delayMs = 0;
    int jitterMs = 0;     // added to the delay, 0 to this, per datagram
    double loss = 0;      // chance a datagram never arrives
    double duplicate = 0; // chance it arrives twice
    double reorder = 0;   // chance it is held back behind later ones
};

struct InFlight {
    std::uint64_t arriveMs = 0;
    std::uint64_t order = 0;
    std::vector<std::uint8_t> bytes;
};

struct Link {
    LinkConditions conditions;
    // New random conditions every CHANGE_MS, within the limits of the worst network tested.
    bool varying = false;
    bool cut = false; // everything sent is lost
    std::mt19937 random;
    std::vector<InFlight> inFlight;
    std::uint64_t order = 0;
    std::uint64_t nextChangeMs = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t datagramsSent = 0;
};

constexpr std::uint64_t CHANGE_MS = 2000;

inline Link makeLink(std::uint32_t seed, LinkConditions conditions, bool varying = false) {
    Link link;
    link.conditions = conditions;
    link.varying = varying;
    link.random.seed(seed);
    return link;
}

inline bool chance(Link& link, double p) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(link.random) < p;
}
inline int between(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

inline void changeConditions(Link& link) {
    link.conditions.delayMs = between(link.random, 0, 150);
    link.conditions.jitterMs = between(link.random, 0, 40);
    link.conditions.loss = between(link.random, 0, 20) / 100.0;
    link.conditions.duplicate = between(link.random, 0, 5) / 100.0;
    link.conditions.reorder = between(link.random, 0, 5) / 100.0;
}

inline void sendOne(Link& link, const netplay::Datagram& datagram, std::uint64_t nowMs) {
    if (link.varying && nowMs >= link.nextChangeMs) {
        changeConditions(link);
        link.nextChangeMs = nowMs + CHANGE_MS;
    }
    link.bytesSent += datagram.size;
    ++link.datagramsSent;
    if (link.cut || chance(link, link.conditions.loss)) return;
    const int copies = chance(link, link.conditions.duplicate) ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        InFlight packet;
        packet.arriveMs =
            nowMs + static_cast<std::uint64_t>(link.conditions.delayMs) +
            static_cast<std::uint64_t>(between(link.random, 0, link.conditions.jitterMs));
        if (chance(link, link.conditions.reorder)) packet.arriveMs += 30;
        packet.order = link.order++;
        packet.bytes.assign(datagram.bytes, datagram.bytes + datagram.size);
        link.inFlight.push_back(std::move(packet));
    }
}

inline void sendAll(Link& link, const netplay::Outgoing& outgoing, std::uint64_t nowMs) {
    for (std::size_t i = 0; i < outgoing.count; ++i) sendOne(link, outgoing.datagrams[i], nowMs);
}

// Hands every datagram due by now to the session, earliest first.
inline void deliverDue(Link& link, netplay::Session& session, std::uint64_t nowMs) {
    std::sort(link.inFlight.begin(), link.inFlight.end(), [](const InFlight& a, const InFlight& b) {
        return a.arriveMs != b.arriveMs ? a.arriveMs < b.arriveMs : a.order < b.order;
    });
    std::size_t due = 0;
    while (due < link.inFlight.size() && link.inFlight[due].arriveMs <= nowMs) ++due;
    for (std::size_t i = 0; i < due; ++i) {
        const InFlight& packet = link.inFlight[i];
        netplay::receivePacket(session, packet.bytes.data(), packet.bytes.size(), packet.arriveMs);
    }
    link.inFlight.erase(link.inFlight.begin(), link.inFlight.begin() + static_cast<long>(due));
}

// A player who moves, fires, and now and then starts or ends a game, on the local machine's
// keys (each of player 1's keys, and the keypad keys that a network game must not read).
struct RandomPlayer {
    std::mt19937 random;
    unsigned char keys[256] = {};
    int heldFor = 0;
    // Chances per frame, in thousandths, of a start key and of Esc.
    int startPerMille = 3;
    int endPerMille = 0;
    // Off: the keys stay as the test sets them.
    bool randomKeys = true;
};

inline void nextKeys(RandomPlayer& player) {
    using namespace platform;
    if (!player.randomKeys) return;
    // Start and end keys are let go after a frame, so the game reads each press once or twice.
    player.keys[VKEY_F1] = player.keys[VKEY_F2] = player.keys[VKEY_ESCAPE] = 0;
    if (between(player.random, 0, 999) < player.startPerMille)
        player.keys[between(player.random, 0, 1) ? VKEY_F2 : VKEY_F1] = 1;
    if (between(player.random, 0, 999) < player.endPerMille) player.keys[VKEY_ESCAPE] = 1;
    if (player.heldFor-- > 0) return;
    player.heldFor = between(player.random, 0, 20);
    static constexpr unsigned char MOVES[] = {VKEY_Z,       VKEY_LEFT,    VKEY_C,       VKEY_RIGHT,
                                              VKEY_X,       VKEY_DOWN,    VKEY_CONTROL, VKEY_SPACE,
                                              VKEY_NUMPAD1, VKEY_NUMPAD3, VKEY_NUMPAD2};
    for (unsigned char key : MOVES) player.keys[key] = between(player.random, 0, 3) == 0 ? 1 : 0;
}

struct Side {
    std::unique_ptr<netplay::Session> session = std::make_unique<netplay::Session>();
    RandomPlayer player;
    // The side's tick periods, taken in turn: its clock's speed.
    std::vector<std::uint64_t> periodsMs{15, 16};
    std::size_t periodIndex = 0;
    std::uint64_t nextTickMs = 0;
    // What the ticks came to.
    std::uint64_t stepped = 0;
    std::uint64_t waits[4] = {};
    std::uint64_t peerGone = 0;
    std::uint32_t desyncFrame = 0;
    // Ticks spent paused, and each frame a pause came after, once.
    std::uint64_t pausedTicks = 0;
    std::vector<std::uint32_t> pausedAfter;
    // Every confirmed frame in order: its number, the checksum of its game and a digest of its
    // keys.
    std::vector<std::uint32_t> frameNumbers;
    std::vector<std::uint64_t> checksums;
    std::vector<std::uint64_t> keyDigests;
    // The recording of the confirmed frames, when kept.
    bool record = false;
    game::RecordingWriter writer;
    std::string recording;
    game::Game lastConfirmed;
    // Games the confirmed frames started and ended.
    std::uint64_t gamesStarted = 0;
    std::uint64_t gamesEnded = 0;
};

inline std::uint64_t keyDigest(const unsigned char keys[256]) {
    std::uint64_t digest = 0xCBF29CE484222325ull;
    for (int key = 0; key < 256; ++key) digest = (digest ^ keys[key]) * 0x100000001B3ull;
    return digest;
}

inline void takeConfirmed(Side& side) {
    netplay::ConfirmedFrame frames[16];
    for (;;) {
        const std::size_t count = netplay::takeConfirmedFrames(*side.session, frames, 16);
        for (std::size_t i = 0; i < count; ++i) {
            const netplay::ConfirmedFrame& frame = frames[i];
            if (side.record && frame.frame == 1) {
                game::Game reset;
                game::seedRandom(reset, side.session->seed);
                game::resetGame(reset);
                side.recording += game::startRecording(side.writer, side.session->seed, reset);
            }
            side.frameNumbers.push_back(frame.frame);
            side.checksums.push_back(game::checksum(frame.game));
            side.keyDigests.push_back(keyDigest(frame.keys));
            if (side.record) {
                side.recording += game::recordFrameKeys(side.writer, frame.keys);
                side.recording += game::recordFrameStepped(side.writer, frame.game);
            }
            if (frame.game.state.running && !side.lastConfirmed.state.running) ++side.gamesStarted;
            if (!frame.game.state.running && side.lastConfirmed.state.running) ++side.gamesEnded;
            side.lastConfirmed = frame.game;
        }
        if (count < 16) return;
    }
}

inline void tick(Side& side, Link& outbound, std::uint64_t nowMs) {
    nextKeys(side.player);
    netplay::Outgoing outgoing;
    const netplay::FrameResult result =
        netplay::advanceFrame(*side.session, side.player.keys, nowMs, outgoing);
    switch (result.status) {
    case netplay::FrameStatus::Stepped:
        ++side.stepped;
        break;
    case netplay::FrameStatus::Wait:
        ++side.waits[static_cast<int>(result.wait)];
        break;
    case netplay::FrameStatus::PeerGone:
        ++side.peerGone;
        break;
    case netplay::FrameStatus::Desynced:
        side.desyncFrame = result.frame;
        break;
    case netplay::FrameStatus::Refused:
        break;
    case netplay::FrameStatus::Paused:
        ++side.pausedTicks;
        if (side.pausedAfter.empty() || side.pausedAfter.back() != result.frame)
            side.pausedAfter.push_back(result.frame);
        break;
    }
    sendAll(outbound, outgoing, nowMs);
    takeConfirmed(side);
    side.nextTickMs += side.periodsMs[side.periodIndex++ % side.periodsMs.size()];
}

struct Pair {
    Side host;
    Side joiner;
    Link toJoiner;
    Link toHost;
    std::uint64_t nowMs = 0;
};

inline void startPair(Pair& pair, std::uint32_t seed, netplay::SessionOptions hostOptions = {},
                      netplay::SessionOptions joinerOptions = {}) {
    netplay::startSession(*pair.host.session, netplay::Role::Host, seed, hostOptions);
    netplay::startSession(*pair.joiner.session, netplay::Role::Join, 0, joinerOptions);
    pair.host.player.random.seed(seed * 2 + 1);
    pair.joiner.player.random.seed(seed * 2 + 2);
}

// Runs the pair until `done` says so or `maxTicks` ticks have passed; returns the ticks run.
inline std::uint64_t runPair(Pair& pair, std::uint64_t maxTicks,
                             const std::function<bool(const Pair&)>& done) {
    std::uint64_t ticks = 0;
    while (ticks < maxTicks && !done(pair)) {
        pair.nowMs = std::min(pair.host.nextTickMs, pair.joiner.nextTickMs);
        deliverDue(pair.toHost, *pair.host.session, pair.nowMs);
        deliverDue(pair.toJoiner, *pair.joiner.session, pair.nowMs);
        if (pair.host.nextTickMs == pair.nowMs) tick(pair.host, pair.toJoiner, pair.nowMs);
        if (pair.joiner.nextTickMs == pair.nowMs) tick(pair.joiner, pair.toHost, pair.nowMs);
        ++ticks;
    }
    return ticks;
}

} // namespace netplay_sim
