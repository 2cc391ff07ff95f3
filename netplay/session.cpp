#include "netplay/session.h"

#include <algorithm>

namespace netplay {

namespace {

Input& inputAt(Input* inputs, std::uint32_t frame) {
    return inputs[frame % INPUT_HISTORY];
}

Input localInputFor(const Session& session, std::uint32_t frame) {
    return frame <= session.localInputsUpTo ? session.localInputs[frame % INPUT_HISTORY] : Input{};
}

// The other's real input when it is known, else the last known keys held on (a pause asked
// for is a press, not held).
Input remoteInputFor(const Session& session, std::uint32_t frame) {
    const std::uint32_t known = std::min(frame, session.remoteInputsUpTo);
    if (known == 0) return Input{};
    const Input input = session.remoteInputs[known % INPUT_HISTORY];
    return known == frame ? input : Input{static_cast<std::uint8_t>(input.bits & INPUT_KEY_BITS)};
}

// A request counts when its player had seen as many pauses as there have been (by parity): one
// made before its player knew of the last pause asked for that same pause.
bool asksPause(Input input, std::uint32_t pauses) {
    if ((input.bits & INPUT_PAUSE) == 0) return false;
    return ((input.bits & INPUT_PAUSES_SEEN_ODD) != 0) == (pauses % 2 == 1);
}

// The pauses after a frame from those before it and the frame's inputs. A request while another
// waits to take effect joins it.
void advancePause(PauseState& pause, std::uint32_t frame, Input host, Input joiner) {
    if (pause.pendingFrame == 0 &&
        (asksPause(host, pause.pauses) || asksPause(joiner, pause.pauses)))
        pause.pendingFrame = frame + PAUSE_LEAD_FRAMES;
    if (pause.pendingFrame == frame) {
        ++pause.pauses;
        pause.pausedAfter = frame;
        pause.pendingFrame = 0;
    }
}

Input hostInput(const Session& session, Input local, Input remote) {
    return session.role == Role::Host ? local : remote;
}
Input joinerInput(const Session& session, Input local, Input remote) {
    return session.role == Role::Host ? remote : local;
}

SavedGame& savedSlot(Session& session, std::uint32_t frame) {
    return session.saved[frame % SAVED_FRAMES];
}

void saveGame(Session& session) {
    SavedGame& slot = savedSlot(session, session.frame);
    slot.frame = session.frame;
    slot.game = session.game;
    slot.pause = session.pause;
    slot.checksum = session.options.forcedRollbackFrames > 0 ? game::checksum(session.game) : 0;
}

// Steps frame session.frame + 1 with the best inputs known and saves the game after it.
game::Picture stepNextFrame(Session& session) {
    const std::uint32_t frame = session.frame + 1;
    const Input local = localInputFor(session, frame);
    const Input remote = remoteInputFor(session, frame);
    inputAt(session.usedRemoteInputs, frame) = remote;
    const Input host = hostInput(session, local, remote);
    const Input joiner = joinerInput(session, local, remote);
    unsigned char keys[256];
    buildKeyState(host, joiner, keys);
    session.picture = game::stepFrame(session.game, keys);
    session.frame = frame;
    advancePause(session.pause, frame, host, joiner);
    saveGame(session);
    return session.picture;
}

// Runs frames firstFrame to the current one again from the saved game before them. When
// `verify`, a re-run frame that had the same inputs before must come out the same; the first
// that does not is returned (0: none).
std::uint32_t rerunFrom(Session& session, std::uint32_t firstFrame, bool verify) {
    const std::uint32_t last = session.frame;
    session.game = savedSlot(session, firstFrame - 1).game;
    session.pause = savedSlot(session, firstFrame - 1).pause;
    session.frame = firstFrame - 1;
    ++session.rollbacks;
    std::uint32_t differs = 0;
    while (session.frame < last) {
        const std::uint32_t frame = session.frame + 1;
        const std::uint64_t before = savedSlot(session, frame).checksum;
        const bool sameInput =
            inputAt(session.usedRemoteInputs, frame) == remoteInputFor(session, frame);
        stepNextFrame(session);
        ++session.framesRerun;
        if (verify && sameInput && differs == 0 && savedSlot(session, frame).checksum != before)
            differs = frame;
    }
    return differs;
}

bool canRerunFrom(const Session& session, std::uint32_t firstFrame) {
    if (firstFrame == 0 || firstFrame > session.frame) return false;
    if (session.frame - firstFrame >= SAVED_FRAMES - 1) return false;
    return session.saved[(firstFrame - 1) % SAVED_FRAMES].frame == firstFrame - 1;
}

void pushConfirmed(Session& session, std::uint32_t frame) {
    if (session.backlogCount == CONFIRMED_BACKLOG) {
        // The caller is not taking them: the oldest goes.
        session.backlogStart = (session.backlogStart + 1) % CONFIRMED_BACKLOG;
        --session.backlogCount;
        ++session.confirmedFramesDropped;
    }
    Session::Confirmed& entry =
        session.backlog[(session.backlogStart + session.backlogCount) % CONFIRMED_BACKLOG];
    ++session.backlogCount;
    const Input local = localInputFor(session, frame);
    const Input remote = remoteInputFor(session, frame);
    entry.frame = frame;
    entry.host = hostInput(session, local, remote);
    entry.joiner = joinerInput(session, local, remote);
    entry.game = savedSlot(session, frame).game;
    if (frame % CHECK_FRAME_INTERVAL == 0) {
        const Session::Check check{frame, game::checksum(entry.game)};
        session.ownChecks[(frame / CHECK_FRAME_INTERVAL) % 8] = check;
        session.checkToSend = check;
        session.checkDue = true;
    }
}

// Every stepped frame whose inputs are both known now is confirmed, in order.
void confirmFrames(Session& session) {
    const std::uint32_t upTo = std::min(session.frame, session.remoteInputsUpTo);
    while (session.confirmedFrame < upTo) pushConfirmed(session, ++session.confirmedFrame);
}

// Rolls back when real inputs arrived that differ from what their frames were run with.
void applyRemoteInputs(Session& session) {
    const std::uint32_t known = std::min(session.frame, session.remoteInputsUpTo);
    for (std::uint32_t frame = session.confirmedFrame + 1; frame <= known; ++frame) {
        if (inputAt(session.usedRemoteInputs, frame) != inputAt(session.remoteInputs, frame)) {
            rerunFrom(session, frame, false);
            break;
        }
    }
    confirmFrames(session);
}

// The first frame both sides reported with different checksums, 0 for none so far.
std::uint32_t compareChecks(Session& session) {
    std::uint32_t first = 0;
    for (Session::Check& remote : session.remoteChecks) {
        if (remote.frame == 0 || remote.frame > session.confirmedFrame) continue;
        const Session::Check& own = session.ownChecks[(remote.frame / CHECK_FRAME_INTERVAL) % 8];
        if (own.frame == remote.frame && own.checksum != remote.checksum &&
            (first == 0 || remote.frame < first))
            first = remote.frame;
        remote = {};
    }
    return first;
}

void startGame(Session& session) {
    session.game = game::Game{};
    game::seedRandom(session.game, session.seed);
    game::resetGame(session.game);
    session.frame = 0;
    session.pause = PauseState{};
    saveGame(session);
    // The first frames act on no key from either side: nothing was sampled before them.
    session.localInputsUpTo = static_cast<std::uint32_t>(session.options.inputDelay);
}

void startPlaying(Session& session, std::uint64_t nowMs) {
    session.phase = Phase::Playing;
    session.lastHeardMs = nowMs;
    session.nextPingMs = nowMs;
}

void goAlone(Session& session) {
    // The other's input is released from the first frame not heard on.
    for (std::uint32_t frame = session.remoteInputsUpTo + 1; frame <= session.frame; ++frame)
        inputAt(session.remoteInputs, frame) = Input{};
    session.remoteInputsUpTo = std::max(session.remoteInputsUpTo, session.frame);
    applyRemoteInputs(session);
    session.phase = Phase::Alone;
}

// True when this side runs ahead of the other: by the other's last reported frame, moved on by
// the time since and half the round trip.
bool runsAhead(const Session& session, std::uint64_t nowMs) {
    if (!session.remoteFrameKnown) return false;
    const double travelled =
        (static_cast<double>(nowMs) - static_cast<double>(session.remoteFrameHeardMs)) +
        (session.roundTripMs > 0 ? session.roundTripMs / 2.0 : 0.0);
    const double remoteNow = session.remoteFrame + travelled / FRAME_MS;
    return static_cast<double>(session.frame) - remoteNow > 1.0;
}

void send(Outgoing& outgoing, const Message& message) {
    if (outgoing.count == MAX_OUTGOING) return;
    Datagram& datagram = outgoing.datagrams[outgoing.count];
    datagram.size = encodeMessage(message, datagram.bytes, sizeof datagram.bytes);
    if (datagram.size > 0) ++outgoing.count;
}

void sendRefusalIfDue(Session& session, Outgoing& outgoing) {
    if (!session.refusalDue) return;
    session.refusalDue = false;
    Message refusal;
    refusal.kind = MessageKind::Refusal;
    refusal.offered = session.refusedVersions;
    send(outgoing, refusal);
}

void sendPlayingMessages(Session& session, std::uint64_t nowMs, Outgoing& outgoing) {
    if (session.welcomeDue) {
        session.welcomeDue = false;
        Message welcome;
        welcome.kind = MessageKind::Welcome;
        welcome.seed = session.seed;
        send(outgoing, welcome);
    }
    sendRefusalIfDue(session, outgoing);

    // Every local input the other has not acknowledged, so one datagram that arrives makes up
    // for any lost before it.
    Message inputs;
    inputs.kind = MessageKind::Inputs;
    inputs.ack = session.remoteInputsUpTo;
    inputs.senderFrame = session.frame;
    inputs.resumedPauses = session.resumedPauses;
    inputs.startFrame = session.ackedByRemote + 1;
    const std::uint32_t unacked = session.localInputsUpTo - session.ackedByRemote;
    inputs.inputCount = static_cast<std::uint8_t>(
        std::min<std::uint32_t>(unacked, static_cast<std::uint32_t>(MAX_INPUTS_PER_MESSAGE)));
    for (std::uint8_t i = 0; i < inputs.inputCount; ++i)
        inputs.inputs[i] = localInputFor(session, inputs.startFrame + i);
    send(outgoing, inputs);

    if (session.checkDue) {
        session.checkDue = false;
        Message check;
        check.kind = MessageKind::Checksum;
        check.checkFrame = session.checkToSend.frame;
        check.checksum = session.checkToSend.checksum;
        send(outgoing, check);
    }
    if (nowMs >= session.nextPingMs) {
        session.nextPingMs = nowMs + PING_INTERVAL_MS;
        Message ping;
        ping.kind = MessageKind::Ping;
        ping.timestampMs = static_cast<std::uint32_t>(nowMs);
        send(outgoing, ping);
    }
    if (session.pongDue) {
        session.pongDue = false;
        Message pong;
        pong.kind = MessageKind::Pong;
        pong.timestampMs = session.pongTimestamp;
        pong.heldMs = static_cast<std::uint32_t>(
            nowMs > session.pingHeardMs ? nowMs - session.pingHeardMs : 0);
        send(outgoing, pong);
    }
}

void receiveInputs(Session& session, const Message& message, std::uint64_t nowMs) {
    // The other player's P while paused lets both go on.
    session.resumedPauses = std::max(session.resumedPauses, message.resumedPauses);
    session.ackedByRemote =
        std::max(session.ackedByRemote, std::min(message.ack, session.localInputsUpTo));
    // Inputs so far ahead that they would overwrite frames still needed are not kept; the
    // sender repeats them until they are acknowledged.
    const std::uint32_t keepUpTo = session.confirmedFrame + INPUT_HISTORY / 2;
    for (std::uint32_t i = 0; i < message.inputCount; ++i) {
        const std::uint32_t frame = message.startFrame + i;
        if (frame != session.remoteInputsUpTo + 1 || frame > keepUpTo) continue;
        inputAt(session.remoteInputs, frame) = message.inputs[i];
        session.remoteInputsUpTo = frame;
    }
    if (!session.remoteFrameKnown || message.senderFrame > session.remoteFrame) {
        session.remoteFrameKnown = true;
        session.remoteFrame = message.senderFrame;
        session.remoteFrameHeardMs = nowMs;
    }
}

void receiveCheck(Session& session, const Message& message) {
    if (message.checkFrame == 0 || message.checkFrame % CHECK_FRAME_INTERVAL != 0) return;
    session.remoteChecks[(message.checkFrame / CHECK_FRAME_INTERVAL) % 8] = {message.checkFrame,
                                                                             message.checksum};
}

void receivePong(Session& session, const Message& message, std::uint64_t nowMs) {
    const std::uint32_t sample =
        static_cast<std::uint32_t>(nowMs) - message.timestampMs - message.heldMs;
    // An echo of a ping from before a clock jump or of a stray datagram is no measurement.
    if (sample > 60000) return;
    const int ms = static_cast<int>(sample);
    session.roundTripMs = session.roundTripMs < 0 ? ms : (session.roundTripMs * 7 + ms) / 8;
}

} // namespace

void startSession(Session& session, Role role, std::uint32_t seed, const SessionOptions& options) {
    session = Session{};
    session.role = role;
    session.options = options;
    session.options.inputDelay = std::clamp(options.inputDelay, 0, MAX_INPUT_DELAY);
    session.options.forcedRollbackFrames =
        std::clamp(options.forcedRollbackFrames, 0, static_cast<int>(MAX_PREDICTION_FRAMES));
    if (role == Role::Host) {
        session.seed = seed;
        startGame(session);
    }
}

bool rollBackAndRerun(Session& session, std::uint32_t firstFrame) {
    if (!canRerunFrom(session, firstFrame)) return false;
    rerunFrom(session, firstFrame, false);
    return true;
}

FrameResult advanceFrame(Session& session, const unsigned char localKeys[256], std::uint64_t nowMs,
                         Outgoing& outgoing) {
    outgoing.count = 0;
    FrameResult result;
    switch (session.phase) {
    case Phase::Handshake:
        if (session.role == Role::Join && nowMs >= session.nextHelloMs) {
            session.nextHelloMs = nowMs + HELLO_INTERVAL_MS;
            Message hello;
            hello.kind = MessageKind::Hello;
            send(outgoing, hello);
        }
        sendRefusalIfDue(session, outgoing);
        result.wait = WaitReason::Handshake;
        return result;
    case Phase::Refused:
        result.status = FrameStatus::Refused;
        return result;
    case Phase::Desynced:
        result.status = FrameStatus::Desynced;
        result.frame = session.desyncFrame;
        return result;
    case Phase::Left:
        return result;
    case Phase::Alone:
        break;
    case Phase::Playing:
        if (session.goodbyeReceived || nowMs > session.lastHeardMs + SILENCE_LIMIT_MS) {
            goAlone(session);
            result.status = FrameStatus::PeerGone;
            return result;
        }
        break;
    }

    const bool alone = session.phase == Phase::Alone;
    if (!alone) applyRemoteInputs(session);
    if (const std::uint32_t differs = compareChecks(session); !alone && differs != 0) {
        session.phase = Phase::Desynced;
        session.desyncFrame = differs;
        result.status = FrameStatus::Desynced;
        result.frame = differs;
        return result;
    }
    if (session.options.forcedRollbackFrames > 0) {
        const std::uint32_t back = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(session.options.forcedRollbackFrames), session.frame);
        if (back > 0) {
            if (const std::uint32_t differs = rerunFrom(session, session.frame - back + 1, true)) {
                session.phase = Phase::Desynced;
                session.desyncFrame = differs;
                result.status = FrameStatus::Desynced;
                result.frame = differs;
                return result;
            }
        }
    }

