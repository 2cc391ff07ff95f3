/*
 * Reads recordings into a Recording, writes one as a run goes, and replays one against the game.
 * parseRecording reads the first line as the header and each later line through parseBodyLine,
 * which keeps events and checks in frame order. A writer calls startRecording once, then
 * recordFrameKeys before each step and recordFrameStepped after it, and endRecording last. Replay
 * mirrors that order: startReplay rebuilds the start-up game and checks frame 0, then each
 * replayFrame applies that frame's events to a held key array, steps, and compares the frame's
 * checks.
 */
#include "game/recording.h"

#include "platform/keys.h"

#include <cstdio>

namespace game {

using namespace platform;

namespace {

// recordFrameKeys scans only these keys, so a key left out of this list is never written and its
// presses do not replay.
constexpr unsigned char KEYS_THE_RULES_READ[] = {
    VKEY_F1,    VKEY_F2,   VKEY_ESCAPE,  VKEY_Z,     VKEY_X,       VKEY_C,       VKEY_LEFT,
    VKEY_RIGHT, VKEY_DOWN, VKEY_CONTROL, VKEY_SPACE, VKEY_NUMPAD1, VKEY_NUMPAD2, VKEY_NUMPAD3,
};

bool isDecimal(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Exactly 16 digits are required, so "ff" is refused even though it parses. Upper-case digits are
// accepted, although checksumText writes lower case.
bool parseChecksum(std::string_view text, std::uint64_t& checksum, std::string& error) {
    if (text.size() != 16 || !parseDigits(text, 16, UINT64_MAX, checksum)) {
        error = "checksum '" + std::string(text) + "' is not 16 hex digits";
        return false;
    }
    return true;
}

// A version the header names: a number this build knows, else a message that says which one the
// file has (a huge number among them) and which one the build takes.
bool parseVersion(std::string_view text, std::uint32_t known, const std::string& what,
                  const std::string& reads, std::string& error) {
    std::uint64_t version = 0;
    // A number above 32 bits fails the parse, but the message still quotes the text as written.
    // For example, format version 2 against a build that knows 1 gives "recording format version
    // 2; this build reads version 1".
    if (parseDigits(text, 10, UINT32_MAX, version) && version == known) return true;
    error = what + " " + std::string(text) + "; this build " + reads + " " + std::to_string(known);
    return false;
}

bool parseHeader(std::string_view line, Recording& recording, std::string& error) {
    const std::vector<std::string_view> fields = splitLineFields(line);
    if (fields.empty() || fields[0] != RECORDING_FORMAT) {
        error =
            "not a Zomberquatix recording (it starts with '" + std::string(RECORDING_FORMAT) + "')";
        return false;
    }
    // Fields 1 and 3 are checked for digits here, so a non-number gets the shape message rather
    // than a version message.
    if (fields.size() != 6 || !isDecimal(fields[1]) || fields[2] != "rules" ||
        !isDecimal(fields[3]) || fields[4] != "seed") {
        error = "expected '" + std::string(RECORDING_FORMAT) + " VERSION rules VERSION seed SEED'";
        return false;
    }
    if (!parseVersion(fields[1], RECORDING_VERSION, "recording format version", "reads version",
                      error) ||
        !parseVersion(fields[3], RULES_VERSION, "recorded with rules version",
                      "plays rules version", error))
        return false;
    std::uint64_t seed = 0;
    if (!parseDigits(fields[5], 10, UINT32_MAX, seed)) {
        error = "seed '" + std::string(fields[5]) + "' is not a number from 0 to 4294967295";
        return false;
    }
    // The parse limit keeps the seed within 32 bits, so the cast loses nothing.
    recording.seed = static_cast<std::uint32_t>(seed);
    return true;
}

std::string outOfOrder(std::uint64_t frame, std::uint64_t after) {
    return "frame " + std::to_string(frame) + " comes after frame " + std::to_string(after) +
           ": lines go in frame order";
}

// A check or end line. A check is taken after its frame's step, so it follows that frame's key
// events; only the end line may repeat the frame of the last check.
bool parseCheckLine(const std::vector<std::string_view>& fields, Recording& recording,
                    std::string& error) {
    const bool end = fields[0] == "end";
    if (fields.size() != 3) {
        error = "expected '" + std::string(fields[0]) + " FRAME CHECKSUM'";
        return false;
    }
    std::uint64_t frame = 0, checksum = 0;
    // Check frames start at 0, the start-up check, while key events start at 1.
    if (!parseFrameField(fields[1], 0, MAX_RECORDING_FRAME, frame, error) ||
        !parseChecksum(fields[2], checksum, error))
        return false;
    const std::uint64_t lastEvent = recording.events.empty() ? 0 : recording.events.back().frame;
    // A check may share the frame of the last event, since events of frame N come before check N,
    // but it may not come before that event.
    if (frame < lastEvent) {
        error = outOfOrder(frame, lastEvent);
        return false;
    }
    if (!recording.checks.empty()) {
        const std::uint64_t lastCheck = recording.checks.back().frame;
        if (frame < lastCheck) {
            error = outOfOrder(frame, lastCheck);
            return false;
        }
        // For example, a check of frame 120 followed by an end of frame 120 is accepted when the
        // run stopped right after a checked frame. Two checks of frame 120 are refused.
        if (frame == lastCheck && !end) {
            error = "a second check of frame " + std::to_string(frame);
            return false;
        }
    }
    // The frame is at least every earlier frame, so lastFrame never decreases. Setting ended makes
    // any later non-blank line fail.
    recording.checks.push_back({frame, checksum});
    recording.lastFrame = frame;
    recording.ended = end;
    return true;
}

// One line after the header, kept in order with the lines before it.
bool parseBodyLine(std::string_view line, Recording& recording, std::string& error) {
    // Only a '#' in the first column marks a comment. An indented '#' is split into fields like
    // any other text.
    if (!line.empty() && line[0] == '#') return true;
    const std::vector<std::string_view> fields = splitLineFields(line);
    // Blank lines and comments are passed over before the ended test, so they may still follow the
    // end line.
    if (fields.empty()) return true;
    if (recording.ended) {
        error = "nothing may follow the end line";
        return false;
    }
    if (fields[0] == "check" || fields[0] == "end") return parseCheckLine(fields, recording, error);
    if (fields.size() != 3) {
        error = "expected FRAME KEY STATE, check FRAME CHECKSUM or end FRAME CHECKSUM";
        return false;
    }
    KeyEvent event{};
    if (!parseKeyEvent(fields[0], fields[1], fields[2], MAX_RECORDING_FRAME, event, error))
        return false;
    const std::uint64_t lastEvent = recording.events.empty() ? 0 : recording.events.back().frame;
    // Equal frames are allowed, so one frame may carry several key events.
    if (event.frame < lastEvent) {
        error = outOfOrder(event.frame, lastEvent);
        return false;
    }
    // A frame's events come before its check, which is taken after its step.
    if (!recording.checks.empty() && event.frame <= recording.checks.back().frame) {
        error = "frame " + std::to_string(event.frame) + " comes after the check of frame " +
                std::to_string(recording.checks.back().frame) +
                ": a frame's key events go before its check";
        return false;
    }
    recording.events.push_back(event);
    if (event.frame > recording.lastFrame) recording.lastFrame = event.frame;
    return true;
}

// Checks every check whose frame is the current one; only a check and the end line can share a
// frame. On a mismatch it steps past the failed check before returning, so a caller that carries
// on does not report it twice. The replay advances one frame at a time from 0, so every check's
// frame is reached.
bool checksAt(const Recording& recording, const Game& game, ReplayState& state,
              ReplayMismatch& mismatch) {
    for (; state.nextCheck < recording.checks.size() &&
           recording.checks[state.nextCheck].frame == state.frame;
         ++state.nextCheck) {
        const std::uint64_t actual = checksum(game);
        if (actual != recording.checks[state.nextCheck].checksum) {
            mismatch = {state.frame, recording.checks[state.nextCheck].checksum, actual};
            ++state.nextCheck;
            return false;
        }
    }
    return true;
}

// For example, "check 60 " followed by the 16 hex digits of the game's checksum, and a newline.
std::string checkLine(const char* word, std::uint64_t frame, const Game& game) {
    return std::string(word) + " " + std::to_string(frame) + " " + checksumText(checksum(game)) +
           "\n";
}

} // namespace

bool parseRecording(std::string_view text, Recording& recording, std::size_t& errorLine,
                    std::string& error) {
    // The recording is cleared first, so a failed parse leaves only the lines read before the
    // fault.
    recording = Recording{};
    std::size_t lineNumber = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        ++lineNumber;
        // A last line without a newline is still read. A final newline ends the loop without
        // adding an empty line.
        const std::size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
        // errorLine is set before the checks, so any failure names the current line.
        errorLine = lineNumber;
        if (line.size() > MAX_RECORDING_LINE) {
            error = "line longer than " + std::to_string(MAX_RECORDING_LINE) + " characters";
            return false;
        }
        if (line.find('\0') != std::string_view::npos) {
            error = "contains a NUL byte";
            return false;
        }
        const bool ok = lineNumber == 1 ? parseHeader(line, recording, error)
                                        : parseBodyLine(line, recording, error);
        if (!ok) return false;
    }
    // Only empty text reaches this with no lines. A lone newline gives an empty first line, which
    // fails as a header.
    if (lineNumber == 0) {
        errorLine = 1;
        error = "an empty file, not a Zomberquatix recording";
        return false;
    }
    return true;
}

bool rulesReadKey(std::uint8_t key) {
    for (unsigned char read : KEYS_THE_RULES_READ)
        if (read == key) return true;
    return false;
}

std::string checksumText(std::uint64_t value) {
    char text[17];
    // 16 digits plus the terminator. %016llx pads with zeros, so 255 becomes 00000000000000ff.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The writer restarts with every key up and frame 0, as ReplayState starts. The frame-0 check
// comes from the game passed in, so that game must equal what startReplay rebuilds, seeded with
// this seed and then reset, or the replay fails at frame 0.
std::string startRecording(RecordingWriter& writer, std::uint32_t seed, const Game& resetGame) {
    writer = RecordingWriter{};
    return std::string(RECORDING_FORMAT) + " " + std::to_string(RECORDING_VERSION) + " rules " +
           std::to_string(RULES_VERSION) + " seed " + std::to_string(seed) + "\n" +
           checkLine("check", 0, resetGame);
}

// The line names writer.frame + 1 but does not advance writer.frame, since recordFrameStepped does
// that. Each line gives the frame, the key as two upper-case hex digits after 0x, and 1 or 0.
std::string recordFrameKeys(RecordingWriter& writer, const unsigned char keyState[256]) {
    std::string lines;
    const std::uint64_t frame = writer.frame + 1;
    for (unsigned char key : KEYS_THE_RULES_READ) {
        const unsigned char down = keyState[key] != 0 ? 1 : 0;
        // Only changes are written. Because the writer's keys start all up, the first frame writes
        // every listed key that is already held down.
        if (down == writer.keys[key]) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%llu 0x%02X %u\n", static_cast<unsigned long long>(frame),
                      key, down);
        lines += line;
        writer.keys[key] = down;
    }
    return lines;
}

std::string recordFrameStepped(RecordingWriter& writer, const Game& game) {
    // The frame counter advances here, after the step, so a check lands on frames 60, 120 and so
    // on, as taken after their steps.
    ++writer.frame;
    if (writer.frame % CHECK_INTERVAL != 0) return {};
    return checkLine("check", writer.frame, game);
}

std::string endRecording(const RecordingWriter& writer, const Game& game) {
    // When the run stops right after a checked frame, this repeats that frame's number, which
    // parseCheckLine allows only for the end line.
    return checkLine("end", writer.frame, game);
}

bool startReplay(const Recording& recording, Game& game, ReplayState& state,
                 ReplayMismatch& mismatch) {
    game = Game{};
    // resetGame parks the balls at random places, so the generator must be seeded before it, as
    // when the run was recorded.
    seedRandom(game, recording.seed);
    resetGame(game);
    state = ReplayState{};
    return checksAt(recording, game, state, mismatch);
}

bool replayFrame(const Recording& recording, Game& game, ReplayState& state, Picture& picture,
                 ReplayMismatch& mismatch) {
    // The frame advances before its events are applied, so events labelled N change the keys for
    // step N, matching the frame recordFrameKeys writes.
    ++state.frame;
    for (; state.nextEvent < recording.events.size() &&
           recording.events[state.nextEvent].frame == state.frame;
         ++state.nextEvent) {
        const KeyEvent& event = recording.events[state.nextEvent];
        // Keys keep their state across frames until an event changes them, as the writer's key
        // array does.
        state.keys[event.key] = event.state;
    }
    picture = stepFrame(game, state.keys);
    return checksAt(recording, game, state, mismatch);
}

} // namespace game
