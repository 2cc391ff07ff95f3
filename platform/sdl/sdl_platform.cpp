// The platform layer over SDL2 (Linux): the window class, the window, its OpenGL context and the
// display-mode switch. The message queue and its timers, the message boxes and the quit signals
// have files of their own. It translates only; every rule lives in the shared shell.
#include "platform/one_window.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

struct platform::RenderContextObject {
    SDL_GLContext context = nullptr;
};

namespace platform {
namespace {

// The one registered window class, the one window the program makes and SDL's side of it.
OneWindow oneWindow;
sdl::GameWindow sdlGameWindow;
SDL_Window* lastCurrentWindow = nullptr;

// The full-screen mode found by changeDisplaySettings; the switch itself happens when the
// full-screen window is shown, since SDL switches modes per window.
bool fullscreenModeChosen = false;
SDL_DisplayMode fullscreenMode;

} // namespace

WindowObject& sdl::gameWindowObject() {
    return oneWindow.window;
}

sdl::GameWindow& sdl::gameWindow() {
    return sdlGameWindow;
}

bool sdl::gameWindowReceivesMessages() {
    return oneWindow.window.exists && oneWindow.window.procedure != nullptr;
}

namespace {

// SDL wakes a thread waiting for events by sending an event to a window over a connection of its
// own; one sent just before the window is destroyed can reach the X server just after, which Xlib
// would report as a fatal error while the program shuts down. Such an error is harmless: every
// other error goes on to the handler that was there before (SDL's, which restores the display).
XErrorHandler previousXErrorHandler = nullptr;
int ignoreLateWakeUps(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previousXErrorHandler != nullptr ? previousXErrorHandler(display, error) : 0;
}

// SDL asks the window manager to make a shown window full screen; a display without one leaves
// the window where it stood. SDL places a window made full screen over the display itself, and
// so does this for one that goes full screen later (with a window manager, the place it gives
// such a window already).
void coverDisplay(SDL_Window* window) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) != SDL_TRUE || system.subsystem != SDL_SYSWM_X11)
        return;
    XMoveResizeWindow(system.info.x11.display, system.info.x11.window, bounds.x, bounds.y,
                      static_cast<unsigned>(bounds.w), static_cast<unsigned>(bounds.h));
    XRaiseWindow(system.info.x11.display, system.info.x11.window);
    XFlush(system.info.x11.display);
}

int setSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0 ? 1 : 0;
}

} // namespace

bool registerClass(const WindowClass& newClass) {
    if (!classMayBeRegistered(oneWindow, newClass)) return false;
    sdl::catchQuitSignals();
    // A full-screen window that merely loses the focus keeps drawing and playing; only a real
    // minimise stops the frames. SDL would minimise it as soon as another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (previousXErrorHandler == nullptr)
        previousXErrorHandler = XSetErrorHandler(ignoreLateWakeUps);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        sdl::reportReason(sdl::describeVideoFailure());
        return false;
    }
    if (!sdl::openEventQueue()) {
        SDL_Quit();
        return false;
    }
    sdl::openPads();
    // The screen saver stays off unless the game lets a screen-saver request through.
    SDL_DisableScreenSaver();
    recordClass(oneWindow, newClass);
    return true;
}

bool unregisterClass(const char* className, InstanceHandle) {
    if (!forgetClass(oneWindow, className)) return false;
    sdl::closePads();
    sdl::closeEventQueue();
    SDL_Quit();
    return true;
}