    const std::uint32_t next = session.frame + 1;
    if (isPaused(session)) {
        // Nothing is sampled or stepped; the datagrams go on, so either side can end the pause.
        result.status = FrameStatus::Paused;
        result.frame = session.frame;
        result.picture = session.picture;
    } else if (!alone && next > session.remoteInputsUpTo + MAX_PREDICTION_FRAMES) {
        result.wait = WaitReason::PredictionLimit;
    } else if (!alone && !session.heldBackLastTick && runsAhead(session, nowMs)) {
        // One frame at a time, so the other side's reports can show the effect.
        result.wait = WaitReason::TimeSync;
        session.heldBackLastTick = true;
    } else {
        session.heldBackLastTick = false;
        const std::uint32_t sampled = next + static_cast<std::uint32_t>(session.options.inputDelay);
        Input input = inputFromKeys(localKeys);
        if (session.pauseAsked) {
            session.pauseAsked = false;
            input.bits |= INPUT_PAUSE;
            if (session.pausesSeenWhenAsked % 2 == 1) input.bits |= INPUT_PAUSES_SEEN_ODD;
        }
        inputAt(session.localInputs, sampled) = input;
        session.localInputsUpTo = sampled;
        if (alone) {
            inputAt(session.remoteInputs, next) = Input{};
            session.remoteInputsUpTo = next;
        }
        result.picture = stepNextFrame(session);
        result.status = FrameStatus::Stepped;
        result.frame = session.frame;
        confirmFrames(session);
    }
    if (!alone) sendPlayingMessages(session, nowMs, outgoing);
    return result;
}

