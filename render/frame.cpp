/*
 * Holds the OpenGL state around the game's drawing. initFixedState runs once with a current
 * context, setProjection takes the client and view sizes, and beginFrame runs before every game
 * step, clearing, resetting state, placing the camera and drawing the background.
 */
#include "render/frame.h"

#include "render/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace render {

bool initFixedState() {
    // No version string means no current context to draw with.
    if (glGetString(GL_VERSION) == nullptr) return false;

    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Replaced by additive blending at the start of every frame.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Only the face choice is set; culling itself stays off.
    glCullFace(GL_FRONT_AND_BACK);
    glDisable(GL_CULL_FACE);
    return true;
}

void setProjection(int width, int height, int viewWidth, int viewHeight) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect comes from the view size, so a 640 by 480 view gives 1.333 whatever the window's
    // current size.
    gluPerspective(
        45.0, static_cast<double>(static_cast<float>(viewWidth) / static_cast<float>(viewHeight)),
        static_cast<double>(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void startFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Relies on setProjection having left the model-view matrix current.
    glLoadIdentity();

    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);

    applyCamera();
}

void drawBackground() {
    glColor3f(0.0f, 0.0f, 0.3f);
    glBegin(GL_QUADS);
    // An 8 by 6 quad from (0, 0) to (8, -6) in world units.
    glVertex3f(0.0f, 0.0f, -0.5f);
    glVertex3f(8.0f, 0.0f, -0.5f);
    glVertex3f(8.0f, -6.0f, -0.5f);
    glVertex3f(0.0f, -6.0f, -0.5f);
    glEnd();
}

void beginFrame() {
    startFrame();
    drawBackground();
}

} // namespace render
