// The program from the start-up question to the end of shutdown.
#include "app/net_game.h"
#include "app/recorded_run.h"
#include "app/shell.h"
#include "app/title.h"
#include "app/window.h"
#include "audio/music_service.h"

#include <cstdio>
#include <string>
#include <vector>

namespace app {

using namespace platform;

namespace {

// The recording of the run under way and its network game, for saveProgramRecordingSoFar.
const RunRecorder* programRecorder = nullptr;
const NetGame* programNet = nullptr;

} // namespace

SavedSoFar saveProgramRecordingSoFar(const char* path, std::string& why) {
    if (programRecorder == nullptr) return SavedSoFar::NotRecorded;
    // A network game's recording stands at the last frame both machines agreed on.
    return saveRecordingSoFar(*programRecorder,
                              programNet != nullptr ? programNet->lastConfirmed : programRun.game,
                              path, why);
}

int programMain(const ProgramOptions& options) {
    // A song from the command line is read before anything shows, so a bad one is told at once.
    std::vector<std::uint8_t> song;
    bool songUnusable = false;
    if (options.songPath != nullptr) {
        std::string why;
        songUnusable = !readSongFile(options.songPath, song, why);
        if (songUnusable) std::fprintf(stderr, "zomberquatix: %s\n", why.c_str());
    }
    // So are the recording to replay and the file to record into; either one failing ends the
    // program before it starts, since the player asked for something it cannot do.
    RunReplay replay;
    RunRecorder recorder;
    std::string why;
    if (options.replayPath != nullptr && !readRecordingFile(options.replayPath, replay, why)) {
        std::fprintf(stderr, "zomberquatix: %s\n", why.c_str());
        return 1;
    }
    if (options.recordPath != nullptr &&
        !openRecordingFile(options.recordPath, {options.songPath, options.replayPath}, recorder,
                           why)) {
        std::fprintf(stderr, "zomberquatix: %s\n", why.c_str());
        return 1;
    }
    // A network game's socket is opened before anything shows, so a busy port or a name that
    // finds no machine is told at once.
    NetGame net;
    const bool networkGame = options.host || !options.joinHost.empty();
    if (networkGame && !startNetGame(net, options, why)) {
        std::fprintf(stderr, "zomberquatix: %s\n", why.c_str());
        closeRecordingUnstarted(recorder);
        return 1;
    }

    if (options.recordPath != nullptr) programRecorder = &recorder;
    if (networkGame) programNet = &net;

    if (messageBox("Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                   MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::No)
        windowContext.fullscreen = 0;

    if (!openGameWindow(WINDOW_TITLE, 800, 600, 32, windowContext.fullscreen)) {
        programRecorder = nullptr;
        programNet = nullptr;
        finishRecording(recorder, programRun.game, why);
        if (networkGame) endNetGame(net);
        return 0;
    }
    // The window's set-up has reset the run's game; a replay starts it again from its seed.
    if (options.replayPath != nullptr) {
        programRun.replay = &replay;
        startRunReplay(replay, programRun);
    }
    if (options.recordPath != nullptr) {
        programRun.recorder = &recorder;
        // A network game's recording starts at the shared frame 0, once connected.
        if (!networkGame) recordRunStart(recorder, programRun.seed, programRun.game);
    }
    if (networkGame) programRun.net = &net;

    raiseProcessPriority();

    // Whatever the music reports, the game runs on.
    if (songUnusable)
        audio::MusicService::tellNoModule();
    else
        audio::MusicService::start(windowContext.windowHandle, std::move(song), &musicLevel);

    // Frames come only from the window procedure's timer ticks, never from this loop. News of a
    // network game is told here, once the frame is done; frames go on behind the box. (A page
    // can wait for a box only from this loop, not from inside the window procedure.)
    Message message;
    while (getMessage(message)) {
        translateMessage(message);
        dispatchMessage(message);
        if (fullscreenSwitchAsked) {
            fullscreenSwitchAsked = false;
            switchFullscreen();
        }
        if (networkGame) tellNetNews(net);
    }

    // The music stops while the window and context still exist.
    audio::MusicService::stop();

    closeGameWindow();
    if (networkGame) endNetGame(net);
    programRun.replay = nullptr;
    programRun.recorder = nullptr;
    programRun.net = nullptr;
    programRecorder = nullptr;
    programNet = nullptr;
    // A network game's recording ends at the last frame both machines agreed on.
    if (!finishRecording(recorder, networkGame ? net.lastConfirmed : programRun.game, why)) {
        std::fprintf(stderr, "zomberquatix: %s\n", why.c_str());
        return 1;
    }
    return static_cast<int>(message.wParam);
}

} // namespace app
