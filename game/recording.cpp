#include "game/recording.h"

#include "platform/keys.h"

#include <algorithm>
#include <cstdio>

namespace game {

using namespace platform;

namespace {

constexpr unsigned char KEYS_THE_RULES_READ[] = {
    VKEY_F1,    VKEY_F2,   VKEY_ESCAPE,  VKEY_Z,     VKEY_X,       VKEY_C,       VKEY_LEFT,
    VKEY_RIGHT, VKEY_DOWN, VKEY_CONTROL, VKEY_SPACE, VKEY_NUMPAD1, VKEY_NUMPAD2, VKEY_NUMPAD3,
};

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// Digits in the base, up to the limit; false for anything else, an empty text among it.
bool parseNumber(std::string_view text, unsigned base, std::uint64_t limit, std::uint64_t& value) {
    if (text.empty()) return false;
    std::uint64_t result = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (result > (limit - digit) / base) return false;
        result = result * base + digit;
    }
    value = result;
    return true;
}

bool isDecimal(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool parseFrame(std::string_view text, std::uint64_t lowest, std::uint64_t& frame,
                std::string& error) {
    if (!parseNumber(text, 10, MAX_RECORDING_FRAME, frame)) {
        error =
            "frame '" + std::string(text) + "' " +
            (isDecimal(text) ? "is out of range (up to " + std::to_string(MAX_RECORDING_FRAME) + ")"
                             : std::string("is not a decimal number"));
        return false;
    }
    if (frame < lowest) {
        error = "frame must be at least " + std::to_string(lowest);
        return false;
    }
    return true;
}

bool parseChecksum(std::string_view text, std::uint64_t& checksum, std::string& error) {
    if (text.size() != 16 || !parseNumber(text, 16, UINT64_MAX, checksum)) {
        error = "checksum '" + std::string(text) + "' is not 16 hex digits";
        return false;
    }
    return true;
}

bool parseHeader(std::string_view line, Recording& recording, std::string& error) {
    const std::vector<std::string_view> fields = splitFields(line);
    if (fields.empty() || fields[0] != RECORDING_FORMAT) {
        error =
            "not a Zomberquatix recording (it starts with '" + std::string(RECORDING_FORMAT) + "')";
        return false;
    }
    std::uint64_t version = 0, rules = 0, seed = 0;
    if (fields.size() != 6 || !parseNumber(fields[1], 10, UINT32_MAX, version) ||
        fields[2] != "rules" || !parseNumber(fields[3], 10, UINT32_MAX, rules) ||
        fields[4] != "seed") {
        error = "expected '" + std::string(RECORDING_FORMAT) + " VERSION rules VERSION seed SEED'";
        return false;
    }
    if (version != RECORDING_VERSION) {
        error = "recording format version " + std::to_string(version) +
                "; this build reads version " + std::to_string(RECORDING_VERSION);
        return false;
    }
    if (rules != RULES_VERSION) {
        error = "recorded with rules version " + std::to_string(rules) +
                "; this build plays rules version " + std::to_string(RULES_VERSION);
        return false;
    }
    if (!parseNumber(fields[5], 10, UINT32_MAX, seed)) {
        error = "seed '" + std::string(fields[5]) + "' is not a number from 0 to 4294967295";
        return false;
    }
    recording.seed = static_cast<std::uint32_t>(seed);
    return true;
}

bool parseKey(std::string_view text, std::uint64_t& key) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseNumber(text.substr(2), 16, 255, key);
    return parseNumber(text, 10, 255, key);
}

// One line after the header, kept in order with the lines before it.
bool parseBodyLine(std::string_view line, Recording& recording, std::string& error) {
    if (!line.empty() && line[0] == '#') return true;
    const std::vector<std::string_view> fields = splitFields(line);
    if (fields.empty()) return true;
    if (recording.ended) {
        error = "nothing may follow the end line";
        return false;
    }
    const std::uint64_t lastCheck = recording.checks.empty() ? 0 : recording.checks.back().frame;
    const bool anyCheck = !recording.checks.empty();
    if (fields[0] == "check" || fields[0] == "end") {
        const bool end = fields[0] == "end";
        if (fields.size() != 3) {
            error = "expected '" + std::string(fields[0]) + " FRAME CHECKSUM'";
            return false;
        }
        std::uint64_t frame = 0, checksum = 0;
        if (!parseFrame(fields[1], 0, frame, error) || !parseChecksum(fields[2], checksum, error))
            return false;
        const std::uint64_t lastEvent =
            recording.events.empty() ? 0 : recording.events.back().frame;
        if ((anyCheck && frame < lastCheck) || frame < lastEvent ||
            (anyCheck && frame == lastCheck && !end)) {
            error = "frame " + std::to_string(frame) + " comes after frame " +
                    std::to_string(std::max(lastCheck, lastEvent));
            return false;
        }
        recording.checks.push_back({frame, checksum});
        recording.lastFrame = frame;
        recording.ended = end;
        return true;
    }
    if (fields.size() != 3) {
        error = "expected FRAME KEY STATE, check FRAME CHECKSUM or end FRAME CHECKSUM";
        return false;
    }
    std::uint64_t frame = 0, key = 0;
    if (!parseFrame(fields[0], 1, frame, error)) return false;
    if (!parseKey(fields[1], key)) {
        error = "key '" + std::string(fields[1]) + "' is not a key code from 0 to 255";
        return false;
    }
    if (fields[2] != "0" && fields[2] != "1") {
        error = "state '" + std::string(fields[2]) + "' is neither 1 nor 0";
        return false;
    }
    const std::uint64_t lastEvent = recording.events.empty() ? 0 : recording.events.back().frame;
    // A frame's events come before its check, which is taken after its step.
    if (frame < lastEvent || (anyCheck && frame <= lastCheck)) {
        error = "frame " + std::to_string(frame) + " comes after frame " +
                std::to_string(std::max(lastCheck, lastEvent));
        return false;
    }
    recording.events.push_back(
        {frame, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(fields[2] == "1")});
    if (frame > recording.lastFrame) recording.lastFrame = frame;
    return true;
}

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

std::string checkLine(const char* word, std::uint64_t frame, const Game& game) {
    return std::string(word) + " " + std::to_string(frame) + " " + checksumText(checksum(game)) +
           "\n";
}

} // namespace

