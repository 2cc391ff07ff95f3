/*
 * Plays a network game from the window's frame ticks: each tick takes the waiting datagrams into
 * the netplay session, advances the session one frame with this machine's keys, sends what it
 * produced to the other machine, and copies the stepped game and picture into the run. Frames both
 * machines have confirmed go into the run's recording, and lastConfirmed keeps the latest for the
 * recording's end. News goes to the terminal at once and, when it ends or changes the game, into
 * pendingBox, which tellNetNews shows after the frame; quitWhenTold then ends the program.
 * startNetGame comes before the ticks and endNetGame after them.
 */
#include "app/net_game.h"

#include "app/recorded_run.h"
#include "app/shell.h"
#include "render/look.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace app {

using namespace platform;

namespace {

// The steady clock's epoch is unspecified, so only differences between two readings mean anything:
// the wait limits and the round-trip schedule use nothing else.
std::uint64_t nowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void say(const std::string& message) {
    std::fprintf(stderr, "zomberquatix: %s\n", message.c_str());
}

// The message reaches the terminal every time, but only the first one waiting becomes a box; a
// quit, once asked for, stays asked for.
void tell(NetGame& net, const std::string& message, bool quit) {
    say(message);
    // One box at a time: later news waits for the next tick's box.
    if (net.pendingBox.empty()) net.pendingBox = message;
    net.quitWhenTold = net.quitWhenTold || quit;
}

// Versions 3 and 7 read "protocol 3, rules 7".
std::string versionsText(const netplay::Versions& versions) {
    return "protocol " + std::to_string(versions.protocol) + ", rules " +
           std::to_string(versions.rules);
}

// A host that has heard nobody yet, or has just forgotten a refused machine, has nowhere to send,
// so the datagrams are dropped.
void sendAll(NetGame& net, const netplay::Outgoing& outgoing) {
    if (!net.peerKnown) return;
    for (std::size_t i = 0; i < outgoing.count; ++i)
        sendDatagram(net.socket, net.peer, outgoing.datagrams[i].bytes, outgoing.datagrams[i].size);
}

// Every datagram that waits: the other player's go to the session, anyone else's are dropped.
// A host takes the first machine whose datagram the session accepts as the other player.
void receiveAll(NetGame& net, std::uint64_t now) {
    std::uint8_t buffer[netplay::MAX_DATAGRAM_BYTES + 1];
    NetAddress from;
    // At most 256 datagrams are read per tick, so a flood cannot hold up the frame; the rest are
    // left for the next tick.
    for (int datagrams = 0; datagrams < 256; ++datagrams) {
        const long size = receiveDatagram(net.socket, buffer, sizeof buffer, from);
        // A negative size ends the reading for this tick.
        if (size < 0) return;
        // Once the peer is known, datagrams from any other address are dropped unread.
        if (net.peerKnown && !sameAddress(from, net.peer)) continue;
        const bool taken =
            netplay::receivePacket(net.session, buffer, static_cast<std::size_t>(size), now);
        // The first datagram the session accepts fixes the peer.
        if (taken && !net.peerKnown) {
            net.peer = from;
            net.peerKnown = true;
            // A machine of other versions is only answered: the host waits on for another.
            net.refusing = net.session.phase == netplay::Phase::Handshake;
        }
    }
}

// Confirmed frames are taken in batches of 8: a full batch means more may wait, a short one ends
// it. With 19 waiting the batches are 8, 8 and 3; with 16 they are 8, 8 and 0. lastConfirmed moves
// on even when nothing is recorded, so a saved or finished recording can end there.
void recordConfirmed(FrameRun& run, NetGame& net) {
    netplay::ConfirmedFrame frames[8];
    for (;;) {
        const std::size_t count = netplay::takeConfirmedFrames(net.session, frames, 8);
        for (std::size_t i = 0; i < count; ++i) {
            net.lastConfirmed = frames[i].game;
            if (run.recorder == nullptr) continue;
            recordFrameKeys(*run.recorder, frames[i].keys);
            recordFrameStepped(*run.recorder, frames[i].game);
        }
        if (count < 8) return;
    }
}

// The recording starts here rather than when the window opens, so both machines' recordings begin
// at the same frame 0; lastConfirmed starts there too, so a recording ended before any confirmed
// frame ends at frame 0.
void startPlaying(FrameRun& run, NetGame& net) {
    net.playing = true;
    // Both machines start from the host's seed at frame 0, the start-up reset.
    game::Game start;
    game::seedRandom(start, net.session.seed);
    game::resetGame(start);
    run.game = start;
    run.seed = net.session.seed;
    net.lastConfirmed = start;
    if (run.recorder != nullptr) recordRunStart(*run.recorder, net.session.seed, start);
    say("connected to " + addressText(net.peer) +
        (net.session.role == netplay::Role::Host ? ": you are player 1" : ": you are player 2"));
}

} // namespace

