// Recordings: a run of the game kept as text, to be played again frame for frame. A recording is
// a key file (FRAME KEY STATE lines) with a header that names the seed, check lines with the
// game's checksum about once a second, and an end line (docs/recording-format.md). Reading,
// writing and replaying are plain functions over text and the game value; files are the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "game/key_events.h"

namespace game {

// The first word of every recording, and the version of the format after it.
constexpr const char* RECORDING_FORMAT = "zomberquatix-recording";
constexpr std::uint32_t RECORDING_VERSION = 1;
// Frames between two check lines: about a second of the game.
constexpr std::uint64_t CHECK_INTERVAL = 60;
// The highest frame a recording may name, over two years of frames: larger numbers are mistakes.
constexpr std::uint64_t MAX_RECORDING_FRAME = 0xFFFFFFFFull;
// The longest line a recording may have; its own lines are far shorter.
constexpr std::size_t MAX_RECORDING_LINE = 200;

struct CheckPoint {
    std::uint64_t frame; // after this frame's step (0: right after the start-up reset)
    std::uint64_t checksum;

    bool operator==(const CheckPoint&) const = default;
};

struct Recording {
    std::uint32_t seed = 0;
    std::vector<KeyEvent> events;   // in frame order
    std::vector<CheckPoint> checks; // in frame order, the end line's last when there is one
    // An end line closes the recording; without one (a run cut short) it ends at the last
    // frame any line names.
    bool ended = false;
    std::uint64_t lastFrame = 0;
};

// Reads a whole recording. On failure `errorLine` is the line at fault (1 for the first) and
// `error` says what is wrong with it, in one line.
bool parseRecording(std::string_view text, Recording& recording, std::size_t& errorLine,
                    std::string& error);

// True for the keys the rules read (game.cpp's readInput): the only keys a recording keeps.
bool rulesReadKey(std::uint8_t key);

// Writing a recording as the run goes. The caller writes the text these hand back, in order.
struct RecordingWriter {
    unsigned char keys[256] = {}; // the keys as the last recorded frame had them
    std::uint64_t frame = 0;      // the last frame stepped
};
// The header line for a run from this seed, and the check of frame 0 (the reset game).
std::string startRecording(RecordingWriter& writer, std::uint32_t seed, const Game& resetGame);
// Before frame writer.frame + 1 is stepped with these keys: the events of the keys the rules
// read that changed.
std::string recordFrameKeys(RecordingWriter& writer, const unsigned char keyState[256]);
// After that frame's step: a check line when the frame is due one, else nothing.
std::string recordFrameStepped(RecordingWriter& writer, const Game& game);
// The end line: the last frame stepped and the game's checksum after it.
std::string endRecording(const RecordingWriter& writer, const Game& game);

// Playing a recording back.
struct ReplayState {
    std::uint64_t frame = 0; // the last frame stepped
    std::size_t nextEvent = 0;
    std::size_t nextCheck = 0;
    unsigned char keys[256] = {}; // the recorded keys as they stand
};
// A check that did not match: the frame, what the recording says and what the game has.
struct ReplayMismatch {
    std::uint64_t frame = 0;
    std::uint64_t recorded = 0;
    std::uint64_t actual = 0;
};
// The game as the recorded run began (seeded and reset), and frame 0's checks. False, with the
// mismatch, when they do not match.
bool startReplay(const Recording& recording, Game& game, ReplayState& state,
                 ReplayMismatch& mismatch);
// Runs the next frame of the recording with its keys and checks it. False, with the mismatch,
// when a check of that frame does not match.
bool replayFrame(const Recording& recording, Game& game, ReplayState& state, Picture& picture,
                 ReplayMismatch& mismatch);
// True once every frame of the recording has been run.
inline bool replayFinished(const Recording& recording, const ReplayState& state) {
    return state.frame >= recording.lastFrame;
}

// A checksum as the files write it: 16 lower-case hex digits.
std::string checksumText(std::uint64_t checksum);

} // namespace game
