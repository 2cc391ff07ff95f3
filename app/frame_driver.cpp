// One frame: the frame's start, the game's step with its drawing, the ships' spin.
#include "app/shell.h"
#include "game/game.h"
#include "render/frame.h"

#include <cstdint>
#include <ctime>

namespace app {

unsigned char KeyState[256];
unsigned char windowActive = 1;

void renderFrame() {
    render::beginFrame();
    drawScene();
}

void drawScene() {
    game::readInput(KeyState);
    game::stepGame();
    render::advanceSpinAngle();
}

void startFirstGame() {
    // The calendar time in whole seconds makes each run's first balls differ.
    game::seedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    game::resetGame();
}

} // namespace app
