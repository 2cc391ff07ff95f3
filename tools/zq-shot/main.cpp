// zq-shot: runs the game exactly as zq-sim does, from a seed and key events or from a recording,
// but draws every frame through the real drawing code into an offscreen 800x600 OpenGL context,
// and writes the last frame as a PNG.
#include "app/shell.h"
#include "app/window.h"
#include "game/game.h"
#include "game/recording.h"
#include "render/frame.h"
#include "render/look.h"
#include "render/picture.h"
#include "tools/common/command_line.h"
#include "tools/common/files.h"
#include "tools/common/game_run.h"
#include "tools/common/output.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int VIEW_WIDTH = 800;
constexpr int VIEW_HEIGHT = 600;

// The usage text; the --keys and --replay options between its parts are described by
// tools/common.
constexpr const char* USAGE_START =
    "Usage: zq-shot --seed S --frames N [--keys FILE] --out FILE.png\n"
    "  or:  zq-shot --replay FILE [--frames N] --out FILE.png\n"
    "\n"
    "Runs the game as zq-sim does, drawing every frame offscreen, and writes\n"
    "frame N as an 800x600 RGB PNG. With --replay the run is a recording's,\n"
    "checked against it as zq-sim checks it: a recording out of step by its\n"
    "check lines up to frame N, or up to the next check after it, gives no\n"
    "picture.\n"
    "\n"
    "Options:\n"
    "  --seed S      the random generator's 32-bit start state, 0 to 4294967295\n"
    "  --frames N    the frame to write, 1 to 4294967295; with --replay no\n"
    "                later than the recording's last frame, which is the\n"
    "                default\n";

constexpr const char* USAGE_END =
    "  --out FILE    the PNG file to write\n"
    "  --help        print this text\n"
    "\n"
    "Exit status: 0 for a picture written; 1 for a file that cannot be read\n"
    "or written, a recording out of step, or no offscreen OpenGL context; 2\n"
    "for a bad command line, key file or recording.\n";

// Encodes the picture in memory first, so the file is written whole or not at all (and never
// over the key file or recording it was made from).
bool writePng(const char* path, const std::vector<unsigned char>& bottomUpRgb,
              const std::vector<const char*>& inputs) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = VIEW_WIDTH;
    image.height = VIEW_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    // A negative stride hands over the rows bottom row first, as OpenGL reads them.
    const int stride = -VIEW_WIDTH * 3;
    png_alloc_size_t size = 0;
    std::vector<unsigned char> encoded;
    if (png_image_write_get_memory_size(image, size, 0, bottomUpRgb.data(), stride, nullptr)) {
        encoded.resize(size);
        if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, bottomUpRgb.data(), stride,
                                       nullptr))
            encoded.clear();
    }
    if (encoded.empty()) {
        std::fprintf(stderr, "zq-shot: cannot encode the picture: %s\n", image.message);
        png_image_free(&image);
        return false;
    }
    std::string why;
    if (!tools::writeFile(path, encoded.data(), size, inputs, why)) {
        std::fprintf(stderr, "zq-shot: %s\n", why.c_str());
        return false;
    }
    return true;
}

std::vector<unsigned char> readFramePixels() {
    glFinish();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(VIEW_WIDTH) * VIEW_HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, VIEW_WIDTH, VIEW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Plays the recording back to the frame to draw, drawing every frame as the frame driver does
// with the recording's keys, and checks it on the way and to the next check after; returns the
// exit status, with the picture in `pixels` when it is 0.
int replayAndDraw(const tools::RunOptions& options, std::vector<unsigned char>& pixels) {
    game::Recording recording;
    if (int status = tools::readRecordingFile("zq-shot", options.replayPath, recording))
        return status;
    std::uint64_t stopFrame = 0;
    if (int status = tools::replayStopFrame("zq-shot", options, recording, stopFrame))
        return status;
    if (stopFrame == 0) {
        std::fprintf(stderr, "zq-shot: %s ends at frame 0: it has no frame to draw\n",
                     tools::printable(options.replayPath).c_str());
        return EXIT_USAGE;
    }

    if (!app::openGameWindow("ZQ-SHOT", VIEW_WIDTH, VIEW_HEIGHT, 32, 0)) {
        std::fputs("zq-shot: cannot open an offscreen OpenGL context\n", stderr);
        return 1;
    }
    app::FrameRun run;
    game::ReplayState state;
    game::ReplayMismatch mismatch;
    bool inStep = game::startReplay(recording, run.game, state, mismatch);
    // app::renderFrame, with the recording's step in place of the window's keys.
    while (inStep && state.frame < stopFrame) {
        render::beginFrame();
        game::Picture picture;
        inStep = game::replayFrame(recording, run.game, state, picture, mismatch);
        render::drawPicture(picture, render::nextLook(run.look, picture));
    }
    if (inStep) pixels = readFramePixels();
    app::closeGameWindow();
    if (inStep && state.frame < recording.lastFrame)
        inStep = tools::confirmToNextCheck(recording, run.game, state, mismatch);
    if (inStep) return 0;
    tools::reportOutOfStep("zq-shot", options.replayPath, mismatch);
    return 1;
}

// Runs and draws the game from the seed and the key file; returns the exit status, with the
// picture in `pixels` when it is 0.
int runAndDraw(const tools::RunOptions& options, std::vector<unsigned char>& pixels) {
    std::vector<tools::KeyEvent> events;
    if (options.keysPath) {
        if (int status = tools::readKeyFile("zq-shot", options.keysPath, events)) return status;
    }

    if (!app::openGameWindow("ZQ-SHOT", VIEW_WIDTH, VIEW_HEIGHT, 32, 0)) {
        std::fputs("zq-shot: cannot open an offscreen OpenGL context\n", stderr);
        return 1;
    }
    // Its own run from the given seed, as zq-sim starts.
    app::FrameRun run;
    game::seedRandom(run.game, options.seed);
    game::resetGame(run.game);

    std::size_t nextEvent = 0;
    for (std::uint64_t frame = 1; frame <= options.frames; ++frame) {
        tools::applyKeyEvents(events, nextEvent, frame, app::KeyState);
        app::renderFrame(run);
    }
    pixels = readFramePixels();
    app::closeGameWindow();
    return 0;
}

// Runs and draws the game as the command line asks; returns the exit status.
int drawFrame(int argc, char** argv) {
    if (tools::helpRequested(argc, argv, false))
        return tools::printUsage("zq-shot", std::string(USAGE_START) + tools::KEYS_OPTION_USAGE +
                                                tools::REPLAY_OPTION_USAGE + USAGE_END);
    tools::RunOptions options;
    if (!tools::parseRunArguments("zq-shot", argc, argv, true, options)) return EXIT_USAGE;
    std::vector<unsigned char> pixels;
    const int status =
        options.replayPath ? replayAndDraw(options, pixels) : runAndDraw(options, pixels);
    if (status != 0) return status;
    return writePng(options.outPath, pixels, {options.keysPath, options.replayPath}) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return tools::closeStandardOutput("zq-shot", drawFrame(argc, argv));
}
