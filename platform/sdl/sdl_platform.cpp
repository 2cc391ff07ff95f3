// The platform layer over SDL2 (Linux): the window, its OpenGL context, the message queue with the
// frame timer, message boxes and the display-mode switch. It translates only; every rule lives in
// the shared shell.
#include "platform/platform.h"
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>

struct platform::WindowObject {
    SDL_Window* sdlWindow = nullptr;
    WindowProcedure procedure = nullptr;
    bool minimized = false;
};
struct platform::DeviceContextObject {
    WindowObject* window = nullptr;
    int pixelFormat = 0;
};
struct platform::RenderContextObject {
    SDL_GLContext context = nullptr;
};
struct platform::InstanceObject {};

namespace platform {
namespace {

InstanceObject programInstance;

// The one registered window class and the one window the program makes.
struct RegisteredClass {
    bool registered = false;
    std::string name;
    WindowProcedure procedure = nullptr;
};
RegisteredClass windowClass;
WindowObject gameWindow;
DeviceContextObject gameDeviceContext;
SDL_Window* lastCurrentWindow = nullptr;

// The full-screen mode found by changeDisplaySettings; the switch itself happens when the
// full-screen window is shown, since SDL switches modes per window.
bool fullscreenModeChosen = false;
SDL_DisplayMode fullscreenMode;

// Event types of our own: a timer tick, and the quit message.
Uint32 timerEventType = 0;
Uint32 quitEventType = 0;

// Timers are one-shot SDL timers; a tick carries the generation it was armed with so a tick that
// was already queued when its timer was killed or re-armed is dropped.
struct FrameTimerSlot {
    unsigned id = 0;
    SDL_TimerID sdlTimer = 0;
    Uint32 generation = 0;
    bool armed = false;
};
constexpr int MAX_TIMERS = 4;
FrameTimerSlot timers[MAX_TIMERS];
Uint32 nextGeneration = 1;

// A tick's timer identifier and generation travel in the callback's parameter itself.
void* packTick(unsigned id, Uint32 generation) {
    return reinterpret_cast<void*>((static_cast<std::uintptr_t>(id & 0xFFFFu) << 32) | generation);
}

Uint32 pushTimerTick(Uint32, void* parameter) {
    auto packed = reinterpret_cast<std::uintptr_t>(parameter);
    SDL_Event event;
    SDL_zero(event);
    event.type = timerEventType;
    event.user.code = static_cast<Sint32>(packed >> 32);
    event.user.data1 = reinterpret_cast<void*>(packed & 0xFFFFFFFFu);
    SDL_PushEvent(&event);
    return 0; // one-shot: the shell re-arms the timer on every tick
}

bool ensureEventTypes() {
    if (timerEventType != 0) return true;
    Uint32 first = SDL_RegisterEvents(2);
    if (first == static_cast<Uint32>(-1)) return false;
    timerEventType = first;
    quitEventType = first + 1;
    return true;
}

SDL_MessageBoxFlags boxFlags(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return static_cast<SDL_MessageBoxFlags>(0);
    case MessageIcon::Stop:
        return SDL_MESSAGEBOX_ERROR;
    case MessageIcon::Exclamation:
        return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::Question:
    case MessageIcon::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

bool translateEvent(const SDL_Event& event, Message& message) {
    message = Message{};
    message.window = &gameWindow;
    if (event.type == timerEventType) {
        auto generation = static_cast<Uint32>(reinterpret_cast<std::uintptr_t>(event.user.data1));
        for (FrameTimerSlot& slot : timers) {
            if (slot.armed && slot.id == static_cast<unsigned>(event.user.code) &&
                slot.generation == generation) {
                slot.armed = false;
                message.message = MSG_TIMER;
                message.wParam = slot.id;
                return true;
            }
        }
        return false;
    }
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        unsigned char key = virtualKeyFor(event.key.keysym);
        if (key == 0) return false;
        bool down = event.type == SDL_KEYDOWN;
        // Alt and F10, and every key pressed with Alt, are system keys.
        bool system = isSystemKey(event.key.keysym);
        message.message =
            system ? (down ? MSG_SYSKEYDOWN : MSG_SYSKEYUP) : (down ? MSG_KEYDOWN : MSG_KEYUP);
        message.wParam = key;
        message.lParam = event.key.repeat ? (1 | (1 << 30)) : 1;
        return true;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            message.message = MSG_SIZE;
            message.lParam = makeLParam(static_cast<unsigned>(event.window.data1),
                                        static_cast<unsigned>(event.window.data2));
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            gameWindow.minimized = true;
            message.message = MSG_ACTIVATE;
            message.wParam = makeWParam(0, 1);
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            gameWindow.minimized = false;
            message.message = MSG_ACTIVATE;
            message.wParam = makeWParam(1, 0);
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            message.message = MSG_ACTIVATE;
            message.wParam = makeWParam(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0,
                                        gameWindow.minimized ? 1 : 0);
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            message.message = MSG_CLOSE;
            return true;
        default:
            return false;
        }
    case SDL_QUIT:
        // The last window closing, or an interrupt signal: both ask the game to close.
        message.message = MSG_CLOSE;
        return true;
    default:
        return false;
    }
}

int setSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0 ? 1 : 0;
}

