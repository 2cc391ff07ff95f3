/*
 * Joins the run to the recording format of game/: a RunReplay holds a parsed recording with the
 * replay's place, speed and control-key state, and a RunRecorder holds the open file, the writer
 * and the text still pending. Recording goes recordRunStart, then for each frame recordFrameKeys
 * and recordFrameStepped, then finishRecording; text gathers in pending and reaches the file at
 * the start and whenever a stepped frame yields a check. After a failed write nothing more is
 * written and the finish reports the file incomplete. A replay starts with startRunReplay; each
 * tick replayFramesThisTick says how many frames to play and stepReplayFrame plays them until the
 * recording ends or goes out of step, after which the game goes on live.
 */
#include "app/recorded_run.h"

#include "app/shell.h"
#include "app/whole_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

// An hour of play is a few hundred kilobytes; anything near this is no recording.
constexpr std::size_t RECORDING_FILE_LIMIT = 64u << 20;
// A replay says where it stands every ten seconds of play.
constexpr std::uint64_t PROGRESS_INTERVAL = 600;

void say(const std::string& message) {
    std::fprintf(stderr, "zomberquatix: %s\n", message.c_str());
}

// For example "frame 1200 of 5400".
std::string frameOf(const RunReplay& replay) {
    return "frame " + std::to_string(replay.state.frame) + " of " +
           std::to_string(replay.recording.lastFrame);
}

// Writes what is pending; on failure says so once and records nothing more.
void writePending(RunRecorder& recorder) {
    if (recorder.file == nullptr || recorder.failed || recorder.pending.empty()) return;
    // The flush matters beyond safety on a crash: saveRecordingSoFar reads this file back and adds
    // only pending, so text cleared from pending must already be in the file.
    const bool written = std::fwrite(recorder.pending.data(), 1, recorder.pending.size(),
                                     recorder.file) == recorder.pending.size() &&
                         std::fflush(recorder.file) == 0;
    recorder.pending.clear();
    if (written) return;
    recorder.failed = true;
    // errno is the one left by the failed fwrite or fflush.
    say("cannot write " + recorder.path + ": " + std::strerror(errno) +
        "; the run is no longer recorded");
}

} // namespace

bool readRecordingFile(const char* path, RunReplay& replay, std::string& why) {
    std::string text;
    if (!readWholeFile(path, RECORDING_FILE_LIMIT, "recording", text, why)) return false;
    std::size_t line = 0;
    std::string error;
    if (!game::parseRecording(text, replay.recording, line, error)) {
        // A parse error reads as the path, the line and the message, joined by colons.
        why = std::string(path) + ":" + std::to_string(line) + ": " + error;
        return false;
    }
    replay.path = path;
    return true;
}

bool openRecordingFile(const char* path, const std::vector<const char*>& inputs,
                       RunRecorder& recorder, std::string& why) {
    // Null inputs are options that were not given. The error_code form of equivalent does not
    // throw, and a recording path that does not exist yet is equivalent to nothing, so a new file
    // passes.
    for (const char* input : inputs) {
        std::error_code error;
        if (input != nullptr && std::filesystem::equivalent(path, input, error)) {
            why = std::string("will not record over ") + input + ", which the run reads";
            return false;
        }
    }
    // "wb" empties a file that is already there.
    recorder.file = std::fopen(path, "wb");
    if (recorder.file == nullptr) {
        why = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    recorder.path = path;
    return true;
}

void recordRunStart(RunRecorder& recorder, std::uint32_t seed, const game::Game& game) {
    recorder.pending += game::startRecording(recorder.writer, seed, game);
    // started marks that the file has its opening, which finishing and saving so far depend on.
    recorder.started = true;
    writePending(recorder);
}

void recordFrameKeys(RunRecorder& recorder, const unsigned char keys[256]) {
    // Only appended: the keys reach the file with the next check that is written.
    recorder.pending += game::recordFrameKeys(recorder.writer, keys);
}

void recordFrameStepped(RunRecorder& recorder, const game::Game& game) {
    const std::string check = game::recordFrameStepped(recorder.writer, game);
    // An empty check leaves the frame's keys pending.
    if (check.empty()) return;
    recorder.pending += check;
    writePending(recorder);
}

// The file fopen created stays empty, since nothing was written to it.
void closeRecordingUnstarted(RunRecorder& recorder) {
    if (recorder.file == nullptr) return;
    std::fclose(recorder.file);
    recorder.file = nullptr;
}

bool finishRecording(RunRecorder& recorder, const game::Game& game, std::string& why) {
    // A run that was not recorded finishes without error.
    if (recorder.file == nullptr) return true;
    // A run that never began (no window) leaves the file empty rather than headless.
    if (recorder.started) recorder.pending += game::endRecording(recorder.writer, game);
    writePending(recorder);
    const bool closed = std::fclose(recorder.file) == 0;
    // errno is kept at once, before anything else can change it; a failed write is reported before
    // a failed close.
    const int closeErrno = errno;
    recorder.file = nullptr;
    if (recorder.failed) {
        why = "the recording in " + recorder.path + " is incomplete";
        return false;
    }
    if (!closed) {
        why = "cannot write " + recorder.path + ": " + std::strerror(closeErrno);
        return false;
    }
    return true;
}

// The recording as if it ended now: what the file holds, then what is pending, then the end. The
// recorder itself is not changed, so the recording goes on.
std::string recordingSoFar(std::string_view written, const RunRecorder& recorder,
                           const game::Game& game) {
    std::string text(written);
    text += recorder.pending;
    text += game::endRecording(recorder.writer, game);
    return text;
}

SavedSoFar saveRecordingSoFar(const RunRecorder& recorder, const game::Game& game, const char* path,
                              std::string& why) {
    // Before recordRunStart the file has no opening to build on.
    if (!recorder.started) return SavedSoFar::NoRunYet;
    if (recorder.failed) {
        why = std::string("the recording in ") + recorder.path + " is incomplete";
        return SavedSoFar::Failed;
    }
    std::string written;
    if (!readWholeFile(recorder.path.c_str(), RECORDING_FILE_LIMIT, "recording", written, why))
        return SavedSoFar::Failed;
    const std::string text = recordingSoFar(written, recorder, game);
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        why = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return SavedSoFar::Failed;
    }
    const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The write's errno is kept before fclose can change it; the message then uses the write's
    // when the write fell short and the close's otherwise.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!whole || !closed) {
        why =
            std::string("cannot write ") + path + ": " + std::strerror(whole ? errno : writeErrno);
        return SavedSoFar::Failed;
    }
    return SavedSoFar::Saved;
}

