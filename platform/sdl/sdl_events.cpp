// The message queue over SDL's events: SDL events become window messages for the game window,
// the frame timers are one-shot SDL timers whose ticks arrive through the queue, and the quit
// message is an event of our own.
#include "platform/keys.h"
#include "platform/one_window.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <cstdint>

namespace platform {
namespace {

// Event types of our own: a timer tick, the quit message, and a message box's answer.
Uint32 timerEventType = 0;
Uint32 quitEventType = 0;
Uint32 boxAnsweredEventType = 0;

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

bool registerEventTypes() {
    if (timerEventType != 0) return true;
    Uint32 first = SDL_RegisterEvents(3);
    if (first == static_cast<Uint32>(-1)) return false;
    timerEventType = first;
    quitEventType = first + 1;
    boxAnsweredEventType = first + 2;
    return true;
}

} // namespace

bool sdl::openEventQueue() {
    if (!registerEventTypes()) return false;
    setQuitEventTypeForSignals(quitEventType);
    return true;
}

void sdl::closeEventQueue() {
    killAllTimers();
    setQuitEventTypeForSignals(0);
    timerEventType = 0;
    quitEventType = 0;
    boxAnsweredEventType = 0;
}

void sdl::killAllTimers() {
    // A tick pushed after its window is gone would send SDL's wake-up to a window that no longer
    // exists.
    for (FrameTimerSlot& slot : timers) {
        if (slot.armed) SDL_RemoveTimer(slot.sdlTimer);
        slot = FrameTimerSlot{};
    }
}

bool sdl::isQuitEvent(const SDL_Event& event) {
    return quitEventType != 0 && event.type == quitEventType;
}

void sdl::pushBoxAnswered(int box) {
    if (boxAnsweredEventType == 0) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = boxAnsweredEventType;
    event.user.code = box;
    SDL_PushEvent(&event);
}

bool sdl::isBoxAnsweredEvent(const SDL_Event& event, int box) {
    return boxAnsweredEventType != 0 && event.type == boxAnsweredEventType &&
           event.user.code == box;
}

bool sdl::translateEvent(const SDL_Event& event, Message& message) {
    message = Message{};
    message.window = &sdl::gameWindowObject();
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
        message.message = keyMessage(down, system);
        message.wParam = key;
        message.lParam = keyMessageLParam(event.key.repeat != 0);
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
            sdl::gameWindow().minimized = true;
            message.message = MSG_ACTIVATE;
            message.wParam = makeWParam(0, 1);
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            sdl::gameWindow().minimized = false;
            message.message = MSG_ACTIVATE;
            message.wParam = makeWParam(1, 0);
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            message.message = MSG_ACTIVATE;
            message.wParam = makeWParam(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0,
                                        sdl::gameWindow().minimized ? 1 : 0);
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            message.message = MSG_CLOSE;
            return true;
        default:
            return false;
        }
    case SDL_QUIT:
        // The last window closing asks the game to close.
        message.message = MSG_CLOSE;
        return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return sdl::translatePadEvent(event, message);
    case SDL_AUDIODEVICEREMOVED:
        if (event.adevice.iscapture == 0)
            sdl::reportReason("the sound device went away; the game plays on without music");
        return false;
    default:
        return false;
    }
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
        // A termination signal that came while the queue did not exist yet (or while a message
        // box was up) ends the loop as the quit message does.
        if (sdl::takeQuitSignal()) {
            message = Message{};
            return false;
        }
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            // The queue is gone: nothing more can arrive, so end the loop.
            message = Message{};
            return false;
        }
        if (sdl::isQuitEvent(event)) {
            sdl::takeQuitSignal(); // a signal's quit is this one
            message = Message{};
            message.wParam = static_cast<WParam>(event.user.code);
            return false;
        }
        if (sdl::translateEvent(event, message)) return true;
    }
}

LResult defWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam) {
    if (message == MSG_SYSCOMMAND) {
        if (wParam == SYSCOMMAND_SCREENSAVE || wParam == SYSCOMMAND_MONITORPOWER)
            SDL_EnableScreenSaver();
        else if (wParam == SYSCOMMAND_CLOSE)
            return sendToWindow(window, MSG_CLOSE, 0, 0);
        return 0;
    }
    // Alt+F4 asks to close the window, as the desktop's default handling does.
    if (message == MSG_SYSKEYDOWN && wParam == VKEY_F4)
        return sendToWindow(window, MSG_SYSCOMMAND, SYSCOMMAND_CLOSE, 0);
    return 0;
}

} // namespace platform
