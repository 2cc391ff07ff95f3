// The view over the window's client area and the set-up once the OpenGL context is current, in
// the shell's order.
#include "app/shell.h"
#include "app/window.h"
#include "render/font_texture.h"
#include "render/frame.h"

#include <cstring>

namespace app {

void resizeView(int width, int height) {
    if (height == 0) height = 1;
    render::setProjection(width, height, windowContext.viewWidth, windowContext.viewHeight);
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
    if (!render::initFixedState()) return false;
    loadSwapControl();
    setVSync(1);
    // Without its bitmap the font draws as solid squares; the program runs on.
    render::loadFontTexture();
    startFirstGame(programRun);
    return true;
}

} // namespace app
