// zq-sim: runs the game without a window from a seed and a file of key events, or plays a
// recording back against its checks, printing the whole game state after every frame as one JSON
// line.
#include "game/game.h"
#include "game/recording.h"
#include "tools/common/command_line.h"
#include "tools/common/game_run.h"
#include "tools/common/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace game;

namespace {

constexpr int EXIT_USAGE = 2;

// The usage text; the --keys and --replay options between its parts are described by
// tools/common.
constexpr const char* USAGE_START =
    "Usage: zq-sim --seed S --frames N [--keys FILE]\n"
    "  or:  zq-sim --replay FILE [--frames N]\n"
    "\n"
    "Runs the game without a window and prints its state as one JSON line\n"
    "for frame 0 (right after the start-up reset) and for each frame 1 to N.\n"
    "With --replay the run is a recording's, checked against it as it goes.\n"
    "\n"
    "Options:\n"
    "  --seed S      the random generator's 32-bit start state, 0 to 4294967295\n"
    "  --frames N    the number of frames to run, 0 to 4294967295; with\n"
    "                --replay the frame to stop at, no later than the\n"
    "                recording's last frame, which is the default. Stopped\n"
    "                earlier, the run goes on unseen to the recording's next\n"
    "                check, so every frame printed is known to be in step.\n";

constexpr const char* USAGE_END =
    "  --help        print this text\n"
    "\n"
    "Exit status: 0 for a run played to its end; 1 for a file that cannot be\n"
    "read, a recording out of step (after the line of the frame out of\n"
    "step), or output that could not be written; 2 for a bad command line,\n"
    "key file or recording.\n";

void printState(std::uint64_t frame, const GameState& g) {
    std::printf("{\"frame\":%llu,\"running\":%d,\"onePlayer\":%d,\"wave\":%d,\"pace\":%d,"
                "\"bounceLoss\":%d,\"attractTimer\":%d,\"showCreditsScreen\":%d,\"balls\":[",
                static_cast<unsigned long long>(frame), g.running, g.onePlayer, g.wave, g.pace,
                g.bounceLoss, g.attractTimer, g.showCreditsScreen);
    for (int i = 0; i < BALL_COUNT; ++i) {
        const Ball& b = g.balls[i];
        std::printf("%s[%d,%d,%d,%d,%d,%d,%d]", i ? "," : "", b.x, b.y, b.phase, b.amplitude, b.dx,
                    b.phaseStep, b.parked);
    }
    std::printf("],\"ships\":[");
    for (int i = 0; i < SHIP_COUNT; ++i) {
        const PlayerShip& s = g.ships[i];
        std::printf("%s[%d,%d,%d,%d,%d,%d,%d,%d]", i ? "," : "", s.x, s.y, s.dx, s.fireRequest,
                    s.lives, s.score, s.shot.x, s.shot.y);
    }
    std::printf("]}\n");
}

// Plays the recording back to the frame the command line asks for, printing every frame and
// checking every check line on the way; returns the exit status, with the reason in lostErrno
// when printing failed.
int replay(const tools::RunOptions& options, int& lostErrno) {
    Recording recording;
    if (int status = tools::readRecordingFile("zq-sim", options.replayPath, recording))
        return status;
    std::uint64_t stopFrame = 0;
    if (int status = tools::replayStopFrame("zq-sim", options, recording, stopFrame)) return status;

    Game game;
    ReplayState state;
    ReplayMismatch mismatch;
    bool inStep = startReplay(recording, game, state, mismatch);
    printState(0, game.state);
    Picture picture;
    while (inStep && state.frame < stopFrame && !std::ferror(stdout)) {
        inStep = replayFrame(recording, game, state, picture, mismatch);
        printState(state.frame, game.state);
    }
    if (std::ferror(stdout)) {
        lostErrno = errno;
        return 0;
    }
    if (inStep && state.frame < recording.lastFrame)
        inStep = tools::confirmToNextCheck(recording, game, state, mismatch);
    if (inStep) return 0;
    tools::reportOutOfStep("zq-sim", options.replayPath, mismatch);
    return 1;
}

// Runs the game as the command line asks, printing every frame; returns the exit status, with
// the reason in lostErrno when printing failed.
int simulate(int argc, char** argv, int& lostErrno) {
    if (tools::helpRequested(argc, argv, false))
        return tools::printUsage("zq-sim", std::string(USAGE_START) + tools::KEYS_OPTION_USAGE +
                                               tools::REPLAY_OPTION_USAGE + USAGE_END);
    tools::RunOptions options;
    if (!tools::parseRunArguments("zq-sim", argc, argv, false, options)) return EXIT_USAGE;
    if (options.replayPath) return replay(options, lostErrno);
    std::vector<tools::KeyEvent> events;
    if (options.keysPath) {
        if (int status = tools::readKeyFile("zq-sim", options.keysPath, events)) return status;
    }

    // As at program start: attract mode with the credits screen first, then the start-up reset.
    unsigned char keyState[256] = {};
    Game game;
    seedRandom(game, options.seed);
    resetGame(game);
    printState(0, game.state);

    // A run whose lines are being lost ends there, the reason noted before other calls can change
    // errno.
    std::size_t nextEvent = 0;
    for (std::uint64_t frame = 1; frame <= options.frames && !std::ferror(stdout); ++frame) {
        tools::applyKeyEvents(events, nextEvent, frame, keyState);
        stepFrame(game, keyState);
        printState(frame, game.state);
    }
    if (std::ferror(stdout)) lostErrno = errno;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int lostErrno = 0;
    const int code = simulate(argc, argv, lostErrno);
    return tools::closeStandardOutput("zq-sim", code, lostErrno);
}
