/*
 * Implements the platform calls over the one global `fake`. Most calls go through record, which
 * appends the call's name to fake.calls and reports failure when the test put that name in
 * fake.failing. Calls that create something return the address of a file-local empty object.
 * registerClass stores the window procedure, and both createWindowEx (for MSG_CREATE) and
 * dispatchMessage call it, so registration has to come first. getMessage drains fake.queue, runs a
 * scripted action for each FAKE_MSG_ACTION entry and reports the quit once the queue is empty.
 * resetFakePlatform puts the fake and the shell's globals back between tests.
 */
#include "tests/app/fake_platform.h"
#include "app/gamepad.h"
#include "app/shell.h"
#include "app/window.h"
#include "render/frame.h"

#include <cstring>

FakePlatform fake;

// The handle types point at these empty types, so the fake can hand out distinct non-null
// addresses without building anything.
struct platform::WindowObject {};
struct platform::DeviceContextObject {};
struct platform::RenderContextObject {};
struct platform::InstanceObject {};

namespace {
// There is one object of each kind, so every handle of a kind the fake returns is the same
// address.
platform::WindowObject fakeWindow;
platform::DeviceContextObject fakeDeviceContext;
platform::RenderContextObject fakeRenderContext;
platform::InstanceObject fakeInstance;

// The name is logged before the failure check, so a call a test makes fail still shows in the call
// order. The result is true for success.
bool record(const char* operation) {
    fake.calls.emplace_back(operation);
    return !fake.fails(operation);
}
} // namespace

int FakePlatform::indexOf(const std::string& call) const {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == call) return static_cast<int>(i);
    return -1;
}

// `i-- > 0` counts down without the unsigned index wrapping below zero, and an empty log gives -1
// straight away.
int FakePlatform::lastIndexOf(const std::string& call) const {
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i] == call) return static_cast<int>(i);
    return -1;
}

void resetFakePlatform() {
    fake = FakePlatform{};
    app::windowContext = app::WindowContext{};
    std::memset(app::KeyState, 0, sizeof app::KeyState);
    app::forgetHeldKeys();
    app::windowActive = 1;
    app::programRun = app::FrameRun{};
    // Calls louder() until it returns false, then unmutes only if muted, so the level ends the
    // same way whatever the last test left.
    while (app::musicLevel.louder()) {
    }
    if (app::musicLevel.muted()) app::musicLevel.toggleMuted();
    app::fullscreenSwitchAsked = false;
}

