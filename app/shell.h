// The program's main thread: entry, window procedure and frame driver.
#pragma once

#include "app/song_file.h"

#include <cstdint>
#include <string>

#include "audio/output_level.h"
#include "game/game.h"
#include "platform/platform.h"
#include "render/look.h"

namespace app {

// One byte per virtual-key code, 1 while the key is down. Written only by windowProc.
extern unsigned char KeyState[256];
// 1 while the game window is not minimized; frames are drawn only then.
extern unsigned char windowActive;

// The music's level for the whole run, set with M and the volume keys on this thread and applied
// by the music thread to what it mixes.
extern audio::OutputLevel musicLevel;
// Set by Alt+Enter. The message loop makes the switch (switchFullscreen) rather than the window
// procedure, since a browser's answer is waited for, which only the loop may do.
extern bool fullscreenSwitchAsked;

// The identifier of the frame timer on the game window.
constexpr unsigned FRAME_TIMER_ID = 1;

// The whole program from the start-up question to the end of shutdown; returns the exit code.
// Without options it plays the song inside the program.
int programMain(const ProgramOptions& options = {});

enum class SavedSoFar;
// The running program's recording so far, written into a file of its own between two frames
// while the run goes on (app/recorded_run.h's saveRecordingSoFar): how a page saves a run.
SavedSoFar saveProgramRecordingSoFar(const char* path, std::string& why);

platform::LResult windowProc(platform::WindowHandle window, unsigned message,
                             platform::WParam wParam, platform::LParam lParam);
struct RunRecorder;
struct RunReplay;
struct NetGame;

// A run of the game as the frames show it: the game, the look its frames have come to, and what
// the last frame showed; the seed it started from; where it is recorded and what it replays
// (not owned; null for none).
struct FrameRun {
    game::Game game;
    render::Look look;
    game::Picture shownPicture;
    render::Look shownLook;
    std::uint32_t seed = 0;
    RunRecorder* recorder = nullptr;
    RunReplay* replay = nullptr;
    NetGame* net = nullptr; // a network game: its session steps the game
    // P: the game, or the replay, stands still and its last picture is drawn again. A network
    // game's pause is its session's, shared by both machines.
    bool paused = false;
};
// The program's run, which the window's frame ticks play.
extern FrameRun programRun;

// One frame of a run: the frame's start, then drawScene.
void renderFrame(FrameRun& run);
// The game reads the keys and takes its step (a replay's frames: none while paused, several when
// played faster); the frame draws what the last step shows, with the look moved on by every
// game frame.
void drawScene(FrameRun& run);
// A frame tick of a network game while the window is minimised: the game steps on undrawn,
// since the other machine waits for this one's input.
void stepUnseen(FrameRun& run);
// P or Pause: pauses the run, or lets it go on; in a network game, asks the session, which
// pauses both machines at one frame.
void togglePause(FrameRun& run);
// Seeds the game's random generator from the calendar time and resets the game, so the attract
// mode has balls to show: the one start-up game of the run.
void startFirstGame(FrameRun& run);

} // namespace app
