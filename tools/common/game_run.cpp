/*
 * Front end shared by the tools that run the game. parseRunArguments turns argv into RunOptions,
 * and readKeyFile and readRecordingFile load the files named there. The replay helpers pick the
 * stop frame, check a recording ahead and apply key events frame by frame. Every problem goes to
 * stderr as "tool: message" through complain. The int results use 0 for success, 1 for a file that
 * cannot be read, and 2 for wrong contents or options.
 */
#include "tools/common/game_run.h"

#include "tools/common/command_line.h"
#include "tools/common/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

namespace tools {

namespace {

// Even a key file that presses a key on every frame of an hour's run stays far below this.
constexpr std::size_t KEY_FILE_LIMIT = 16u << 20;
// A recording of a day's play, keys changing several times a second, stays far below this.
constexpr std::size_t RECORDING_FILE_LIMIT = 64u << 20;

void complain(const char* tool, const std::string& message) {
    // The message may quote file names, option values or file contents, so it goes through
    // printable; the tool name is printed as given.
    std::fprintf(stderr, "%s: %s\n", tool, printable(message).c_str());
}

} // namespace

// Help text for --keys, for a tool to put into its usage; it describes the lines readKeyFile
// reads.
const char* const KEYS_OPTION_USAGE =
    "  --keys FILE   key events, one per line: FRAME KEY STATE\n"
    "                FRAME is 1 or more; KEY a virtual-key code 0 to 255 in\n"
    "                decimal or 0x hex; STATE 1 (down) or 0 (up). An event\n"
    "                takes effect before that frame's input is read and lasts\n"
    "                until changed. Blank lines and lines starting with # are\n"
    "                ignored.\n";

const char* const REPLAY_OPTION_USAGE =
    "  --replay FILE\n"
    "                a recording to play back, which gives the seed and the\n"
    "                key events of a run in place of --seed and --keys, with\n"
    "                a check line of the game's checksum every 60 frames\n"
    "                (docs/recording-format.md). Every check is compared; the\n"
    "                first that does not match stops the run with an error.\n";

bool parseRunArguments(const char* tool, int argc, char** argv, bool withOutput,
                       RunOptions& options) {
    // Prints the message and yields false, so each error is a single return fail(...).
    auto fail = [tool](const std::string& message) {
        complain(tool, message);
        return false;
    };
    bool haveSeed = false;
    bool haveFrames = false;
    // Every tool lists --out, so its value is consumed even where it is refused; a tool without
    // output then reports it as unknown.
    const OptionRule rules[] = {{"--seed", true},
                                {"--frames", true},
                                {"--keys", true},
                                {"--replay", true},
                                {"--out", true}};
    const CommandLine line = splitCommandLine(argc, argv, rules);
    for (const GivenOption& option : line.options) {
        const std::string_view argument = option.name;
        if (!option.known || (!withOutput && argument == "--out"))
            return fail("unknown argument '" + std::string(argument) + "' (see --help)");
        // Every rule takes a value, so null here means the option was the last argument.
        if (option.value == nullptr) return fail(std::string(argument) + " needs a value");
        const std::string_view value = option.value;
        if (argument == "--seed") {
            std::uint64_t seed;
            if (haveSeed) return fail("--seed given twice");
            // 0xFFFFFFFF is 4294967295, the largest 32-bit value, so the cast below loses nothing.
            if (!parseUnsigned(value, 10, 0xFFFFFFFFu, seed))
                return fail("--seed needs a decimal number from 0 to 4294967295, not '" +
                            printable(std::string(value)) + "'");
            options.seed = static_cast<std::uint32_t>(seed);
            haveSeed = true;
        } else if (argument == "--frames") {
            // A picture needs a drawn frame, and frame 0 is the start-up state, never drawn.
            const std::uint64_t fewest = withOutput ? 1 : 0;
            if (haveFrames) return fail("--frames given twice");
            if (!parseUnsigned(value, 10, 0xFFFFFFFFu, options.frames))
                return fail("--frames needs a decimal number from " + std::to_string(fewest) +
                            " to 4294967295, not '" + printable(std::string(value)) + "'");
            // Only reachable with output: without it fewest is 0 and every parsed value passes.
            if (options.frames < fewest)
                return fail("--frames needs at least 1: frame 0 is never drawn");
            haveFrames = true;
        } else if (argument == "--keys") {
            // A path already set counts as given, so the caller must pass options with no keys or
            // replay path.
            if (options.keysPath) return fail("--keys given twice");
            options.keysPath = option.value;
        } else if (argument == "--replay") {
            if (options.replayPath) return fail("--replay given twice");
            options.replayPath = option.value;
        } else {
            if (options.outPath) return fail("--out given twice");
            if (value.empty()) return fail("--out needs a file name");
            options.outPath = option.value;
        }
    }
    // These tools take no operands: a word on its own is a mistyped option or a stray value.
    if (!line.operands.empty())
        return fail("unknown argument '" + std::string(line.operands[0]) + "' (see --help)");
    // A recording names its own seed and keys, and its own last frame.
    if (options.replayPath && haveSeed)
        return fail("--replay and --seed cannot be used together: the recording has its seed");
    if (options.replayPath && options.keysPath)
        return fail("--replay and --keys cannot be used together: the recording has its keys");
    if (!haveSeed && !options.replayPath) return fail("--seed is required (see --help)");
    if (!haveFrames && !options.replayPath) return fail("--frames is required (see --help)");
    // Tells replayStopFrame whether to stop at options.frames or at the recording's end.
    options.framesGiven = haveFrames;
    if (withOutput && !options.outPath) return fail("--out is required (see --help)");
    return true;
}

bool parseKeyLine(std::string_view line, std::vector<KeyEvent>& events, std::string& reason) {
    // Only a '#' in the first column marks a comment.
    if (!line.empty() && line[0] == '#') return true;
    const std::vector<std::string_view> fields = game::splitLineFields(line);
    if (fields.empty()) return true;
    if (fields.size() != 3) {
        // For example, "5 65" gives "expected FRAME KEY STATE, found 2 fields", and a single field
        // reads "1 field".
        reason = "expected FRAME KEY STATE, found " + std::to_string(fields.size()) + " field" +
                 (fields.size() == 1 ? "" : "s");
        return false;
    }
    // A key file may name any frame: events after the run's last frame are never reached.
    KeyEvent event{};
    if (!game::parseKeyEvent(fields[0], fields[1], fields[2], UINT64_MAX, event, reason))
        return false;
    events.push_back(event);
    return true;
}

int readKeyFile(const char* tool, const char* path, std::vector<KeyEvent>& events) {
    std::string text;
    std::string why;
    if (!readFile(path, KEY_FILE_LIMIT, "a key file", text, why)) {
        complain(tool, why);
        return 1;
    }
    // Splits on '\n' only. A last line without a newline is still read, and a final newline adds
    // no empty line.
    std::string_view rest = text;
    std::uint64_t lineNumber = 0;
    bool ok = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ++lineNumber;
        std::string reason;
        if (line.find('\0') != std::string_view::npos) {
            reason = "contains a NUL byte";
            ok = false;
        } else {
            ok = parseKeyLine(line, events, reason);
        }
        // Stops at the first bad line; line numbers count from 1.
        if (!ok) {
            complain(tool, std::string(path) + ":" + std::to_string(lineNumber) + ": " + reason);
            break;
        }
    }
    // Events of one frame keep the order of the file, so a later line wins.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    return ok ? 0 : 2;
}