namespace platform {

// The box is logged under "box:" directly rather than through record, so it cannot be made to
// fail. An Ok box answers Ok without using a scripted answer. Other boxes take the next entry of
// fake.answers, or No once those run out.
MessageAnswer messageBox(const char* text, const char* caption, MessageButtons buttons,
                         MessageIcon icon) {
    fake.calls.push_back(std::string("box:") + text);
    fake.boxes.push_back({text, caption, buttons, icon});
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (fake.answers.empty()) return MessageAnswer::No;
    MessageAnswer answer = fake.answers.front();
    fake.answers.pop_front();
    return answer;
}

InstanceHandle getModuleHandle() {
    record("getModuleHandle");
    return &fakeInstance;
}

bool registerClass(const WindowClass& windowClass) {
    // The procedure and class are stored before the failure check, so a registration made to fail
    // still keeps them.
    fake.procedure = windowClass.procedure;
    fake.lastClass = windowClass;
    fake.lastClassName = windowClass.className != nullptr ? windowClass.className : "";
    return record("registerClass");
}

bool unregisterClass(const char*, InstanceHandle) {
    return record("unregisterClass");
}

long changeDisplaySettings(const DisplayMode* mode, unsigned) {
    // A null mode is the restore call: it is logged as restoreDisplayMode and always succeeds. A
    // real mode is kept, and modeRequested is set, even when the change is made to fail.
    if (mode == nullptr) {
        fake.calls.emplace_back("restoreDisplayMode");
        return DISPLAY_CHANGE_SUCCESSFUL;
    }
    fake.lastMode = *mode;
    fake.modeRequested = true;
    return record("changeDisplaySettings") ? DISPLAY_CHANGE_SUCCESSFUL : DISPLAY_CHANGE_BADMODE;
}

void showCursor(bool show) {
    fake.calls.emplace_back(show ? "showCursor" : "hideCursor");
}

bool adjustWindowRectEx(Rect& rect, unsigned style, bool, unsigned) {
    // A framed window grows by its frame; a pop-up has none.
    if ((style & WINDOW_STYLE_OVERLAPPEDWINDOW) == WINDOW_STYLE_OVERLAPPEDWINDOW) {
        // All bits of WINDOW_STYLE_OVERLAPPEDWINDOW must be set. For example, a client rectangle
        // {0, 0, 640, 480} becomes {-8, -31, 648, 488}, which is 656 by 519.
        rect.left -= FAKE_FRAME_LEFT;
        rect.top -= FAKE_FRAME_TOP;
        rect.right += FAKE_FRAME_RIGHT;
        rect.bottom += FAKE_FRAME_BOTTOM;
    }
    return record("adjustWindowRectEx");
}

WindowHandle createWindowEx(unsigned exStyle, const char* className, const char* title,
                            unsigned style, int, int, int width, int height, InstanceHandle) {
    // Every argument and the requested size are kept before the failure check. On success,
    // MSG_CREATE goes through the registered procedure before the handle is returned; with no
    // procedure registered it is skipped.
    fake.lastCreateClassName = className != nullptr ? className : "";
    fake.lastTitle = title != nullptr ? title : "";
    fake.lastCreateStyle = style;
    fake.lastCreateExStyle = exStyle;
    fake.lastCreateWidth = width;
    fake.lastCreateHeight = height;
    fake.windowRect = {0, 0, width, height};
    if (!record("createWindowEx")) return nullptr;
    if (fake.procedure != nullptr) fake.procedure(&fakeWindow, MSG_CREATE, 0, 0);
    return &fakeWindow;
}

bool destroyWindow(WindowHandle) {
    return record("destroyWindow");
}
bool setWindowStyles(WindowHandle, unsigned style, unsigned exStyle) {
    fake.lastStyle = style;
    fake.lastExStyle = exStyle;
    return record("setWindowStyles");
}
bool setWindowPos(WindowHandle, int x, int y, int width, int height) {
    // The placement is kept as a rectangle: x 10, y 20, width 100, height 50 gives {10, 20, 110,
    // 70}. windowRect follows it, so getWindowRect reads it back.
    fake.lastPlace = {x, y, x + width, y + height};
    fake.windowRect = fake.lastPlace;
    return record("setWindowPos");
}
bool getWindowRect(WindowHandle, Rect& rect) {
    // The rectangle is filled even when the call is made to fail.
    rect = fake.windowRect;
    return record("getWindowRect");
}
void showWindow(WindowHandle) {
    record("showWindow");
}
void setForegroundWindow(WindowHandle) {
    record("setForegroundWindow");
}
void setFocus(WindowHandle) {
    record("setFocus");
}

DeviceContext getDC(WindowHandle) {
    return record("getDC") ? &fakeDeviceContext : nullptr;
}
bool releaseDC(WindowHandle, DeviceContext) {
    return record("releaseDC");
}

int choosePixelFormat(DeviceContext, const PixelFormatDescriptor& descriptor) {
    fake.lastDescriptor = descriptor;
    // The fake always picks format 7, and setPixelFormat accepts only 7, so a caller must pass on
    // what choosePixelFormat chose. A failure returns 0.
    return record("choosePixelFormat") ? 7 : 0;
}

bool setPixelFormat(DeviceContext, int format, const PixelFormatDescriptor&) {
    return record("setPixelFormat") && format == 7;
}

RenderContext createContext(DeviceContext) {
    return record("createContext") ? &fakeRenderContext : nullptr;
}

bool makeCurrent(DeviceContext deviceContext, RenderContext renderContext) {
    // Two nulls is the release form. It is logged and made to fail as releaseCurrent, separately
    // from makeCurrent.
    if (deviceContext == nullptr && renderContext == nullptr) return record("releaseCurrent");
    return record("makeCurrent");
}

bool deleteContext(RenderContext) {
    return record("deleteContext");
}

bool swapBuffers(DeviceContext) {
    // Failing swaps count too.
    ++fake.swapCount;
    return record("swapBuffers");
}

// Both return null: no extension list and no swap-interval function.
const char* extensionString() {
    return nullptr;
}
SwapIntervalProc getSwapIntervalProc(const char*) {
    return nullptr;
}

void setTimer(WindowHandle, unsigned id, unsigned milliseconds) {
    fake.lastTimerPeriod = milliseconds;
    // The log entry carries the id and the period, for example "setTimer:1:20", so tests match the
    // whole string. Timer calls cannot be made to fail.
    fake.calls.push_back("setTimer:" + std::to_string(id) + ":" + std::to_string(milliseconds));
}

void killTimer(WindowHandle, unsigned id) {
    fake.calls.push_back("killTimer:" + std::to_string(id));
}

void postQuitMessage(int exitCode) {
    fake.quitCode = exitCode;
    ++fake.quitCount;
    fake.calls.emplace_back("postQuitMessage");
}

bool getMessage(Message& message) {
    fake.calls.emplace_back("getMessage");
    // Runs the action of each marker at the head of the queue, in order. The action is copied
    // before its pop, so it does not run from a destroyed element and may itself queue more.
    while (!fake.queue.empty() && fake.queue.front().message == FAKE_MSG_ACTION) {
        fake.queue.pop_front();
        const std::function<void()> action = fake.actions.front();
        fake.actions.pop_front();
        action();
    }
    // An empty queue is the quit. wParam is the last quit code, or 0 when none was posted
    // (quitCode -1); with quitCode 7 the program ends with 7.
    if (fake.queue.empty()) {
        message = Message{};
        message.wParam = static_cast<WParam>(fake.quitCode < 0 ? 0 : fake.quitCode);
        return false;
    }
    message = fake.queue.front();
    // Every delivered message is addressed to the fake window, whatever window the test queued.
    message.window = &fakeWindow;
    fake.queue.pop_front();
    return true;
}

void translateMessage(const Message&) {}

LResult dispatchMessage(const Message& message) {
    // Calls the stored procedure without a null check, so registerClass must have run first.
    return fake.procedure(message.window, message.message, message.wParam, message.lParam);
}

LResult defWindowProc(WindowHandle, unsigned, WParam, LParam) {
    // Counted so tests can show that the procedure handled a message itself.
    ++fake.defWindowProcCount;
    return 0;
}

void raiseProcessPriority() {
    record("raiseProcessPriority");
}

} // namespace platform
