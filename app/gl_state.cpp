// The projection, the fixed OpenGL state and the swap interval.
#include "app/window.h"
#include "render/camera.h"
#include "render/font_layout.h"
#include "render/font_texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

void resizeView(int width, int height) {
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect ratio stays that of the creation size: a reshaped window stretches the view.
    gluPerspective(45.0,
                   static_cast<double>(static_cast<float>(windowContext.viewWidth) /
                                       static_cast<float>(windowContext.viewHeight)),
                   static_cast<double>(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void loadSwapControl() {
    // A context that answers with no extension string simply gets no swap interval.
    const char* extensions = platform::extensionString();
    if (extensions != nullptr && std::strstr(extensions, "WGL_EXT_swap_control") != nullptr)
        windowContext.swapIntervalProc = platform::getSwapIntervalProc("wglSwapIntervalEXT");
}

void setVSync(unsigned char on) {
    if (windowContext.swapIntervalProc != nullptr) windowContext.swapIntervalProc(on ? 1 : 0);
}

bool initGLState() {
    // A context that cannot name its version is not usable for drawing.
    if (glGetString(GL_VERSION) == nullptr) return false;

    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_FRONT_AND_BACK);
    glDisable(GL_CULL_FACE);
    loadSwapControl();
    setVSync(1);

    glGenTextures(1, &textureNames[FONT_TEXTURE_SLOT]);
    // Without its bitmap the font draws as solid squares; the program runs on.
    loadBitmapTexture(FONT_BITMAP_RESOURCE, FONT_TEXTURE_SLOT);

    initScene();
    return true;
}
