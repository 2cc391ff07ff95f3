// The platform layer on Windows: every operation is the desktop call it is named after, with the
// program's handles passed through as the system's own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <GL/gl.h>

#include "platform/platform.h"
#include "platform/win32/win32_pads.h"

#include <cstring>

namespace platform {
namespace {

// Handles cross between the shell and the system by reinterpreting the pointer bits, so each
// to/from pair must stay an exact inverse for a handle to come back as the same system object.
HWND toWindow(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}
WindowHandle fromWindow(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}
HDC toDeviceContext(DeviceContext deviceContext) {
    return reinterpret_cast<HDC>(deviceContext);
}
HGLRC toRenderContext(RenderContext renderContext) {
    return reinterpret_cast<HGLRC>(renderContext);
}
HINSTANCE toInstance(InstanceHandle instance) {
    return reinterpret_cast<HINSTANCE>(instance);
}

// The shell's window procedure for the one window class the program registers.
WindowProcedure classProcedure = nullptr;

// Every window of the registered class enters here. Only one procedure is held, so registering a
// second class also redirects the first class's windows. With no procedure stored, messages get
// the system's default handling.
LRESULT CALLBACK dispatchToShell(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (classProcedure == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return classProcedure(fromWindow(window), message, wParam, lParam);
}

// The structure is zeroed first, so any system member the shell's descriptor lacks stays 0. Size
// and version are passed through as the caller set them, not filled in here.
PIXELFORMATDESCRIPTOR toSystemDescriptor(const PixelFormatDescriptor& descriptor) {
    PIXELFORMATDESCRIPTOR system;
    std::memset(&system, 0, sizeof system);
    system.nSize = descriptor.size;
    system.nVersion = descriptor.version;
    system.dwFlags = descriptor.flags;
    system.iPixelType = descriptor.pixelType;
    system.cColorBits = descriptor.colorBits;
    system.cRedBits = descriptor.redBits;
    system.cRedShift = descriptor.redShift;
    system.cGreenBits = descriptor.greenBits;
    system.cGreenShift = descriptor.greenShift;
    system.cBlueBits = descriptor.blueBits;
    system.cBlueShift = descriptor.blueShift;
    system.cAlphaBits = descriptor.alphaBits;
    system.cAlphaShift = descriptor.alphaShift;
    system.cAccumBits = descriptor.accumBits;
    system.cAccumRedBits = descriptor.accumRedBits;
    system.cAccumGreenBits = descriptor.accumGreenBits;
    system.cAccumBlueBits = descriptor.accumBlueBits;
    system.cAccumAlphaBits = descriptor.accumAlphaBits;
    system.cDepthBits = descriptor.depthBits;
    system.cStencilBits = descriptor.stencilBits;
    system.cAuxBuffers = descriptor.auxBuffers;
    system.iLayerType = descriptor.layerType;
    system.bReserved = descriptor.reserved;
    system.dwLayerMask = descriptor.layerMask;
    system.dwVisibleMask = descriptor.visibleMask;
    system.dwDamageMask = descriptor.damageMask;
    return system;
}

// Only the window, message and parameters are carried over. The time and cursor point stay zero,
// so TranslateMessage and DispatchMessageA see the message without them.
MSG toSystemMessage(const Message& message) {
    MSG system;
    std::memset(&system, 0, sizeof system);
    system.hwnd = toWindow(message.window);
    system.message = message.message;
    system.wParam = message.wParam;
    system.lParam = message.lParam;
    return system;
}

} // namespace

// The desktop's message boxes run inside the program.
void serveAsMessageBoxIfAsked(int, char**) {}

// The box has no owner window. Any answer other than OK, Yes or No is reported as Failed,
// including the 0 that MessageBoxA returns when it fails.
MessageAnswer messageBox(const char* text, const char* caption, MessageButtons buttons,
                         MessageIcon icon) {
    UINT type = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    switch (icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Question:
        type |= MB_ICONQUESTION;
        break;
    case MessageIcon::Exclamation:
        type |= MB_ICONEXCLAMATION;
        break;
    case MessageIcon::Stop:
        type |= MB_ICONSTOP;
        break;
    case MessageIcon::Information:
        type |= MB_ICONINFORMATION;
        break;
    }
    switch (MessageBoxA(nullptr, text, caption, type)) {
    case IDOK:
        return MessageAnswer::Ok;
    case IDYES:
        return MessageAnswer::Yes;
    case IDNO:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Failed;
    }
}

// A null name gives the handle of the running executable.
InstanceHandle getModuleHandle() {
    return reinterpret_cast<InstanceHandle>(GetModuleHandleA(nullptr));
}

// The shell's procedure is stored before RegisterClassA, so dispatchToShell can forward a window's
// first messages. It stays stored even if registration fails. Only the WinLogo icon and Arrow
// cursor are loaded; any other choice leaves the class without one. With no background brush, the
// system never erases the client area for the window.
bool registerClass(const WindowClass& windowClass) {
    classProcedure = windowClass.procedure;
    WNDCLASSA system;
    std::memset(&system, 0, sizeof system);
    system.style = windowClass.style;
    system.lpfnWndProc = dispatchToShell;
    system.cbClsExtra = 0;
    system.cbWndExtra = 0;
    system.hInstance = toInstance(windowClass.instance);
    system.hIcon =
        windowClass.icon == SystemIcon::WinLogo ? LoadIcon(nullptr, IDI_WINLOGO) : nullptr;
    system.hCursor =
        windowClass.cursor == SystemCursor::Arrow ? LoadCursor(nullptr, IDC_ARROW) : nullptr;
    system.hbrBackground = nullptr;
    system.lpszMenuName = nullptr;
    system.lpszClassName = windowClass.className;
    return RegisterClassA(&system) != 0;
}

bool unregisterClass(const char* className, InstanceHandle instance) {
    return UnregisterClassA(className, toInstance(instance)) != 0;
}

// A null mode returns to the display settings kept in the registry. Otherwise only the listed
// fields are copied into a zeroed DEVMODEA, and dmFields must name which of them the system reads.
long changeDisplaySettings(const DisplayMode* mode, unsigned flags) {
    if (mode == nullptr) return ChangeDisplaySettingsA(nullptr, 0);
    DEVMODEA system;
    std::memset(&system, 0, sizeof system);
    system.dmSize = mode->size;
    system.dmPelsWidth = mode->pelsWidth;
    system.dmPelsHeight = mode->pelsHeight;
    system.dmBitsPerPel = mode->bitsPerPel;
    system.dmDisplayFrequency = mode->displayFrequency;
    system.dmFields = mode->fields;
    return ChangeDisplaySettingsA(&system, flags);
}

// ShowCursor keeps a display count, so each hide needs a matching show before the cursor appears
// again.
void showCursor(bool show) {
    ShowCursor(show ? TRUE : FALSE);
}

// Grows a client rectangle to the outer window rectangle for the given styles. The rect is left
// untouched when the call fails.
bool adjustWindowRectEx(Rect& rect, unsigned style, bool hasMenu, unsigned exStyle) {
    RECT system{static_cast<LONG>(rect.left), static_cast<LONG>(rect.top),
                static_cast<LONG>(rect.right), static_cast<LONG>(rect.bottom)};
    if (!AdjustWindowRectEx(&system, style, hasMenu ? TRUE : FALSE, exStyle)) return false;
    rect = Rect{system.left, system.top, system.right, system.bottom};
    return true;
}

// The window has no parent and no menu. Its messages reach the shell through the class's
// procedure, dispatchToShell.
WindowHandle createWindowEx(unsigned exStyle, const char* className, const char* title,
                            unsigned style, int x, int y, int width, int height,
                            InstanceHandle instance) {
    return fromWindow(CreateWindowExA(exStyle, className, title, style, x, y, width, height,
                                      nullptr, nullptr, toInstance(instance), nullptr));
}

bool destroyWindow(WindowHandle window) {
    return DestroyWindow(toWindow(window)) != 0;
}

// The new styles replace the old ones outright. The system applies the changed frame only after a
// SetWindowPos with SWP_FRAMECHANGED, which setWindowPos sends.
bool setWindowStyles(WindowHandle window, unsigned style, unsigned exStyle) {
    HWND system = toWindow(window);
    // A shown window stays shown under its new styles.
    if (IsWindowVisible(system)) style |= WS_VISIBLE;
    // SetWindowLongA answers the old value, which may be 0: only the last error tells a failure.
    SetLastError(0);
    // If the style change fails, the extended style is not touched.
    if (SetWindowLongA(system, GWL_STYLE, static_cast<LONG>(style)) == 0 && GetLastError() != 0)
        return false;
    SetLastError(0);
    // Succeeds when the old extended style was non-zero, or when it was 0 and no error was set.
    return SetWindowLongA(system, GWL_EXSTYLE, static_cast<LONG>(exStyle)) != 0 ||
           GetLastError() == 0;
}

// Screen coordinates of the outer frame, borders and title bar included.
bool getWindowRect(WindowHandle window, Rect& rect) {
    RECT system;
    if (!GetWindowRect(toWindow(window), &system)) return false;
    rect = Rect{system.left, system.top, system.right, system.bottom};
    return true;
}

// HWND_TOP raises the window above its siblings, and SWP_SHOWWINDOW shows it in the same step.
bool setWindowPos(WindowHandle window, int x, int y, int width, int height) {
    // The frame is drawn again for the styles just set.
    return SetWindowPos(toWindow(window), HWND_TOP, x, y, width, height,
                        SWP_FRAMECHANGED | SWP_SHOWWINDOW) != 0;
}
void showWindow(WindowHandle window) {
    ShowWindow(toWindow(window), SW_SHOW);
}
void setForegroundWindow(WindowHandle window) {
    SetForegroundWindow(toWindow(window));
}
void setFocus(WindowHandle window) {
    SetFocus(toWindow(window));
}

// A device context from GetDC is given back through releaseDC with the same window.
DeviceContext getDC(WindowHandle window) {
    return reinterpret_cast<DeviceContext>(GetDC(toWindow(window)));
}

bool releaseDC(WindowHandle window, DeviceContext deviceContext) {
    return ReleaseDC(toWindow(window), toDeviceContext(deviceContext)) != 0;
}

// Answers the closest format the driver offers, or 0 when none matches.
int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor) {
    PIXELFORMATDESCRIPTOR system = toSystemDescriptor(descriptor);
    return ChoosePixelFormat(toDeviceContext(deviceContext), &system);
}

// A window's pixel format can be set only once; a later call on it fails.
bool setPixelFormat(DeviceContext deviceContext, int format,
                    const PixelFormatDescriptor& descriptor) {
    PIXELFORMATDESCRIPTOR system = toSystemDescriptor(descriptor);
    return SetPixelFormat(toDeviceContext(deviceContext), format, &system) != 0;
}

// Null when the system cannot make a context for this device context, for instance when no pixel
// format is set on it.
RenderContext createContext(DeviceContext deviceContext) {
    return reinterpret_cast<RenderContext>(wglCreateContext(toDeviceContext(deviceContext)));
}

// Null for both releases this thread's current context.
bool makeCurrent(DeviceContext deviceContext, RenderContext renderContext) {
    return wglMakeCurrent(toDeviceContext(deviceContext), toRenderContext(renderContext)) != 0;
}

// A context that is current on this thread is made not current before it is deleted.
bool deleteContext(RenderContext renderContext) {
    return wglDeleteContext(toRenderContext(renderContext)) != 0;
}

bool swapBuffers(DeviceContext deviceContext) {
    return SwapBuffers(toDeviceContext(deviceContext)) != 0;
}

// Needs a current context; without one, glGetString answers null and so does this.
const char* extensionString() {
    return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

// Null when the driver has no such entry point or no context is current.
SwapIntervalProc getSwapIntervalProc(const char* name) {
    // The entry point takes an int and returns a BOOL (an int), in the only calling convention
    // 64-bit Windows has.
    return reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// The timer posts WM_TIMER to the window at each interval, and setting the same id again restarts
// it. getMessage reads the pads on each of these ticks.
void setTimer(WindowHandle window, unsigned id, unsigned milliseconds) {
    SetTimer(toWindow(window), id, milliseconds, nullptr);
}

void killTimer(WindowHandle window, unsigned id) {
    KillTimer(toWindow(window), id);
}

// Posts WM_QUIT to this thread's queue, which makes getMessage answer false.
void postQuitMessage(int exitCode) {
    PostQuitMessage(exitCode);
}

bool getMessage(Message& message) {
    MSG system;
    // -1 reports an error rather than a message: the loop ends as on a quit.
    BOOL result = GetMessageA(&system, nullptr, 0, 0);
    message.window = fromWindow(system.hwnd);
    message.message = system.message;
    message.wParam = system.wParam;
    message.lParam = system.lParam;
    // After an error the caller reads wParam as 0, the exit code of a WM_QUIT posted with 0.
    if (result == -1) message.wParam = 0;
    // The pads are read once a frame; their news arrives before the next tick.
    if (result > 0 && system.message == WM_TIMER && system.hwnd != nullptr)
        win32::pollPads(system.hwnd);
    // WM_QUIT gives 0 and an error gives -1, so both end the loop; every other message answers
    // true.
    return result > 0;
}

// Rebuilt from the shell's copy. For key-down messages, TranslateMessage posts the matching
// character messages to the queue.
void translateMessage(const Message& message) {
    MSG system = toSystemMessage(message);
    TranslateMessage(&system);
}

// Calls the window's procedure, which for the game window is dispatchToShell, and hands back its
// result.
LResult dispatchMessage(const Message& message) {
    MSG system = toSystemMessage(message);
    return DispatchMessageA(&system);
}

LResult defWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProcA(toWindow(window), message, wParam, lParam);
}

// Raises the priority class of the whole process; the result is not checked.
void raiseProcessPriority() {
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
}

// LR_CREATEDIBSECTION keeps the image as a DIB section, so bmBits points at its pixels. An image
// without bits is deleted and refused. On success the caller owns the handle in resource until
// releaseBitmapResource.
bool loadBitmapResource(int id, BitmapInfo& bitmap) {
    // Cleared first, so every failure leaves an empty bitmap.
    bitmap = BitmapInfo{};
    HANDLE image = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                              LR_CREATEDIBSECTION);
    if (image == nullptr) return false;
    BITMAP info;
    if (GetObjectA(image, sizeof info, &info) == 0 || info.bmBits == nullptr) {
        DeleteObject(image);
        return false;
    }
    bitmap.width = info.bmWidth;
    bitmap.height = info.bmHeight;
    bitmap.bitsPerPixel = info.bmBitsPixel;
    bitmap.rowBytes = info.bmWidthBytes;
    bitmap.pixels = static_cast<const unsigned char*>(info.bmBits);
    bitmap.resource = image;
    return true;
}

// An empty bitmap is left alone. Afterwards the bitmap is empty again, so a second call does
// nothing.
void releaseBitmapResource(BitmapInfo& bitmap) {
    if (bitmap.resource != nullptr) DeleteObject(static_cast<HANDLE>(bitmap.resource));
    bitmap = BitmapInfo{};
}

} // namespace platform