bool parseRecording(std::string_view text, Recording& recording, std::size_t& errorLine,
                    std::string& error) {
    recording = Recording{};
    std::size_t lineNumber = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        ++lineNumber;
        const std::size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
        errorLine = lineNumber;
        if (line.size() > MAX_RECORDING_LINE) {
            error = "line longer than " + std::to_string(MAX_RECORDING_LINE) + " characters";
            return false;
        }
        if (line.find('\0') != std::string_view::npos) {
            error = "a NUL byte";
            return false;
        }
        const bool ok = lineNumber == 1 ? parseHeader(line, recording, error)
                                        : parseBodyLine(line, recording, error);
        if (!ok) return false;
    }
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
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string startRecording(RecordingWriter& writer, std::uint32_t seed, const Game& resetGame) {
    writer = RecordingWriter{};
    return std::string(RECORDING_FORMAT) + " " + std::to_string(RECORDING_VERSION) + " rules " +
           std::to_string(RULES_VERSION) + " seed " + std::to_string(seed) + "\n" +
           checkLine("check", 0, resetGame);
}

std::string recordFrameKeys(RecordingWriter& writer, const unsigned char keyState[256]) {
    std::string lines;
    const std::uint64_t frame = writer.frame + 1;
    for (unsigned char key : KEYS_THE_RULES_READ) {
        const unsigned char down = keyState[key] != 0 ? 1 : 0;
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
    ++writer.frame;
    if (writer.frame % CHECK_INTERVAL != 0) return {};
    return checkLine("check", writer.frame, game);
}

std::string endRecording(const RecordingWriter& writer, const Game& game) {
    return checkLine("end", writer.frame, game);
}

bool startReplay(const Recording& recording, Game& game, ReplayState& state,
                 ReplayMismatch& mismatch) {
    game = Game{};
    seedRandom(game, recording.seed);
    resetGame(game);
    state = ReplayState{};
    return checksAt(recording, game, state, mismatch);
}

bool replayFrame(const Recording& recording, Game& game, ReplayState& state, Picture& picture,
                 ReplayMismatch& mismatch) {
    ++state.frame;
    for (; state.nextEvent < recording.events.size() &&
           recording.events[state.nextEvent].frame == state.frame;
         ++state.nextEvent) {
        const KeyEvent& event = recording.events[state.nextEvent];
        state.keys[event.key] = event.state;
    }
    picture = stepFrame(game, state.keys);
    return checksAt(recording, game, state, mismatch);
}

} // namespace game
