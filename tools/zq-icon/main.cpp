// zq-icon: draws the game's icon with the game's own drawing code into an offscreen OpenGL
// context, from the text source that places the shapes, and writes it at every icon size as PNG
// and as one Windows icon file.
#include "app/window.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/shapes.h"
#include "tools/common/command_line.h"
#include "tools/common/files.h"
#include "tools/common/output.h"
#include "tools/zq-icon/icon_image.h"
#include "tools/zq-icon/icon_source.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_USAGE = 2;

const char USAGE[] =
    "Usage: zq-icon SOURCE PREFIX\n"
    "\n"
    "Draws the shapes the icon source SOURCE places (see assets/icons/icon.txt) with\n"
    "the game's drawing code, offscreen, and writes PREFIX-N.png for N = 16, 24, 32,\n"
    "48, 64, 128 and 256, and PREFIX.ico holding all of them. Each file is written\n"
    "whole or not at all.\n"
    "\n"
    "Options:\n"
    "  --help    print this text\n";

// The icon source is a handful of lines; anything near this size is not one.
constexpr std::size_t ICON_SOURCE_LIMIT = 1u << 16;
constexpr float PLAYFIELD_SCALE = 0.01f;

// The game's projection: its vertical field of view, its near and far planes, and the height of
// the view it was made for, whose pixels the balls' outline width counts.
constexpr double FIELD_OF_VIEW_DEGREES = 45.0;
constexpr double NEAR_PLANE = 0.1;
constexpr double FAR_PLANE = 100.0;
constexpr double GAME_VIEW_HEIGHT = 600.0;

// Draws the icon's scene as the game's camera sees it, keeping only the view's square: a frustum
// cut from the game's own through that square, so the icon is exactly that part of the game's
// picture, drawn larger. The balls' outline widens with it.
void drawScene(const icon_tool::IconSource& source) {
    const double half = PLAYFIELD_SCALE * source.view.width / 2.0;
    const double x = PLAYFIELD_SCALE * source.view.centreX - render::CAMERA_X;
    const double y = -PLAYFIELD_SCALE * source.view.centreY - render::CAMERA_Y;
    const double toNear = NEAR_PLANE / render::CAMERA_DISTANCE;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum((x - half) * toNear, (x + half) * toNear, (y - half) * toNear, (y + half) * toNear,
              NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);

    render::startFrame();
    render::drawBackground();
    const double gameViewHeight =
        2.0 * render::CAMERA_DISTANCE * std::tan(FIELD_OF_VIEW_DEGREES / 2.0 * M_PI / 180.0);
    const double scale =
        (icon_tool::DRAWN_SIZE / (2.0 * half)) / (GAME_VIEW_HEIGHT / gameViewHeight);
    const float outlinePixels = static_cast<float>(render::BALL_OUTLINE_WIDTH * scale);
    for (const icon_tool::IconShape& shape : source.shapes) {
        switch (shape.kind) {
        case icon_tool::ShapeKind::Ball:
            render::drawBall(shape.x, shape.y, shape.ballIndex, outlinePixels);
            break;
        case icon_tool::ShapeKind::Ship:
            render::drawShip(shape.x, shape.y, shape.red, shape.green, shape.blue, shape.angle);
            break;
        case icon_tool::ShapeKind::Shot:
            render::drawShot(shape.x, shape.y);
            break;
        }
    }
    glFinish();
}

// The drawn frame, top row first.
icon_tool::Picture readPicture() {
    const int size = icon_tool::DRAWN_SIZE;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(size) * size * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    icon_tool::Picture picture{size, std::vector<std::uint8_t>(bottomUp.size())};
    const std::size_t rowBytes = static_cast<std::size_t>(size) * 3;
    for (int row = 0; row < size; ++row)
        std::copy_n(&bottomUp[(size - 1 - row) * rowBytes], rowBytes, &picture.rgb[row * rowBytes]);
    return picture;
}

bool writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes,
                 const char* sourcePath) {
    std::string why;
    if (tools::writeFile(path.c_str(), bytes.data(), bytes.size(), {sourcePath}, why)) return true;
    std::fprintf(stderr, "zq-icon: %s\n", why.c_str());
    return false;
}

// Draws and writes the icon files the command line asks for; returns the exit status.
int drawIcons(int argc, char** argv) {
    if (tools::helpRequested(argc, argv, true)) return tools::printUsage("zq-icon", USAGE);
    const tools::CommandLine line = tools::splitCommandLine(argc, argv, {});
    if (!line.options.empty() || line.operands.size() != 2 || line.operands[1][0] == '\0') {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    const char* sourcePath = line.operands[0];
    const std::string prefix = line.operands[1];

    std::string text;
    std::string why;
    if (!tools::readFile(sourcePath, ICON_SOURCE_LIMIT, "an icon source", text, why)) {
        std::fprintf(stderr, "zq-icon: %s\n", why.c_str());
        return 1;
    }
    icon_tool::IconSource source;
    if (!icon_tool::parseIconSource(text, source, why)) {
        std::fprintf(stderr, "zq-icon: %s: %s\n", sourcePath, tools::printable(why).c_str());
        return 1;
    }

    if (!app::openGameWindow("ZQ-ICON", icon_tool::DRAWN_SIZE, icon_tool::DRAWN_SIZE, 32, 0)) {
        std::fputs("zq-icon: cannot open an offscreen OpenGL context\n", stderr);
        return 1;
    }
    drawScene(source);
    const icon_tool::Picture drawn = readPicture();
    app::closeGameWindow();

    // Everything is encoded before anything is written, so a failure to draw or encode leaves
    // the files as they were.
    std::vector<icon_tool::IconImage> images;
    for (int size : icon_tool::ICON_SIZES) {
        std::vector<std::uint8_t> png =
            icon_tool::encodePng(icon_tool::boxFilter(drawn, size), why);
        if (png.empty()) {
            std::fprintf(stderr, "zq-icon: %s\n", why.c_str());
            return 1;
        }
        images.push_back({size, std::move(png)});
    }
    for (const icon_tool::IconImage& image : images) {
        if (!writeOutput(prefix + "-" + std::to_string(image.size) + ".png", image.png, sourcePath))
            return 1;
    }
    return writeOutput(prefix + ".ico", icon_tool::buildIconFile(images), sourcePath) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return tools::closeStandardOutput("zq-icon", drawIcons(argc, argv));
}
