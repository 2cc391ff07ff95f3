#include "render/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

void initScene() {
    // Seeding the game's random generator and the first reset arrive with the game rules.
}

void applyCamera() { gluLookAt(4.0, -3.0, 7.8, 4.0, -3.0, 0.0, 0.0, 1.0, 0.0); }
