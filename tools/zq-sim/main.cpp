// zq-sim: runs the game without a window from a seed and a file of key events, printing the whole
// game state after every frame as one JSON line.
#include "game/game.h"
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

// The usage text; the --keys option between its two parts is described by tools/common.
constexpr const char* USAGE_START =
    "Usage: zq-sim --seed S --frames N [--keys FILE]\n"
    "\n"
    "Runs the game without a window and prints its state as one JSON line\n"
    "for frame 0 (right after the start-up reset) and for each frame 1 to N.\n"
    "\n"
    "Options:\n"
    "  --seed S      the random generator's 32-bit start state, 0 to 4294967295\n"
    "  --frames N    the number of frames to run, 0 to 4294967295\n";

constexpr const char* USAGE_END = "  --help        print this text\n";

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

// Runs the game as the command line asks, printing every frame; returns the exit status, with
// the reason in lostErrno when printing failed.
int simulate(int argc, char** argv, int& lostErrno) {
    if (tools::helpRequested(argc, argv, false))
        return tools::printUsage("zq-sim",
                                 std::string(USAGE_START) + tools::KEYS_OPTION_USAGE + USAGE_END);
    tools::RunOptions options;
    if (!tools::parseRunArguments("zq-sim", argc, argv, false, options)) return EXIT_USAGE;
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
