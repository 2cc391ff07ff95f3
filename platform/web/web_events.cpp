// The message queue in a web browser. The page's script gets its key events only while the
// program yields to the browser, so the message loop's wait is a yield (Emscripten's Asyncify
// unwinds the program's stack and rewinds it when the wait ends): it ends at the next frame
// timer's tick, or at once when an event is queued. Every handler runs on the page's thread.
#include "platform/keys.h"
#include "platform/one_window.h"
#include "platform/platform.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_pads.h"
#include "platform/web/web_shared.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <deque>

namespace platform {

namespace {

struct FrameTimer {
    bool armed = false;
    unsigned id = 0;
    unsigned period = 0;
    double due = 0.0; // in the page's milliseconds
};

constexpr int MAX_TIMERS = 4;
FrameTimer timers[MAX_TIMERS];

std::deque<Message> queue;
// The keys held down, so a page that loses the focus can let go of them: their key-ups go to
// whatever has the focus then.
bool held[256];
bool quitPosted = false;
int quitCode = 0;

// Yields to the browser for at most the time, or until wakeMessageLoop.
EM_ASYNC_JS(void, yieldToBrowser, (double milliseconds),
            { await Module.zq.waitForEvent(milliseconds); });
EM_JS(void, wakeMessageLoop, (), { Module.zq.wake(); });

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    unsigned char key = web::virtualKeyFor(event->code, event->key);
    if (key == 0) return EM_FALSE; // not the game's: the browser does what it does with it
    bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    bool system = web::isSystemKey(event->code, event->altKey != 0);
    held[key] = down;
    web::postToGameWindow(keyMessage(down, system), key, keyMessageLParam(event->repeat != 0));
    return EM_TRUE; // the game's key: no scrolling, no help page, no developer tools
}

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    // A hidden page is a minimised window: no frames until it shows again.
    bool hidden = event->hidden != 0;
    web::postToGameWindow(MSG_ACTIVATE, makeWParam(hidden ? 0 : 1, hidden ? 1 : 0), 0);
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    // As on Linux: a key held while the player switches away is released.
    for (int key = 0; key < 256; ++key) {
        if (!held[key]) continue;
        held[key] = false;
        web::postToGameWindow(MSG_KEYUP, static_cast<WParam>(key), keyMessageLParam(true));
    }
    return EM_FALSE;
}

// The first two pads the browser lists are pads 0 and 1, read on every frame tick (a browser
// tells no pad's changes as events) and told to the window when they change; a pad that goes
// away is told as one that holds nothing.
constexpr int PADS = 2;
LParam lastPadSent[PADS] = {};

void pollPads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    for (int pad = 0; pad < PADS; ++pad) {
        PadState state;
        EmscriptenGamepadEvent reading;
        if (emscripten_get_gamepad_status(pad, &reading) == EMSCRIPTEN_RESULT_SUCCESS &&
            reading.connected) {
            int buttons = reading.numButtons < 64 ? reading.numButtons : 64;
            int axes = reading.numAxes < 64 ? reading.numAxes : 64;
            state =
                web::padStateFromStandardLayout(reading.digitalButton, buttons, reading.axis, axes);
        }
        LParam packed = packPadState(state);
        if (packed == lastPadSent[pad]) continue;
        lastPadSent[pad] = packed;
        web::postToGameWindow(MSG_PAD_STATE, static_cast<WParam>(pad), packed);
    }
}

FrameTimer* firstDueTimer(double& due) {
    FrameTimer* first = nullptr;
    for (FrameTimer& timer : timers)
        if (timer.armed && (first == nullptr || timer.due < first->due)) first = &timer;
    if (first != nullptr) due = first->due;
    return first;
}

} // namespace

void web::listenForInput() {
    const char* target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(target, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(target, nullptr, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
    emscripten_set_blur_callback(target, nullptr, EM_FALSE, onBlur);
}

void web::stopListeningForInput() {
    const char* target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(target, nullptr, EM_FALSE, nullptr);
    for (bool& key : held) key = false;
    for (LParam& pad : lastPadSent) pad = 0;
}

void web::postToGameWindow(unsigned message, WParam wParam, LParam lParam) {
    WindowObject& window = gameWindowObject();
    if (!window.exists) return;
    queue.push_back(Message{&window, message, wParam, lParam});
    wakeMessageLoop();
}

void web::killAllTimers() {
    for (FrameTimer& timer : timers) timer = FrameTimer{};
    queue.clear();
}

void setTimer(WindowHandle window, unsigned id, unsigned milliseconds) {
    if (window == nullptr || !window->exists) return;
    killTimer(window, id);
    for (FrameTimer& timer : timers) {
        if (timer.armed) continue;
        timer.armed = true;
        timer.id = id;
        timer.period = milliseconds;
        timer.due = emscripten_get_now() + milliseconds;
        return;
    }
}

void killTimer(WindowHandle, unsigned id) {
    for (FrameTimer& timer : timers)
        if (timer.armed && timer.id == id) timer = FrameTimer{};
}

void postQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
    wakeMessageLoop();
}

bool getMessage(Message& message) {
    for (;;) {
        if (!queue.empty()) {
            message = queue.front();
            queue.pop_front();
            return true;
        }
        // The quit message comes once the messages posted before it are taken.
        if (quitPosted) {
            quitPosted = false;
            message = Message{nullptr, 0, static_cast<WParam>(quitCode), 0};
            return false;
        }
        double now = emscripten_get_now();
        double due = 0.0;
        FrameTimer* timer = firstDueTimer(due);
        if (timer != nullptr && due <= now) {
            // A periodic timer ticks once however late it is, as the desktop's timers do. The
            // pads' news goes ahead of the tick, so the frame sees it.
            timer->due = now + timer->period;
            pollPads();
            queue.push_back(Message{&web::gameWindowObject(), MSG_TIMER, timer->id, 0});
            continue;
        }
        yieldToBrowser(timer != nullptr ? due - now : 1000.0);
    }
}

LResult defWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam) {
    if (message == MSG_SYSCOMMAND && wParam == SYSCOMMAND_CLOSE)
        return sendToWindow(window, MSG_CLOSE, 0, 0);
    return 0;
}

} // namespace platform
