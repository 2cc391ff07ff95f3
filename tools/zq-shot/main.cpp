// zq-shot: runs the game exactly as zq-sim does, but draws every frame through the real drawing
// code into an offscreen 800x600 OpenGL context, and writes the last frame as a PNG.
#include "app/shell.h"
#include "app/window.h"
#include "game/game.h"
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

// The usage text; the --keys option between its two parts is described by tools/common.
constexpr const char* USAGE_START =
    "Usage: zq-shot --seed S --frames N [--keys FILE] --out FILE.png\n"
    "\n"
    "Runs the game as zq-sim does, drawing every frame offscreen, and writes\n"
    "frame N as an 800x600 RGB PNG.\n"
    "\n"
    "Options:\n"
    "  --seed S      the random generator's 32-bit start state, 0 to 4294967295\n"
    "  --frames N    the frame to write, 1 to 4294967295\n";

constexpr const char* USAGE_END = "  --out FILE    the PNG file to write\n"
                                  "  --help        print this text\n";

// Encodes the picture in memory first, so the file is written whole or not at all (and never
// over the key file it was made from).
bool writePng(const char* path, const std::vector<unsigned char>& bottomUpRgb,
              const char* keysPath) {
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
    if (!tools::writeFile(path, encoded.data(), size, {keysPath}, why)) {
        std::fprintf(stderr, "zq-shot: %s\n", why.c_str());
        return false;
    }
    return true;
}

// Runs and draws the game as the command line asks; returns the exit status.
int drawFrame(int argc, char** argv) {
    if (tools::helpRequested(argc, argv, false))
        return tools::printUsage("zq-shot",
                                 std::string(USAGE_START) + tools::KEYS_OPTION_USAGE + USAGE_END);
    tools::RunOptions options;
    if (!tools::parseRunArguments("zq-shot", argc, argv, true, options)) return EXIT_USAGE;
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
    glFinish();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(VIEW_WIDTH) * VIEW_HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, VIEW_WIDTH, VIEW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    app::closeGameWindow();

    return writePng(options.outPath, pixels, options.keysPath) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return tools::closeStandardOutput("zq-shot", drawFrame(argc, argv));
}
