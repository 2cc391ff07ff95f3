// A two-machine network game with rollback. Each machine runs the same game value and steps it
// every frame with both players' inputs. The other player's input for the newest frames is not
// there yet, so the session predicts it (unchanged from the last known); when the real input
// arrives and differs, the session restores the game saved after the frame before and runs the
// frames since again, without drawing, before it steps the current frame.
//
// The session is a value the caller owns; the functions below are all it does. It reads no clock
// and opens no socket: the caller passes the time in milliseconds, hands every datagram that
// arrives to receivePacket, and sends the datagrams each call hands back.
//
// A frame tick of the caller:
//     receivePacket(session, bytes, size, nowMs);          // for each datagram that arrived
//     FrameResult result = advanceFrame(session, keys, nowMs, outgoing);
//     send outgoing.datagrams[0 .. outgoing.count);
//     Stepped: draw result.picture.  Wait: draw the last picture again.
//     Paused: draw result.picture, the frame both machines paused after.
//     PeerGone: say so; later calls go on stepping locally.  Desynced, Refused: end the game.
//     takeConfirmedFrames(session, frames, capacity);      // to record the run
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "game/picture.h"
#include "netplay/input.h"
#include "netplay/packet.h"

namespace netplay {

// Frames a session may step on predicted input before it waits for the other's.
constexpr std::uint32_t MAX_PREDICTION_FRAMES = 8;
constexpr int DEFAULT_INPUT_DELAY = 2;
constexpr int MAX_INPUT_DELAY = 8;
// Saved games: one for each frame a rollback can go back to, and the confirmed one before them.
constexpr std::uint32_t SAVED_FRAMES = MAX_PREDICTION_FRAMES + 2;
// Inputs kept per side, by frame: enough for every unacknowledged or unconfirmed frame.
constexpr std::uint32_t INPUT_HISTORY = 128;
// Confirmed frames kept until the caller takes them; older ones are dropped.
constexpr std::size_t CONFIRMED_BACKLOG = 64;
// Silence after which the other player counts as gone.
constexpr std::uint64_t SILENCE_LIMIT_MS = 3000;
// Between two checksum reports: a confirmed frame about once a second.
constexpr std::uint32_t CHECK_FRAME_INTERVAL = 60;
constexpr std::uint64_t PING_INTERVAL_MS = 250;
constexpr std::uint64_t HELLO_INTERVAL_MS = 100;
// The nominal frame length the time sync measures the other's progress in.
constexpr double FRAME_MS = 1000.0 / 60.0;
// The most datagrams one call hands back.
constexpr std::size_t MAX_OUTGOING = 6;
// A pause asked for at frame F pauses both machines after frame F + PAUSE_LEAD_FRAMES. Neither
// can step past that frame before it has both inputs of frame F, so both pause after the same
// frame without going back.
constexpr std::uint32_t PAUSE_LEAD_FRAMES = MAX_PREDICTION_FRAMES - 1;

enum class Role : std::uint8_t {
    Host, // player 1; chooses the seed and waits for a hello
    Join, // player 2; says hello and takes the host's seed
};

enum class Phase : std::uint8_t {
    Handshake, // not yet playing: the host waits for a hello, the joiner for a welcome
    Playing,
    Alone,    // the other player is gone: frames go on with their input released
    Desynced, // the two games differed; nothing more is stepped
    Refused,  // the host runs other versions
    Left,     // this side said goodbye
};

struct SessionOptions {
    // Frames between sampling the local keys and the frame they act on (0 to 8): a frame's
    // input reaches the other side this much earlier, so it has to predict less.
    int inputDelay = DEFAULT_INPUT_DELAY;
    // A test of determinism: before every step, go back this many frames (at most 8) and run
    // them again with the same inputs; a checksum that comes out different is a desync.
    int forcedRollbackFrames = 0;
};

struct Datagram {
    std::uint8_t bytes[MAX_DATAGRAM_BYTES];
    std::size_t size = 0;
};

// The datagrams to send after a call, in order.
struct Outgoing {
    Datagram datagrams[MAX_OUTGOING];
    std::size_t count = 0;
};

enum class FrameStatus : std::uint8_t {
    Stepped,  // a frame was stepped: draw the picture
    Wait,     // no frame this tick: draw the last picture again
    PeerGone, // told once: silence or a goodbye; the following calls step alone
    Desynced, // the games differ from `frame` on
    Refused,  // the other side runs other versions (see Session::refusal)
    Paused,   // no frame this tick: either player paused the game (pressPause); `frame` and
              // `picture` are the frame it paused after
};

enum class WaitReason : std::uint8_t {
    None,
    Handshake,       // not playing yet
    PredictionLimit, // the other's input is too far behind
    TimeSync,        // this side runs ahead: one frame held back
};

struct FrameResult {
    FrameStatus status = FrameStatus::Wait;
    WaitReason wait = WaitReason::None;
    // The frame stepped, or for Desynced the frame whose checksums differ.
    std::uint32_t frame = 0;
    game::Picture picture; // when stepped
};

// A frame both inputs of which are known, with the game after it: what a recording keeps.
struct ConfirmedFrame {
    std::uint32_t frame = 0;
    unsigned char keys[256] = {};
    game::Game game;
};

// Where the pauses stand after a frame: a function of both players' inputs up to it, so the same
// on both machines once the inputs are.
struct PauseState {
    std::uint32_t pauses = 0;       // the pauses that have taken effect
    std::uint32_t pausedAfter = 0;  // the frame the last of them took effect after
    std::uint32_t pendingFrame = 0; // a pause asked for takes effect after this frame (0: none)

