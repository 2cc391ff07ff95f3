// For backends only: the bookkeeping of the one window where the backend makes the window itself
// (SDL, the browser's canvas, the offscreen pbuffer). The registered class, the window's procedure
// and size, its device context and its pixel format follow the same rules on all of them, so a
// program behaves alike whichever it links; the desktop system keeps these for the Windows
// backend. The backend owns the record; what its own system knows of the window stays with it.
// The interface calls that are alike on all of them (getModuleHandle, translateMessage,
// dispatchMessage) are defined with these rules.
#pragma once

#include "platform/platform.h"

#include <string>

struct platform::WindowObject {
    bool exists = false;
    WindowProcedure procedure = nullptr;
    int width = 0; // the client size it was made with
    int height = 0;
};

struct platform::DeviceContextObject {
    WindowObject* window = nullptr; // null once released
    int pixelFormat = 0;            // 0 until set
};

struct platform::InstanceObject {};

namespace platform {

// The one registered window class, the one window of that class and its device context.
struct OneWindow {
    bool classRegistered = false;
    std::string className;
    WindowProcedure classProcedure = nullptr;
    WindowObject window;
    DeviceContextObject deviceContext;
};

// registerClass: whether the class may be registered (none is yet, and it names itself and its
// procedure); the backend readies itself in between, and records the class only once it is.
bool classMayBeRegistered(const OneWindow& record, const WindowClass& windowClass);
void recordClass(OneWindow& record, const WindowClass& windowClass);
// unregisterClass: forgets the class; false for another name, or while a window of it exists.
bool forgetClass(OneWindow& record, const char* className);

// createWindowEx: whether a window of the class may be made (no other exists); then the window the
// backend made, recorded with the class's procedure. MSG_CREATE is the backend's to send once
// the window is ready for it.
bool windowMayBeCreated(const OneWindow& record, const char* className);
WindowHandle recordWindow(OneWindow& record, int width, int height);
// Whether the handle names the window while it exists.
bool isTheWindow(const OneWindow& record, WindowHandle window);
// destroyWindow, once the backend has let go of its side: the window no longer exists.
void forgetWindow(OneWindow& record);

// getDC and releaseDC: the window's one device context, which keeps its pixel format until it
// is released.
DeviceContext windowDeviceContext(OneWindow& record, WindowHandle window);
bool releaseWindowDeviceContext(OneWindow& record, WindowHandle window,
                                DeviceContext deviceContext);
// choosePixelFormat and setPixelFormat: format 1, the one the window offers
// (window_pixel_format.h); a window's pixel format can be set once.
int chooseWindowPixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor);
bool setWindowPixelFormat(DeviceContext deviceContext, int format);
// createContext: whether the device context belongs to a window and has its pixel format.
bool readyForRenderContext(DeviceContext deviceContext);

// Hands the message to the window's procedure, as dispatchMessage does; 0 without a window or
// a procedure.
LResult sendToWindow(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// What a key event becomes: the message for a key going down or up, as a system key (Alt, F10,
// anything pressed with Alt) or the game's; and its lParam, a repeat count of 1 with the
// previous-state bit for a key that was already down.
unsigned keyMessage(bool down, bool systemKey);
LParam keyMessageLParam(bool wasDown);

} // namespace platform
