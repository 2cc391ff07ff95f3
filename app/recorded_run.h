// The run kept in a file as it goes (--record), and a recording played in the window (--replay):
// the files and the messages around the recordings of game/recording.h.
#pragma once

#include "game/recording.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct FrameRun;

// The file a run is recorded into. Lines are written and flushed at every check line, so a run
// that ends without warning loses at most the last second, and what was written still replays.
struct RunRecorder {
    std::FILE* file = nullptr;
    std::string path;
    game::RecordingWriter writer;
    std::string pending;  // lines not yet written
    bool started = false; // the header is written: the run has begun
    bool failed = false;  // a write failed: said once, and the run is no longer recorded
};

// A recording played in the window, until it ends or goes out of step; then the player takes
// over.
struct RunReplay {
    game::Recording recording;
    std::string path;
    game::ReplayState state;
    bool active = false;
    int speed = 1; // game frames per shown frame: 1, 2, 4 or 8
    // The replay's own keys as the last frame tick saw them, so a press counts once.
    unsigned char controlKeysDown[2] = {};
};

// The keys of a replay besides the pause (P, the run's own): one frame on while paused, faster
// (1x, 2x, 4x, 8x, 1x).
constexpr unsigned char REPLAY_STEP_KEY = 'S';
constexpr unsigned char REPLAY_FASTER_KEY = 'F';

// Reads and checks a recording file. False with `why` set (one line, no program name, naming
// the file and line) when it cannot be read or is no recording this build can play.
bool readRecordingFile(const char* path, RunReplay& replay, std::string& why);

// Refuses a record path that names one of the inputs, then opens the file for writing (a device
// or a FIFO is written into). False with `why` set.
bool openRecordingFile(const char* path, const std::vector<const char*>& inputs,
                       RunRecorder& recorder, std::string& why);

// The header and the check of the run's start: the seed and the reset game.
void recordRunStart(RunRecorder& recorder, std::uint32_t seed, const game::Game& game);
// Before and after one frame's step: the keys it was stepped with, then its check when due.
void recordFrameKeys(RunRecorder& recorder, const unsigned char keys[256]);
void recordFrameStepped(RunRecorder& recorder, const game::Game& game);
// Closes a recording whose run never began, leaving the file empty.
void closeRecordingUnstarted(RunRecorder& recorder);
// The end line, written and the file closed. False with `why` set when anything of the
// recording was lost (said on the terminal already when it happened during the run).
bool finishRecording(RunRecorder& recorder, const game::Game& game, std::string& why);

// The recording of the run so far as a whole file, while the run goes on: `written` (what the
// recording's file holds), the lines still pending and an end line at the frame the run has
// reached, `game` being the game after that frame. The live recording is left as it was.
std::string recordingSoFar(std::string_view written, const RunRecorder& recorder,
                           const game::Game& game);

// NotRecorded is the program's answer when it was started without --record.
enum class SavedSoFar { Saved, NoRunYet, NotRecorded, Failed };
// Writes the recording so far into a file of its own, reading back what the recording's file
// holds. NoRunYet before the run has begun; Failed with `why` set when the recording has lost
// lines or a file cannot be read or written.
SavedSoFar saveRecordingSoFar(const RunRecorder& recorder, const game::Game& game, const char* path,
                              std::string& why);

// The replay's first frame: the run's game seeded and reset as the recording began.
void startRunReplay(RunReplay& replay, FrameRun& run);
// How many game frames this frame tick shows, paused or not, from the replay's keys (live keys,
// read here).
int replayFramesThisTick(RunReplay& replay, const unsigned char keys[256], bool paused);
// One frame of the replay; when it has ended or goes out of step, the replay stops, says so and
// the frame is the player's. A frame stepped while paused is told.
bool stepReplayFrame(RunReplay& replay, bool paused, game::Game& game, game::Picture& picture);
// Says where the replay stands: its frame, and whether it is paused or played faster.
void tellReplayPlace(const RunReplay& replay, bool paused);

} // namespace app
