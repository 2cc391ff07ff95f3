// One frame: the frame's start, the game's step, and the drawing of what it shows.
#include "app/shell.h"
#include "game/game.h"
#include "render/frame.h"
#include "render/picture.h"

#include <cstdint>
#include <ctime>

namespace app {

unsigned char KeyState[256];
unsigned char windowActive = 1;
FrameRun programRun;

void renderFrame(FrameRun& run) {
    render::beginFrame();
    drawScene(run);
}

void drawScene(FrameRun& run) {
    const game::Picture picture = game::stepFrame(run.game, KeyState);
    render::drawPicture(picture, render::nextLook(run.look, picture));
}

void startFirstGame(FrameRun& run) {
    // The calendar time in whole seconds makes each run's first balls differ.
    game::seedRandom(run.game, static_cast<std::uint32_t>(std::time(nullptr)));
    game::resetGame(run.game);
}

} // namespace app