// Shows a message box and waits for its answer. While the game window exists the box is shown
// from a helper thread and this thread keeps handing the window its messages, as a desktop
// message box's own message loop does: frame ticks go on drawing behind the box. A quit asked
// for meanwhile is kept for the main loop.
int showModalBox(const SDL_MessageBoxData& data, int& pressed) {
    if (gameWindow.sdlWindow == nullptr || gameWindow.procedure == nullptr)
        return SDL_ShowMessageBox(&data, &pressed);
    std::atomic<bool> answered{false};
    int result = -1;
    std::thread box([&] {
        result = SDL_ShowMessageBox(&data, &pressed);
        answered.store(true);
    });
    bool quitAsked = false;
    SDL_Event quitEvent;
    while (!answered.load()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 20) == 0) continue;
        if (quitEventType != 0 && event.type == quitEventType) {
            quitAsked = true;
            quitEvent = event;
            continue;
        }
        Message message;
        if (translateEvent(event, message)) dispatchMessage(message);
    }
    box.join();
    if (quitAsked) SDL_PushEvent(&quitEvent);
    return result;
}

} // namespace

MessageAnswer messageBox(const char* text, const char* caption, MessageButtons buttons,
                         MessageIcon icon) {
    SDL_MessageBoxButtonData buttonData[2];
    int buttonCount;
    if (buttons == MessageButtons::YesNo) {
        buttonData[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"};
        buttonData[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"};
        buttonCount = 2;
    } else {
        buttonData[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                             SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                         1, "OK"};
        buttonCount = 1;
    }
    SDL_MessageBoxData data;
    SDL_zero(data);
    data.flags = boxFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.title = caption;
    data.message = text;
    data.numbuttons = buttonCount;
    data.buttons = buttonData;
    int pressed = -1;
    if (showModalBox(data, pressed) != 0) {
        // Without a display the user would learn nothing at all: say it on the terminal.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return MessageAnswer::Failed;
    }
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return pressed == 1 ? MessageAnswer::Yes : MessageAnswer::No;
}

InstanceHandle getModuleHandle() {
    return &programInstance;
}

bool registerClass(const WindowClass& newClass) {
    if (windowClass.registered || newClass.className == nullptr || newClass.procedure == nullptr)
        return false;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return false;
    if (!ensureEventTypes()) {
        SDL_Quit();
        return false;
    }
    // The screen saver stays off unless the game lets a screen-saver request through.
    SDL_DisableScreenSaver();
    windowClass.registered = true;
    windowClass.name = newClass.className;
    windowClass.procedure = newClass.procedure;
    return true;
}

bool unregisterClass(const char* className, InstanceHandle) {
    if (!windowClass.registered || className == nullptr || windowClass.name != className)
        return false;
    if (gameWindow.sdlWindow != nullptr) return false; // a window of the class still exists
    for (FrameTimerSlot& slot : timers) {
        if (slot.armed) SDL_RemoveTimer(slot.sdlTimer);
        slot = FrameTimerSlot{};
    }
    windowClass = RegisteredClass{};
    timerEventType = 0;
    quitEventType = 0;
    SDL_Quit();
    return true;
}

long changeDisplaySettings(const DisplayMode* mode, unsigned) {
    if (mode == nullptr) {
        fullscreenModeChosen = false;
        if (gameWindow.sdlWindow != nullptr &&
            (SDL_GetWindowFlags(gameWindow.sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0 &&
            SDL_SetWindowFullscreen(gameWindow.sdlWindow, 0) != 0)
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
    if (!windowClass.registered || className == nullptr || windowClass.name != className ||
        gameWindow.sdlWindow != nullptr)
        return nullptr;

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
    gameWindow = WindowObject{};
    gameWindow.sdlWindow = window;
    gameWindow.procedure = windowClass.procedure;
    gameWindow.procedure(&gameWindow, MSG_CREATE, 0, 0);
    return &gameWindow;
}

bool destroyWindow(WindowHandle window) {
    if (window != &gameWindow || gameWindow.sdlWindow == nullptr) return false;
    SDL_DestroyWindow(gameWindow.sdlWindow);
    if (lastCurrentWindow == gameWindow.sdlWindow) lastCurrentWindow = nullptr;
    gameWindow = WindowObject{};
    return true;
}

void showWindow(WindowHandle window) {
    if (window != nullptr && window->sdlWindow != nullptr) SDL_ShowWindow(window->sdlWindow);
}

void setForegroundWindow(WindowHandle window) {
    if (window != nullptr && window->sdlWindow != nullptr) SDL_RaiseWindow(window->sdlWindow);
}

void setFocus(WindowHandle window) {
    if (window != nullptr && window->sdlWindow != nullptr)
        SDL_SetWindowInputFocus(window->sdlWindow);
}

DeviceContext getDC(WindowHandle window) {
    if (window != &gameWindow || gameWindow.sdlWindow == nullptr) return nullptr;
    gameDeviceContext.window = &gameWindow;
    return &gameDeviceContext;
}

bool releaseDC(WindowHandle window, DeviceContext deviceContext) {
    if (deviceContext != &gameDeviceContext || deviceContext->window != window) return false;
    gameDeviceContext = DeviceContextObject{};
    return true;
}

int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor) {
    if (deviceContext == nullptr || deviceContext->window == nullptr) return 0;
    // The window offers one format: double-buffered RGBA, up to 32 colour bits, 16 depth bits.
    unsigned needed = PIXEL_FLAG_DRAW_TO_WINDOW | PIXEL_FLAG_SUPPORT_OPENGL;
    if ((descriptor.flags & needed) != needed || descriptor.pixelType != PIXEL_TYPE_RGBA ||
        descriptor.colorBits > 32 || descriptor.depthBits > 24 || descriptor.stencilBits != 0 ||
        descriptor.accumBits != 0 || descriptor.auxBuffers != 0)
        return 0;
    return 1;
}

bool setPixelFormat(DeviceContext deviceContext, int format, const PixelFormatDescriptor&) {
    // A window's pixel format can be set once.
    if (deviceContext == nullptr || format != 1 || deviceContext->pixelFormat != 0) return false;
    deviceContext->pixelFormat = format;
    return true;
}

RenderContext createContext(DeviceContext deviceContext) {
    if (deviceContext == nullptr || deviceContext->window == nullptr ||
        deviceContext->pixelFormat == 0)
        return nullptr;
    SDL_Window* window = deviceContext->window->sdlWindow;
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
    SDL_Window* window = deviceContext->window->sdlWindow;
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
    SDL_GL_SwapWindow(deviceContext->window->sdlWindow);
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

void setTimer(WindowHandle window, unsigned id, unsigned milliseconds) {
    if (window == nullptr || timerEventType == 0) return;
    killTimer(window, id);
    for (FrameTimerSlot& slot : timers) {
        if (slot.armed) continue;
        SDL_TimerID sdlTimer =
            SDL_AddTimer(milliseconds, pushTimerTick, packTick(id, nextGeneration));
        if (sdlTimer == 0) return;
        slot.id = id;
        slot.sdlTimer = sdlTimer;
        slot.generation = nextGeneration++;
        slot.armed = true;
        return;
    }
}

void killTimer(WindowHandle, unsigned id) {
    for (FrameTimerSlot& slot : timers) {
        if (slot.armed && slot.id == id) {
            // A tick already queued is dropped later by its generation.
            SDL_RemoveTimer(slot.sdlTimer);
            slot.armed = false;
        }
    }
}

void postQuitMessage(int exitCode) {
    if (quitEventType == 0) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = quitEventType;
    event.user.code = exitCode;
    SDL_PushEvent(&event);
}

bool getMessage(Message& message) {
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            // The queue is gone: nothing more can arrive, so end the loop.
            message = Message{};
            return false;
        }
        if (quitEventType != 0 && event.type == quitEventType) {
            message = Message{};
            message.wParam = static_cast<WParam>(event.user.code);
            return false;
        }
        if (translateEvent(event, message)) return true;
    }
}

void translateMessage(const Message&) {}

LResult dispatchMessage(const Message& message) {
    if (message.window == nullptr || message.window->procedure == nullptr) return 0;
    return message.window->procedure(message.window, message.message, message.wParam,
                                     message.lParam);
}

LResult defWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam) {
    if (message == MSG_SYSCOMMAND) {
        if (wParam == SYSCOMMAND_SCREENSAVE || wParam == SYSCOMMAND_MONITORPOWER)
            SDL_EnableScreenSaver();
        else if (wParam == SYSCOMMAND_CLOSE && window != nullptr && window->procedure != nullptr)
            return window->procedure(window, MSG_CLOSE, 0, 0);
        return 0;
    }
    // Alt+F4 asks to close the window, as the desktop's default handling does.
    if (message == MSG_SYSKEYDOWN && wParam == 0x73 && window != nullptr &&
        window->procedure != nullptr)
        return window->procedure(window, MSG_SYSCOMMAND, SYSCOMMAND_CLOSE, 0);
    return 0;
}

void raiseProcessPriority() {
    // Best effort: an unprivileged user may not raise it, and the game runs on regardless.
    if (setpriority(PRIO_PROCESS, 0, -10) != 0) (void)0;
}

} // namespace platform