bool receivePacket(Session& session, const std::uint8_t* bytes, std::size_t size,
                   std::uint64_t nowMs) {
    Message message;
    const DecodeStatus status = decodeMessage(bytes, size, message);
    if (status == DecodeStatus::Malformed) return false;
    const bool open = session.phase == Phase::Handshake || session.phase == Phase::Playing;
    if (!open) return false;
    if (status == DecodeStatus::OtherVersions) {
        if (session.role != Role::Host || message.kind != MessageKind::Hello) return false;
        // Told which versions, the other player knows what to install.
        session.refusalDue = true;
        session.refusedVersions = message.versions;
        session.refusal = {Versions{}, message.versions};
        return true;
    }
    const bool playing = session.phase == Phase::Playing;
    switch (message.kind) {
    case MessageKind::Hello:
        if (session.role != Role::Host) return false;
        if (!playing) startPlaying(session, nowMs);
        // Again for a repeated hello: the welcome before it may have been lost.
        session.welcomeDue = true;
        break;
    case MessageKind::Welcome:
        if (session.role != Role::Join) return false;
        if (!playing) {
            session.seed = message.seed;
            startGame(session);
            startPlaying(session, nowMs);
        }
        break;
    case MessageKind::Refusal:
        if (session.role != Role::Join || playing) return false;
        session.phase = Phase::Refused;
        session.refusal = {Versions{}, message.versions};
        return true;
    case MessageKind::Inputs:
        if (!playing) return false;
        receiveInputs(session, message, nowMs);
        break;
    case MessageKind::Checksum:
        if (!playing) return false;
        receiveCheck(session, message);
        break;
    case MessageKind::Ping:
        if (!playing) return false;
        session.pongDue = true;
        session.pongTimestamp = message.timestampMs;
        session.pingHeardMs = nowMs;
        break;
    case MessageKind::Pong:
        if (!playing) return false;
        receivePong(session, message, nowMs);
        break;
    case MessageKind::Goodbye:
        session.goodbyeReceived = true;
        break;
    }
    session.lastHeardMs = nowMs;
    return true;
}