bool startNetGame(NetGame& net, const ProgramOptions& options, std::string& why) {
    netplay::SessionOptions sessionOptions;
    sessionOptions.inputDelay = options.delay;
    net.startedMs = nowMs();
    if (options.host) {
        net.socket = openUdpSocket(options.port, why);
        if (net.socket == nullptr) return false;
        // The calendar time makes each network game's first balls differ, as a local run's.
        netplay::startSession(net.session, netplay::Role::Host,
                              static_cast<std::uint32_t>(std::time(nullptr)), sessionOptions);
        // A port of 0 means the socket could not say its port, so the message leaves out the
        // command to run.
        const std::uint16_t port = socketPort(net.socket);
        if (port == 0)
            say("waiting for the other player (F12 gives up)");
        else
            say("waiting for the other player on UDP port " + std::to_string(port) +
                "; on the other machine run: zomberquatix --join THIS-MACHINE:" +
                std::to_string(port) + " (F12 gives up)");
        return true;
    }
    if (!resolveAddress(options.joinHost.c_str(), options.port, net.peer, why)) return false;
    net.socket = openUdpSocketFor(net.peer, why);
    if (net.socket == nullptr) return false;
    net.peerKnown = true;
    net.joinName = addressText(net.peer);
    // A joiner passes seed 0: the seed it plays with is the session's, which startPlaying reads
    // once the handshake is done.
    netplay::startSession(net.session, netplay::Role::Join, 0, sessionOptions);
    say("joining the game at " + net.joinName + " (F12 gives up)");
    return true;
}

