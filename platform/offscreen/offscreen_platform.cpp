// The platform layer without a display: the "window" is an EGL pbuffer of the window's client
// size on Mesa's surfaceless platform, so the real shell and drawing code run unchanged in tools
// and tests. There is no message queue; a caller draws frames itself with renderFrame.
#include "platform/one_window.h"
#include "platform/platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>

struct platform::RenderContextObject {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace platform {
namespace {

// The window and its device context keep the rules of the windows the other backends make, so
// a shell that works here works there.
OneWindow offscreenWindow;
RenderContextObject offscreenContext;
bool contextExists = false;

} // namespace

// Boxes are only said on stderr.
void serveAsMessageBoxIfAsked(int, char**) {}

MessageAnswer messageBox(const char* text, const char* caption, MessageButtons, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return MessageAnswer::Failed;
}

bool registerClass(const WindowClass& windowClass) {
    if (!classMayBeRegistered(offscreenWindow, windowClass)) return false;
    recordClass(offscreenWindow, windowClass);
    return true;
}

bool unregisterClass(const char* name, InstanceHandle) {
    return forgetClass(offscreenWindow, name);
}

long changeDisplaySettings(const DisplayMode* mode, unsigned) {
    // There is no display whose mode could change.
    return mode == nullptr ? DISPLAY_CHANGE_SUCCESSFUL : DISPLAY_CHANGE_BADMODE;
}

void showCursor(bool) {}

bool adjustWindowRectEx(Rect&, unsigned, bool, unsigned) {
    return true;
}

WindowHandle createWindowEx(unsigned, const char* name, const char*, unsigned, int, int, int width,
                            int height, InstanceHandle) {
    // The pbuffer is made at the window's size, which must be one.
    if (!windowMayBeCreated(offscreenWindow, name) || width <= 0 || height <= 0) return nullptr;
    WindowHandle window = recordWindow(offscreenWindow, width, height);
    sendToWindow(window, MSG_CREATE, 0, 0);
    return window;
}

bool destroyWindow(WindowHandle window) {
    if (!isTheWindow(offscreenWindow, window)) return false;
    forgetWindow(offscreenWindow);
    return true;
}

// A pbuffer has no frame and no place on a screen.
bool setWindowStyles(WindowHandle window, unsigned, unsigned) {
    return isTheWindow(offscreenWindow, window);
}
bool setWindowPos(WindowHandle window, int, int, int, int) {
    return isTheWindow(offscreenWindow, window);
}
bool getWindowRect(WindowHandle window, Rect& rect) {
    if (!isTheWindow(offscreenWindow, window)) return false;
    rect = Rect{0, 0, window->width, window->height};
    return true;
}

void showWindow(WindowHandle) {}
void setForegroundWindow(WindowHandle) {}
void setFocus(WindowHandle) {}

DeviceContext getDC(WindowHandle window) {
    return windowDeviceContext(offscreenWindow, window);
}

bool releaseDC(WindowHandle window, DeviceContext deviceContext) {
    return releaseWindowDeviceContext(offscreenWindow, window, deviceContext);
}

int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor) {
    return chooseWindowPixelFormat(deviceContext, descriptor);
}

bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor&) {
    return setWindowPixelFormat(deviceContext, format);
}

RenderContext createContext(DeviceContext deviceContext) {
    // One context at a time: there is one window to draw into.
    if (!readyForRenderContext(deviceContext) || contextExists) return nullptr;
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return nullptr;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       16,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0 ||
        !eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return nullptr;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, deviceContext->window->width, EGL_HEIGHT,
                                        deviceContext->window->height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT) {
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglTerminate(display);
        return nullptr;
    }
    offscreenContext = RenderContextObject{display, surface, context};
    contextExists = true;
    return &offscreenContext;
}

bool makeCurrent(DeviceContext deviceContext, RenderContext renderContext) {
    if (deviceContext == nullptr && renderContext == nullptr) {
        if (!contextExists) return true;
        return eglMakeCurrent(offscreenContext.display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                              EGL_NO_CONTEXT) == EGL_TRUE;
    }
    if (deviceContext == nullptr || renderContext != &offscreenContext || !contextExists)
        return false;
    return eglMakeCurrent(renderContext->display, renderContext->surface, renderContext->surface,
                          renderContext->context) == EGL_TRUE;
}

bool deleteContext(RenderContext renderContext) {
    if (renderContext != &offscreenContext || !contextExists) return false;
    bool deleted = eglDestroyContext(renderContext->display, renderContext->context) == EGL_TRUE;
    eglDestroySurface(renderContext->display, renderContext->surface);
    // The display stays initialised: it is shared by the whole process, and ending it would
    // unload the driver while the sanitizer still wants to name the driver's own allocations.
    offscreenContext = RenderContextObject{};
    contextExists = false;
    return deleted;
}

bool swapBuffers(DeviceContext deviceContext) {
    // A pbuffer has no front buffer to show: finishing the frame is all a swap means here.
    if (deviceContext == nullptr) return false;
    glFinish();
    return true;
}

const char* extensionString() {
    return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

SwapIntervalProc getSwapIntervalProc(const char*) {
    return nullptr;
}

void setTimer(WindowHandle, unsigned, unsigned) {}
void killTimer(WindowHandle, unsigned) {}
void postQuitMessage(int) {}

bool getMessage(Message& message) {
    message = Message{};
    return false;
}

LResult defWindowProc(WindowHandle, unsigned, WParam, LParam) {
    return 0;
}

void raiseProcessPriority() {}

} // namespace platform
