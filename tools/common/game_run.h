// What the tools that run the game headless share: the command line (seed, frame count, key
// file or recording and, for tools that write a file, its path), the key file of timed key
// events, and the recording played back in its stead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/key_events.h"
#include "game/recording.h"

namespace tools {

// A key file's lines are read by the parser recordings use, into the same events.
using KeyEvent = game::KeyEvent;

struct RunOptions {
    std::uint32_t seed = 0;
    std::uint64_t frames = 0;
    bool framesGiven = false;
    const char* keysPath = nullptr;
    const char* replayPath = nullptr;
    const char* outPath = nullptr;
};

// The --keys and --replay options and their files as the usage texts describe them.
extern const char* const KEYS_OPTION_USAGE;
extern const char* const REPLAY_OPTION_USAGE;

// Parses "--seed S --frames N [--keys FILE]" or "--replay FILE [--frames N]", plus a required
// "--out FILE" when withOutput is set. Errors go to stderr as "TOOL: message"; returns false on
// any of them.
bool parseRunArguments(const char* tool, int argc, char** argv, bool withOutput,
                       RunOptions& options);

// Reads the key file: lines "FRAME KEY STATE", blank lines and '#' comments. On success the
// events are sorted by frame, keeping the file's order within a frame, and 0 is returned. Errors
// name the file (and line) on stderr and give the exit status: 1 for a file that cannot be read
// or is too large to be a key file, 2 for a line that is not a key event.
int readKeyFile(const char* tool, const char* path, std::vector<KeyEvent>& events);

// Checks one line of a key file; a blank or comment line adds nothing. On error, reason says why.
bool parseKeyLine(std::string_view line, std::vector<KeyEvent>& events, std::string& reason);

// Applies the events of the given frame to the key states, from nextEvent on; events must be
// sorted and every earlier frame applied already.
void applyKeyEvents(const std::vector<KeyEvent>& events, std::size_t& nextEvent,
                    std::uint64_t frame, unsigned char keyState[256]);

// Reads a recording (docs/recording-format.md). Errors name the file (and line) on stderr and give
// the exit status: 1 for a file that cannot be read or is too large to be a recording, 2 for one
// that is not a recording.
int readRecordingFile(const char* tool, const char* path, game::Recording& recording);

// The frame a replay stops at: --frames when given, else the recording's last frame. A frame
// past the recording's last one is an error on stderr, with exit status 2 (0 otherwise).
int replayStopFrame(const char* tool, const RunOptions& options, const game::Recording& recording,
                    std::uint64_t& stopFrame);

// After a replay stopped before the recording's last frame: unless the frame it stopped at had a
// check, runs the rules on from there, without showing anything, to the next check of the
// recording, so the frames shown are known to be in step. False, with the mismatch, when that
// check does not match. The game and the state are copies: the caller's replay stays where it
// stopped.
bool confirmToNextCheck(const game::Recording& recording, game::Game game, game::ReplayState state,
                        game::ReplayMismatch& mismatch);

// Says on stderr where a replay went out of step: "TOOL: FILE: out of step at frame N (recorded
// CHECKSUM, the game has CHECKSUM)".
void reportOutOfStep(const char* tool, const char* path, const game::ReplayMismatch& mismatch);

} // namespace tools