long changeDisplaySettings(const DisplayMode* mode, unsigned) {
    if (mode == nullptr) {
        fullscreenModeChosen = false;
        if (sdlGameWindow.sdlWindow != nullptr &&
            (SDL_GetWindowFlags(sdlGameWindow.sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0 &&
            SDL_SetWindowFullscreen(sdlGameWindow.sdlWindow, 0) != 0)
            return DISPLAY_CHANGE_FAILED;
        return DISPLAY_CHANGE_SUCCESSFUL;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return DISPLAY_CHANGE_FAILED;
    // Only an exact mode will do: the game is drawn for this size and depth.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode candidate;
        if (SDL_GetDisplayMode(0, i, &candidate) != 0) continue;
        bool depthMatches = (mode->fields & DISPLAY_FIELD_BITSPERPEL) == 0 ||
                            (mode->bitsPerPel == 32 && SDL_BYTESPERPIXEL(candidate.format) == 4) ||
                            SDL_BITSPERPIXEL(candidate.format) == mode->bitsPerPel;
        if (candidate.w == static_cast<int>(mode->pelsWidth) &&
            candidate.h == static_cast<int>(mode->pelsHeight) && depthMatches) {
            fullscreenMode = candidate;
            fullscreenModeChosen = true;
            return DISPLAY_CHANGE_SUCCESSFUL;
        }
    }
    return DISPLAY_CHANGE_BADMODE;
}

void showCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool adjustWindowRectEx(Rect&, unsigned, bool, unsigned) {
    // SDL sizes windows by their client area; the window manager adds the frame.
    return true;
}

WindowHandle createWindowEx(unsigned, const char* className, const char* title, unsigned style,
                            int x, int y, int width, int height, InstanceHandle) {
    if (!windowMayBeCreated(oneWindow, className)) return nullptr;

    // The window is created for the one pixel format the game asks for: double-buffered RGBA
    // with a 16-bit depth buffer, in a profile that still has the fixed-function pipeline.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    bool popup = (style & WINDOW_STYLE_POPUP) != 0;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (popup && fullscreenModeChosen)
        flags |= SDL_WINDOW_FULLSCREEN;
    else if (popup)
        flags |= SDL_WINDOW_BORDERLESS;
    else
        flags |= SDL_WINDOW_RESIZABLE;

    SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (window == nullptr) return nullptr;
    if ((flags & SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowDisplayMode(window, &fullscreenMode) != 0) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    WindowHandle handle = recordWindow(oneWindow, width, height);
    sdlGameWindow = sdl::GameWindow{window};
    sendToWindow(handle, MSG_CREATE, 0, 0);
    return handle;
}

bool destroyWindow(WindowHandle window) {
    if (!isTheWindow(oneWindow, window)) return false;
    sdl::killAllTimers();
    SDL_DestroyWindow(sdlGameWindow.sdlWindow);
    if (lastCurrentWindow == sdlGameWindow.sdlWindow) lastCurrentWindow = nullptr;
    sdlGameWindow = sdl::GameWindow{};
    forgetWindow(oneWindow);
    return true;
}

bool setWindowStyles(WindowHandle window, unsigned style, unsigned) {
    if (!isTheWindow(oneWindow, window)) return false;
    SDL_Window* sdlWindow = sdlGameWindow.sdlWindow;
    const bool popup = (style & WINDOW_STYLE_POPUP) != 0;
    if (popup && fullscreenModeChosen) {
        // The mode chosen by changeDisplaySettings, switched to as the window goes full screen.
        if (SDL_SetWindowDisplayMode(sdlWindow, &fullscreenMode) != 0 ||
            SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0)
            return false;
        coverDisplay(sdlWindow);
        return true;
    }
    if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowFullscreen(sdlWindow, 0) != 0)
        return false;
    SDL_SetWindowBordered(sdlWindow, popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(sdlWindow, popup ? SDL_FALSE : SDL_TRUE);
    return true;
}

bool getWindowRect(WindowHandle window, Rect& rect) {
    if (!isTheWindow(oneWindow, window)) return false;
    // By its client area, as SDL places and sizes it (adjustWindowRectEx adds no frame).
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(sdlGameWindow.sdlWindow, &x, &y);
    SDL_GetWindowSize(sdlGameWindow.sdlWindow, &width, &height);
    rect = Rect{x, y, x + width, y + height};
    return true;
}

bool setWindowPos(WindowHandle window, int x, int y, int width, int height) {
    if (!isTheWindow(oneWindow, window)) return false;
    SDL_Window* sdlWindow = sdlGameWindow.sdlWindow;
    // A full-screen window covers the display wherever it is asked to be.
    if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0) return true;
    // SDL sizes a window by its client area, which is the whole window here (adjustWindowRectEx).
    SDL_SetWindowSize(sdlWindow, width, height);
    SDL_SetWindowPosition(sdlWindow, x, y);
    SDL_ShowWindow(sdlWindow);
    return true;
}

void showWindow(WindowHandle window) {
    if (isTheWindow(oneWindow, window)) SDL_ShowWindow(sdlGameWindow.sdlWindow);
}

void setForegroundWindow(WindowHandle window) {
    if (isTheWindow(oneWindow, window)) SDL_RaiseWindow(sdlGameWindow.sdlWindow);
}

void setFocus(WindowHandle window) {
    if (isTheWindow(oneWindow, window)) SDL_SetWindowInputFocus(sdlGameWindow.sdlWindow);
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
    SDL_Window* window = sdlGameWindow.sdlWindow;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return nullptr;
    // SDL makes the new context current; the shell makes it current itself, as on other systems.
    int doubleBuffered = 0;
    int depthBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffered);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    SDL_GL_MakeCurrent(window, nullptr);
    if (doubleBuffered == 0 || depthBits < 16) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    auto* renderContext = new (std::nothrow) RenderContextObject;
    if (renderContext == nullptr) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    renderContext->context = context;
    return renderContext;
}

bool makeCurrent(DeviceContext deviceContext, RenderContext renderContext) {
    if (deviceContext == nullptr && renderContext == nullptr) {
        if (lastCurrentWindow == nullptr) return true;
        bool released = SDL_GL_MakeCurrent(lastCurrentWindow, nullptr) == 0;
        lastCurrentWindow = nullptr;
        return released;
    }
    if (deviceContext == nullptr || renderContext == nullptr || deviceContext->window == nullptr)
        return false;
    SDL_Window* window = sdlGameWindow.sdlWindow;
    if (SDL_GL_MakeCurrent(window, renderContext->context) != 0) return false;
    lastCurrentWindow = window;
    return true;
}

bool deleteContext(RenderContext renderContext) {
    if (renderContext == nullptr || renderContext->context == nullptr) return false;
    SDL_GL_DeleteContext(renderContext->context);
    delete renderContext;
    return true;
}

bool swapBuffers(DeviceContext deviceContext) {
    if (deviceContext == nullptr || deviceContext->window == nullptr) return false;
    SDL_GL_SwapWindow(sdlGameWindow.sdlWindow);
    return true;
}

const char* extensionString() {
    // SDL offers a swap interval on every video driver, so its extension joins the context's
    // own; SDL refusing the interval later is the same as the driver not offering it.
    static std::string extensions;
    const auto* glExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (glExtensions == nullptr) return nullptr;
    extensions = glExtensions;
    extensions += " WGL_EXT_swap_control";
    return extensions.c_str();
}

SwapIntervalProc getSwapIntervalProc(const char* name) {
    if (name != nullptr && std::strcmp(name, "wglSwapIntervalEXT") == 0) return setSwapInterval;
    return nullptr;
}

void raiseProcessPriority() {
    // Best effort: an unprivileged user may not raise it, and the game runs on regardless.
    setpriority(PRIO_PROCESS, 0, -10);
}

} // namespace platform
