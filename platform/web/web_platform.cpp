// The platform layer in a web browser: the window is the page's canvas, the OpenGL context a
// WebGL 1 context driven through Emscripten's fixed-function emulation, full screen the browser's
// full screen. The message queue with its timers, and the message boxes, have files of their own.
// It translates only; every rule lives in the shared shell.
#include "platform/one_window.h"
#include "platform/platform.h"
#include "platform/web/web_shared.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <GL/gl.h>

#include <cstring>
#include <new>

struct platform::RenderContextObject {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
};

namespace platform {

namespace {

constexpr const char* CANVAS = "#canvas";

OneWindow oneWindow;
RenderContext currentContext = nullptr;

// The canvas on the page, shown while the window exists; its title becomes the page's.
EM_JS(void, showCanvas, (const char* title), { Module.zq.showCanvas(UTF8ToString(title)); });
EM_JS(void, hideCanvas, (), { Module.zq.hideCanvas(); });

// Whether the browser granted the full screen asked for when the question was answered; waits
// for its answer, which comes after the key press that asked.
EM_ASYNC_JS(int, fullscreenGranted, (), { return (await Module.zq.fullscreenGranted()) ? 1 : 0; });
EM_JS(void, leaveFullscreen, (), { Module.zq.leaveFullscreen(); });

// The fixed-function emulation readies itself through a hook that runs only for contexts made
// by Emscripten's own canvas helper; a context made through html5.h has to run it here.
EM_JS(void, readyEmulationForCurrentContext, (), {
    if (GLImmediate.initted) return;
    Module.useWebGL = true;
    GLImmediate.init();
});

EM_JS(void, noteFrameShown, (), { Module.zq.frameShown(); });
EM_JS(void, showCursorOnCanvas, (int show), { Module.zq.showCursor(show); });
EM_JS(void, focusCanvas, (), { Module.zq.focusCanvas(); });

} // namespace

WindowObject& web::gameWindowObject() {
    return oneWindow.window;
}

bool registerClass(const WindowClass& newClass) {
    if (!classMayBeRegistered(oneWindow, newClass)) return false;
    recordClass(oneWindow, newClass);
    web::listenForInput();
    return true;
}

bool unregisterClass(const char* className, InstanceHandle) {
    if (!forgetClass(oneWindow, className)) return false;
    web::stopListeningForInput();
    return true;
}

long changeDisplaySettings(const DisplayMode* mode, unsigned) {
    if (mode == nullptr) {
        leaveFullscreen();
        return DISPLAY_CHANGE_SUCCESSFUL;
    }
    // The page scales the canvas to the screen, so any size and depth will do, as long as the
    // browser agreed to full screen.
    return fullscreenGranted() != 0 ? DISPLAY_CHANGE_SUCCESSFUL : DISPLAY_CHANGE_FAILED;
}

void showCursor(bool show) {
    showCursorOnCanvas(show ? 1 : 0);
}

bool adjustWindowRectEx(Rect&, unsigned, bool, unsigned) {
    // The canvas is the client area; the page around it is no frame.
    return true;
}

WindowHandle createWindowEx(unsigned, const char* className, const char* title, unsigned, int, int,
                            int width, int height, InstanceHandle) {
    if (!windowMayBeCreated(oneWindow, className)) return nullptr;
    if (emscripten_set_canvas_element_size(CANVAS, width, height) != EMSCRIPTEN_RESULT_SUCCESS)
        return nullptr;
    WindowHandle window = recordWindow(oneWindow, width, height);
    showCanvas(title != nullptr ? title : "");
    sendToWindow(window, MSG_CREATE, 0, 0);
    return window;
}

bool destroyWindow(WindowHandle window) {
    if (!isTheWindow(oneWindow, window)) return false;
    web::killAllTimers();
    hideCanvas();
    forgetWindow(oneWindow);
    return true;
}

bool setWindowStyles(WindowHandle window, unsigned, unsigned) {
    // Full screen is the browser's (changeDisplaySettings); the canvas itself has no frame.
    return isTheWindow(oneWindow, window);
}

bool getWindowRect(WindowHandle window, Rect& rect) {
    if (!isTheWindow(oneWindow, window)) return false;
    rect = Rect{0, 0, window->width, window->height};
    return true;
}

bool setWindowPos(WindowHandle window, int, int, int, int) {
    // The page places the canvas, and scales it on a full screen.
    return isTheWindow(oneWindow, window);
}

void showWindow(WindowHandle window) {
    if (isTheWindow(oneWindow, window)) web::postToGameWindow(MSG_ACTIVATE, makeWParam(1, 0), 0);
}

void setForegroundWindow(WindowHandle) {}

void setFocus(WindowHandle window) {
    if (isTheWindow(oneWindow, window)) focusCanvas();
}

DeviceContext getDC(WindowHandle window) {
    return windowDeviceContext(oneWindow, window);
}

bool releaseDC(WindowHandle window, DeviceContext deviceContext) {
    return releaseWindowDeviceContext(oneWindow, window, deviceContext);
}

int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor) {
    return chooseWindowPixelFormat(deviceContext, descriptor);
}

bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor&) {
    return setWindowPixelFormat(deviceContext, format);
}

RenderContext createContext(DeviceContext deviceContext) {
    if (!readyForRenderContext(deviceContext)) return nullptr;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE; // the desktop picture has hard edges
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(CANVAS, &attributes);
    if (context <= 0) {
        web::sayOnPage("This browser offers no WebGL, which the game draws with.");
        return nullptr;
    }
    auto* renderContext = new (std::nothrow) RenderContextObject;
    if (renderContext == nullptr) {
        emscripten_webgl_destroy_context(context);
        return nullptr;
    }
    renderContext->context = context;
    return renderContext;
}

bool makeCurrent(DeviceContext deviceContext, RenderContext renderContext) {
    if (deviceContext == nullptr && renderContext == nullptr) {
        if (currentContext == nullptr) return true;
        currentContext = nullptr;
        return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    if (deviceContext == nullptr || renderContext == nullptr || deviceContext->window == nullptr)
        return false;
    if (emscripten_webgl_make_context_current(renderContext->context) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    readyEmulationForCurrentContext();
    currentContext = renderContext;
    return true;
}

bool deleteContext(RenderContext renderContext) {
    if (renderContext == nullptr) return false;
    if (currentContext == renderContext) currentContext = nullptr;
    bool destroyed =
        emscripten_webgl_destroy_context(renderContext->context) == EMSCRIPTEN_RESULT_SUCCESS;
    delete renderContext;
    return destroyed;
}

bool swapBuffers(DeviceContext deviceContext) {
    // The browser shows the canvas once the page's script yields, which the message loop does
    // between frames.
    if (deviceContext == nullptr || currentContext == nullptr) return false;
    noteFrameShown();
    return true;
}

const char* extensionString() {
    // The browser paces the canvas itself; there is no swap interval to set.
    return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

SwapIntervalProc getSwapIntervalProc(const char*) {
    return nullptr;
}

void raiseProcessPriority() {}

} // namespace platform