void startRunReplay(RunReplay& replay, FrameRun& run) {
    game::ReplayMismatch mismatch;
    replay.active = game::startReplay(replay.recording, run.game, replay.state, mismatch);
    // The seed is the recording's even when the replay does not start and the game goes on live.
    run.seed = replay.recording.seed;
    if (!replay.active) {
        say(replay.path + ": out of step at frame 0 (recorded " +
            game::checksumText(mismatch.recorded) + ", the game has " +
            game::checksumText(mismatch.actual) + "); the game goes on live");
        return;
    }
    say("replaying " + replay.path + ", frames 1 to " + std::to_string(replay.recording.lastFrame) +
        ": P pauses and goes on, S steps a frame while paused, F plays faster");
}

// For example "frame 1200 of 5400, at 4x"; speed 1 adds nothing.
void tellReplayPlace(const RunReplay& replay, bool paused) {
    std::string place = frameOf(replay);
    if (paused)
        place += ", paused";
    else if (replay.speed > 1)
        place += ", at " + std::to_string(replay.speed) + "x";
    say(place);
}

// A control counts once as it goes down; holding it does not repeat, since the key's state from
// the last tick is kept. F doubles the speed through 1, 2, 4 and 8, and from 8 goes back to 1.
// While paused F still changes the speed, and each press of S plays one frame.
int replayFramesThisTick(RunReplay& replay, const unsigned char keys[256], bool paused) {
    const unsigned char controls[2] = {REPLAY_STEP_KEY, REPLAY_FASTER_KEY};
    bool pressed[2];
    for (int i = 0; i < 2; ++i) {
        const unsigned char down = keys[controls[i]] != 0 ? 1 : 0;
        pressed[i] = down && !replay.controlKeysDown[i];
        replay.controlKeysDown[i] = down;
    }
    if (pressed[1]) {
        replay.speed = replay.speed >= 8 ? 1 : replay.speed * 2;
        tellReplayPlace(replay, paused);
    }
    if (paused) return pressed[0] ? 1 : 0;
    return replay.speed;
}

// True means the replay took this frame, so the caller does not step the game again; false means
// the caller steps it live.
bool stepReplayFrame(RunReplay& replay, bool paused, game::Game& game, game::Picture& picture) {
    if (!replay.active) return false;
    // Checked before stepping, so the frame after the last recorded one is already played live.
    if (game::replayFinished(replay.recording, replay.state)) {
        replay.active = false;
        say("the recording ends at frame " + std::to_string(replay.state.frame) +
            "; the game goes on live");
        return false;
    }
    game::ReplayMismatch mismatch;
    if (!game::replayFrame(replay.recording, game, replay.state, picture, mismatch)) {
        replay.active = false;
        say(replay.path + ": out of step at frame " + std::to_string(mismatch.frame) +
            " (recorded " + game::checksumText(mismatch.recorded) + ", the game has " +
            game::checksumText(mismatch.actual) + "); the replay stops and the game goes on live");
        // The replay has already stepped this frame, so it still counts as taken.
        return true;
    }
    // A frame stepped while paused is told, as is every ten seconds' progress.
    if (paused || replay.state.frame % PROGRESS_INTERVAL == 0) tellReplayPlace(replay, paused);
    return true;
}

} // namespace app
