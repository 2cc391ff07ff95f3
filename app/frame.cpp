// One frame: clear, per-frame state, camera, background, the game's step, the ships' spin.
#include "app/shell.h"
#include "game/game.h"
#include "render/camera.h"

#include <GL/gl.h>

unsigned char KeyState[256];
unsigned char windowActive = 1;
float spinAngle = 0.0f;

void advanceSpinAngle() {
    spinAngle += 9.3f;
    if (spinAngle > 360.0f) spinAngle -= 360.0f;
}

void renderFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene();
}

void drawScene() {
    glLoadIdentity();

    // Every frame starts unlit, untextured and unblended, with additive blending ready for the
    // drawing that switches it on.
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);

    applyCamera();

    // The dark blue playfield, half a unit behind the plane the game is drawn in.
    glColor3f(0.0f, 0.0f, 0.3f);
    glBegin(GL_QUADS);
    glVertex3f(0.0f, 0.0f, -0.5f);
    glVertex3f(8.0f, 0.0f, -0.5f);
    glVertex3f(8.0f, -6.0f, -0.5f);
    glVertex3f(0.0f, -6.0f, -0.5f);
    glEnd();

    readInput(KeyState);
    stepGame();

    advanceSpinAngle();
}