    bool operator==(const PauseState&) const = default;
};

struct SavedGame {
    std::uint32_t frame = 0;
    game::Game game;
    PauseState pause;
    std::uint64_t checksum = 0; // only kept while forcing rollbacks
};

struct Refusal {
    Versions ours;
    Versions theirs;
};

struct Session {
    Role role = Role::Host;
    Phase phase = Phase::Handshake;
    SessionOptions options;
    std::uint32_t seed = 0;

    // The game after frame `frame`, the last stepped (0: the reset game), and what that frame
    // shows.
    game::Game game;
    std::uint32_t frame = 0;
    game::Picture picture;
    SavedGame saved[SAVED_FRAMES];

    // The pauses after frame `frame`; the local player's request, which the next sampled input
    // carries, with the pauses there had been when P was pressed; and how many pauses either
    // player has ended (P again).
    PauseState pause;
    bool pauseAsked = false;
    std::uint32_t pausesSeenWhenAsked = 0;
    std::uint32_t resumedPauses = 0;

    // Inputs by frame (index frame % INPUT_HISTORY). Local ones exist up to frame + delay.
    Input localInputs[INPUT_HISTORY] = {};
    std::uint32_t localInputsUpTo = 0;
    Input remoteInputs[INPUT_HISTORY] = {};
    std::uint32_t remoteInputsUpTo = 0; // received with no gap before
    // The other's input each stepped frame was run with, to find wrong predictions.
    Input usedRemoteInputs[INPUT_HISTORY] = {};
    // Frames up to here were stepped with both real inputs.
    std::uint32_t confirmedFrame = 0;
    // The other side has our inputs up to here.
    std::uint32_t ackedByRemote = 0;

    // The other's frame as last reported, and when that report came.
    bool remoteFrameKnown = false;
    std::uint32_t remoteFrame = 0;
    std::uint64_t remoteFrameHeardMs = 0;
    bool heldBackLastTick = false;

    std::uint64_t lastHeardMs = 0;
    bool goodbyeReceived = false;
    bool nextHelloDue = true;
    std::uint64_t nextHelloMs = 0;
    bool welcomeDue = false;
    std::uint64_t nextPingMs = 0;
    bool pongDue = false;
    std::uint32_t pongTimestamp = 0;
    std::uint64_t pingHeardMs = 0;
    int roundTripMs = -1; // -1 until the first echo

    // Checksums of our confirmed check frames, and the other's reports not yet compared.
    struct Check {
        std::uint32_t frame = 0;
        std::uint64_t checksum = 0;
    };
    Check ownChecks[8];
    Check remoteChecks[8];
    bool checkDue = false;
    Check checkToSend;
    std::uint32_t desyncFrame = 0;
    Refusal refusal;
    bool refusalDue = false;
    Versions refusedVersions;

    // Confirmed frames the caller has not taken: a ring of the last CONFIRMED_BACKLOG.
    struct Confirmed {
        std::uint32_t frame = 0;
        Input host;
        Input joiner;
        game::Game game;
    };
    Confirmed backlog[CONFIRMED_BACKLOG];
    std::size_t backlogStart = 0;
    std::size_t backlogCount = 0;
    std::uint64_t confirmedFramesDropped = 0;

    // What the rollbacks cost: how often and how many frames were run again.
    std::uint64_t rollbacks = 0;
    std::uint64_t framesRerun = 0;
};

// Starts a session. The host's seed starts the game (the joiner's is taken from the welcome);
// the game is seeded and reset as the program does at start-up. The options are clamped to
// their ranges.
void startSession(Session& session, Role role, std::uint32_t seed,
                  const SessionOptions& options = {});

// One tick of the caller's frame clock: the local keys, the time, and the datagrams to send.
// Steps at most one new frame (after any rollback the received inputs call for).
FrameResult advanceFrame(Session& session, const unsigned char localKeys[256], std::uint64_t nowMs,
                         Outgoing& outgoing);

// Takes in one received datagram. Returns false when it is malformed or not for this session;
// such datagrams change nothing.
bool receivePacket(Session& session, const std::uint8_t* bytes, std::size_t size,
                   std::uint64_t nowMs);

// The local player pressed P: while the game runs, the next input sampled asks both machines to
// pause; while it is paused, both go on.
void pressPause(Session& session);

// Whether the game stands paused after the current frame.
bool isPaused(const Session& session);

// Says goodbye: the datagrams to send now; the session steps no more.
void leaveSession(Session& session, Outgoing& outgoing);

// The round-trip time from the last ping echoes, smoothed; -1 before the first.
inline int roundTripMs(const Session& session) {
    return session.roundTripMs;
}

// Hands over the confirmed frames not taken yet, oldest first, at most `capacity`; returns how
// many. Each frame is handed over once.
std::size_t takeConfirmedFrames(Session& session, ConfirmedFrame* frames, std::size_t capacity);

// Goes back to the game saved after frame firstFrame - 1 and steps frames firstFrame to the
// current one again with the best inputs known, drawing nothing. firstFrame must be 1 or more
// and no earlier than session.frame - MAX_PREDICTION_FRAMES (the saved games reach no further);
// returns false, changing nothing, otherwise.
bool rollBackAndRerun(Session& session, std::uint32_t firstFrame);

} // namespace netplay
