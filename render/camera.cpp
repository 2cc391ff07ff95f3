#include "render/camera.h"

#include "game/game.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdint>
#include <ctime>

void initScene() {
    // The calendar time in whole seconds makes each run's first balls differ.
    seedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    resetGame();
}

void applyCamera() {
    gluLookAt(4.0, -3.0, 7.8, 4.0, -3.0, 0.0, 0.0, 1.0, 0.0);
}