int readRecordingFile(const char* tool, const char* path, game::Recording& recording) {
    std::string text;
    std::string why;
    if (!readFile(path, RECORDING_FILE_LIMIT, "a recording", text, why)) {
        complain(tool, why);
        return 1;
    }
    std::size_t errorLine = 0;
    std::string error;
    if (!game::parseRecording(text, recording, errorLine, error)) {
        complain(tool, std::string(path) + ":" + std::to_string(errorLine) + ": " + error);
        return 2;
    }
    return 0;
}

int replayStopFrame(const char* tool, const RunOptions& options, const game::Recording& recording,
                    std::uint64_t& stopFrame) {
    // A recording ending at frame 600 stops there without --frames. With --frames 300 it stops at
    // 300, and --frames 700 is refused with status 2.
    stopFrame = options.framesGiven ? options.frames : recording.lastFrame;
    if (stopFrame <= recording.lastFrame) return 0;
    complain(tool, "--frames " + std::to_string(stopFrame) + " is past the end of " +
                       options.replayPath + ", which ends at frame " +
                       std::to_string(recording.lastFrame));
    return 2;
}

// game and state are taken by value, so it replays ahead on those and leaves the caller's game and
// state where they are. state.nextCheck indexes the next check, so checks[nextCheck - 1] is the
// last one passed. The result is true when the next check matches or none is left, and false with
// mismatch filled.
bool confirmToNextCheck(const game::Recording& recording, game::Game game, game::ReplayState state,
                        game::ReplayMismatch& mismatch) {
    // A frame with a check of its own is known to be in step already.
    if (state.nextCheck > 0 && recording.checks[state.nextCheck - 1].frame == state.frame)
        return true;
    // One picture is reused for every frame replayed; only the checks matter here.
    game::Picture picture;
    // The checks of frames run so far are done: the next one is of a later frame.
    while (state.nextCheck < recording.checks.size()) {
        const std::size_t checksBefore = state.nextCheck;
        if (!game::replayFrame(recording, game, state, picture, mismatch)) return false;
        // nextCheck moving on means replayFrame passed a check, so the run is confirmed up to it.
        if (state.nextCheck > checksBefore) return true;
    }
    return true;
}

void reportOutOfStep(const char* tool, const char* path, const game::ReplayMismatch& mismatch) {
    // Reads as "PATH: out of step at frame N (recorded X, the game has Y)", with both checksums as
    // checksumText renders them.
    complain(tool, std::string(path) + ": out of step at frame " + std::to_string(mismatch.frame) +
                       " (recorded " + game::checksumText(mismatch.recorded) + ", the game has " +
                       game::checksumText(mismatch.actual) + ")");
}

void applyKeyEvents(const std::vector<KeyEvent>& events, std::size_t& nextEvent,
                    std::uint64_t frame, unsigned char keyState[256]) {
    // Expects events sorted by frame, as readKeyFile leaves them, and one call per frame in
    // increasing order with the same nextEvent. nextEvent then points at the first event not yet
    // applied, and the last event of a frame for a key wins.
    for (; nextEvent < events.size() && events[nextEvent].frame == frame; ++nextEvent)
        keyState[events[nextEvent].key] = events[nextEvent].state;
}

} // namespace tools