void stepNetFrame(FrameRun& run, NetGame& net) {
    // Ending: the last picture stays while the box says why.
    if (net.quitWhenTold) return;
    if (net.over) {
        // After a desync the game goes on here alone, as a game on one keyboard, paused as one.
        if (run.paused) return;
        run.shownPicture = game::stepFrame(run.game, KeyState);
        run.shownLook = render::nextLook(run.look, run.shownPicture);
        return;
    }
    const std::uint64_t now = nowMs();
    // Datagrams are taken before the frame advances, so the frame sees the other player's latest
    // inputs, and sent after it, so this frame's own output leaves in the same tick.
    receiveAll(net, now);
    netplay::Outgoing outgoing;
    const netplay::FrameResult result = netplay::advanceFrame(net.session, KeyState, now, outgoing);
    sendAll(net, outgoing);
    // The refusal answer has already gone out in sendAll above; forgetting the peer afterwards
    // lets the next machine that calls be taken, and the host waits on without quitting.
    if (net.refusing) {
        net.refusing = false;
        net.peerKnown = false;
        tell(net,
             "A machine with another version of the game tried to join (" +
                 versionsText(net.session.refusal.theirs) + " there, " +
                 versionsText(net.session.refusal.ours) + " here); the two cannot play together.",
             false);
    }

    if (!net.playing && net.session.phase == netplay::Phase::Playing) startPlaying(run, net);
    // The host waits 600000 ms (ten minutes) and a joiner 15000 ms from startNetGame; once
    // quitWhenTold is set, later ticks return at the top, so this is told once.
    if (!net.playing && net.quitWhenTold == false) {
        const bool host = net.session.role == netplay::Role::Host;
        if (now - net.startedMs > (host ? HOST_WAIT_MS : JOIN_WAIT_MS))
            tell(net,
                 host ? "Nobody joined the network game." : "No answer from " + net.joinName + ".",
                 true);
    }

    // Wait leaves the run as it was, so the last picture is drawn again; Paused replaces the
    // picture but does not move the look on; Stepped and Desynced copy the session's game into the
    // run so that local play after a desync goes on from it.
    switch (result.status) {
    case netplay::FrameStatus::Stepped:
        run.shownPicture = result.picture;
        run.shownLook = render::nextLook(run.look, run.shownPicture);
        run.game = net.session.game;
        break;
    case netplay::FrameStatus::Wait:
        break;
    case netplay::FrameStatus::Paused:
        // The frame both machines paused after, as both players' inputs have it.
        run.shownPicture = result.picture;
        run.game = net.session.game;
        break;
    case netplay::FrameStatus::PeerGone:
        // The session steps on alone, the other ship's keys released.
        tell(net, PEER_LEFT_TEXT, false);
        break;
    case netplay::FrameStatus::Desynced:
        net.over = true;
        run.game = net.session.game;
        tell(net,
             "The network game went out of step at frame " + std::to_string(result.frame) +
                 "; it goes on here alone.",
             false);
        break;
    case netplay::FrameStatus::Refused:
        tell(net,
             "The other machine runs another version of the game (" +
                 versionsText(net.session.refusal.theirs) + " there, " +
                 versionsText(net.session.refusal.ours) + " here); the two cannot play together.",
             true);
        break;
    }
    // The terminal hears of a pause or its end only when the state changes between ticks, not on
    // every paused tick.
    const bool paused = result.status == netplay::FrameStatus::Paused;
    if (paused != net.paused) {
        net.paused = paused;
        std::string news = "the game goes on";
        if (paused) {
            news = "paused after frame ";
            news += std::to_string(result.frame);
            news += ": P on either machine goes on";
        }
        say(news);
    }
    // Taken after the step, so frames confirmed this tick reach the recording in the same tick.
    recordConfirmed(run, net);
    // A recording keeps only what both machines agreed on: after a desync it ends there.
    if (net.over) run.recorder = nullptr;

    if (net.session.phase == netplay::Phase::Playing && now >= net.nextRoundTripReportMs &&
        netplay::roundTripMs(net.session) >= 0) {
        say("round trip to the other player: " + std::to_string(netplay::roundTripMs(net.session)) +
            " ms");
        net.nextRoundTripReportMs = now + ROUND_TRIP_REPORT_MS;
    }
}

// Only asks: the session stands paused once a later tick returns Paused.
void pauseNetGame(NetGame& net) {
    netplay::pressPause(net.session);
}

void tellNetNews(NetGame& net) {
    // A box waits while the frames go on behind it, so a second call while one is showing returns
    // at once; the text is taken and cleared before the box, so news arriving meanwhile waits for
    // the next call.
    static bool showing = false;
    if (showing || net.pendingBox.empty()) return;
    const std::string text = net.pendingBox;
    net.pendingBox.clear();
    showing = true;
    messageBox(text.c_str(), NETWORK_CAPTION, MessageButtons::Ok, MessageIcon::None);
    showing = false;
    if (net.quitWhenTold) postQuitMessage(0);
}

void endNetGame(NetGame& net) {
    // A null socket means the game never started or has already ended; the call then does nothing.
    if (net.socket == nullptr) return;
    netplay::Outgoing outgoing;
    // The goodbye datagrams go out only if the peer is known, and before the socket closes.
    netplay::leaveSession(net.session, outgoing);
    sendAll(net, outgoing);
    closeUdpSocket(net.socket);
    net.socket = nullptr;
}

} // namespace app
