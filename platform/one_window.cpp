/*
 * Keeps the bookkeeping a backend shares for its one window class, at most one window and one
 * device context, all held in a OneWindow record the backend owns. A backend checks with
 * classMayBeRegistered or windowMayBeCreated before calling recordClass or recordWindow. A render
 * context needs windowDeviceContext, then chooseWindowPixelFormat and setWindowPixelFormat, until
 * readyForRenderContext holds. Messages go straight to the window's procedure through
 * sendToWindow.
 */
#include "platform/one_window.h"
#include "platform/window_pixel_format.h"

namespace platform {
namespace {

// One static object, so getModuleHandle returns the same handle on every call.
InstanceObject programInstance;

} // namespace

bool classMayBeRegistered(const OneWindow& record, const WindowClass& windowClass) {
    return !record.classRegistered && windowClass.className != nullptr &&
           windowClass.procedure != nullptr;
}

void recordClass(OneWindow& record, const WindowClass& windowClass) {
    record.classRegistered = true;
    record.className = windowClass.className;
    record.classProcedure = windowClass.procedure;
}

bool forgetClass(OneWindow& record, const char* className) {
    if (!record.classRegistered || className == nullptr || record.className != className)
        return false;
    // A class stays registered while its window exists.
    if (record.window.exists) return false;
    record.classRegistered = false;
    record.className.clear();
    record.classProcedure = nullptr;
    return true;
}

bool windowMayBeCreated(const OneWindow& record, const char* className) {
    return record.classRegistered && className != nullptr && record.className == className &&
           !record.window.exists;
}

WindowHandle recordWindow(OneWindow& record, int width, int height) {
    // The window takes the class procedure at creation.
    record.window = WindowObject{true, record.classProcedure, width, height};
    return &record.window;
}

bool isTheWindow(const OneWindow& record, WindowHandle window) {
    return window == &record.window && record.window.exists;
}

void forgetWindow(OneWindow& record) {
    record.window = WindowObject{};
}

DeviceContext windowDeviceContext(OneWindow& record, WindowHandle window) {
    if (!isTheWindow(record, window)) return nullptr;
    // The same device-context object is handed out each time, pointed at the window again.
    record.deviceContext.window = &record.window;
    return &record.deviceContext;
}

bool releaseWindowDeviceContext(OneWindow& record, WindowHandle window,
                                DeviceContext deviceContext) {
    if (deviceContext != &record.deviceContext || deviceContext->window != window) return false;
    // Releasing resets pixelFormat to 0, so a later getDC needs setWindowPixelFormat again before
    // readyForRenderContext holds.
    record.deviceContext = DeviceContextObject{};
    return true;
}

int chooseWindowPixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor) {
    if (deviceContext == nullptr || deviceContext->window == nullptr) return 0;
    // Format 1 is the only one offered, and 0 means none fits.
    return windowOffersFormat(descriptor) ? 1 : 0;
}

bool setWindowPixelFormat(DeviceContext deviceContext, int format) {
    // A format can be set only once per device context.
    if (deviceContext == nullptr || format != 1 || deviceContext->pixelFormat != 0) return false;
    deviceContext->pixelFormat = format;
    return true;
}

bool readyForRenderContext(DeviceContext deviceContext) {
    return deviceContext != nullptr && deviceContext->window != nullptr &&
           deviceContext->pixelFormat != 0;
}

LResult sendToWindow(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    // A null window, or one without a procedure, yields 0.
    if (window == nullptr || window->procedure == nullptr) return 0;
    return window->procedure(window, message, wParam, lParam);
}

unsigned keyMessage(bool down, bool systemKey) {
    if (systemKey) return down ? MSG_SYSKEYDOWN : MSG_SYSKEYUP;
    return down ? MSG_KEYDOWN : MSG_KEYUP;
}

LParam keyMessageLParam(bool wasDown) {
    // The low bit is always 1, and bit 30 marks a key that was already down, so wasDown gives
    // 0x40000001.
    return wasDown ? (1 | (1 << 30)) : 1;
}

InstanceHandle getModuleHandle() {
    return &programInstance;
}

void translateMessage(const Message&) {}

// No queue is involved: the procedure runs at once and its result is returned.
LResult dispatchMessage(const Message& message) {
    return sendToWindow(message.window, message.message, message.wParam, message.lParam);
}

} // namespace platform