void pressPause(Session& session) {
    if (session.phase != Phase::Playing && session.phase != Phase::Alone) return;
    if (isPaused(session)) {
        session.resumedPauses = session.pause.pauses;
        return;
    }
    session.pauseAsked = true;
    session.pausesSeenWhenAsked = session.pause.pauses;
}

bool isPaused(const Session& session) {
    return session.pause.pauses > session.resumedPauses &&
           session.pause.pausedAfter == session.frame;
}

void leaveSession(Session& session, Outgoing& outgoing) {
    outgoing.count = 0;
    if (session.phase == Phase::Playing || session.phase == Phase::Handshake) {
        Message goodbye;
        goodbye.kind = MessageKind::Goodbye;
        // Twice: one lost datagram would leave the other waiting out the silence.
        send(outgoing, goodbye);
        send(outgoing, goodbye);
    }
    session.phase = Phase::Left;
}

std::size_t takeConfirmedFrames(Session& session, ConfirmedFrame* frames, std::size_t capacity) {
    std::size_t taken = 0;
    while (taken < capacity && session.backlogCount > 0) {
        const Session::Confirmed& entry = session.backlog[session.backlogStart];
        ConfirmedFrame& out = frames[taken++];
        out.frame = entry.frame;
        buildKeyState(entry.host, entry.joiner, out.keys);
        out.game = entry.game;
        session.backlogStart = (session.backlogStart + 1) % CONFIRMED_BACKLOG;
        --session.backlogCount;
    }
    return taken;
}

} // namespace netplay
