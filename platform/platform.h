// The platform layer: the few window-system, OpenGL-binding and process services the program
// needs, in the shape of the desktop interface the shell was designed against. The shared code in
// app/ decides every rule, message text and order; a backend only translates these calls.
//
// Backends: platform/sdl (Linux, over SDL2; its message boxes run in a process of their own,
// through platform/linux), platform/win32 (Windows), platform/web (a web browser, through
// Emscripten), platform/offscreen (headless EGL, for tools and tests). A program links exactly one,
// with the sound device and the threads (sound.h, threads.h) that go with it: the game links sdl,
// sdl's sound and posix threads on Linux, win32 alone on Windows, and web with posix threads in
// the browser; zq-shot, zq-icon and the render tests link offscreen and no sound; the shell's
// tests link a scripted fake.
//
// Portable code includes platform.h, sound.h, threads.h and keys.h only. The other headers here
// (one_window.h, window_pixel_format.h, sound_ring.h) are parts the backends share.
#pragma once

#include <cstdint>

namespace platform {

struct WindowObject;
struct DeviceContextObject;
struct RenderContextObject;
struct InstanceObject;
using WindowHandle = WindowObject*;
using DeviceContext = DeviceContextObject*;
using RenderContext = RenderContextObject*;
using InstanceHandle = InstanceObject*;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using WindowProcedure = LResult (*)(WindowHandle window, unsigned message, WParam wParam,
                                    LParam lParam);

// Window messages, numbered as on the desktop system so a native backend can pass them through.
constexpr unsigned MSG_CREATE = 0x0001;
constexpr unsigned MSG_SIZE = 0x0005;     // lParam: low word width, high word height
constexpr unsigned MSG_ACTIVATE = 0x0006; // wParam: high word non-zero while minimized
constexpr unsigned MSG_CLOSE = 0x0010;
constexpr unsigned MSG_KEYDOWN = 0x0100; // wParam: virtual-key code
constexpr unsigned MSG_KEYUP = 0x0101;
constexpr unsigned MSG_SYSKEYDOWN = 0x0104;
constexpr unsigned MSG_SYSKEYUP = 0x0105;
constexpr unsigned MSG_SYSCHAR = 0x0106;    // wParam: the character a system key typed
constexpr unsigned MSG_SYSCOMMAND = 0x0112; // wParam: the command
constexpr unsigned MSG_TIMER = 0x0113;      // wParam: timer identifier
// A game pad's state changed: wParam the pad (0 or 1), lParam its state (packPadState). In the
// desktop system's range for a program's own messages.
constexpr unsigned MSG_PAD_STATE = 0x8001;

constexpr WParam SYSCOMMAND_SCREENSAVE = 0xF140;
constexpr WParam SYSCOMMAND_MONITORPOWER = 0xF170;
constexpr WParam SYSCOMMAND_CLOSE = 0xF060;

constexpr LParam makeLParam(unsigned low, unsigned high) {
    return static_cast<LParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr WParam makeWParam(unsigned low, unsigned high) {
    return static_cast<WParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr unsigned lowWord(std::uintptr_t value) {
    return value & 0xFFFFu;
}
constexpr unsigned highWord(std::uintptr_t value) {
    return (value >> 16) & 0xFFFFu;
}
// Whether a key-down message repeats a key that was already down: bit 30 of its lParam.
constexpr bool keyWasDown(LParam lParam) {
    return ((static_cast<std::uintptr_t>(lParam) >> 30) & 1u) != 0;
}

// What a game pad holds, as a backend reads it. Sticks run from -32768 to 32767, x to the right
// and y downwards; the message carries their top 8 bits, which is plenty for a dead zone.
struct PadState {
    bool connected = false;
    bool dpadLeft = false, dpadRight = false, dpadUp = false, dpadDown = false;
    bool a = false, b = false, x = false, y = false;
    bool start = false, back = false;
    int stickX = 0, stickY = 0;
};

constexpr unsigned PAD_STICK_SHIFT = 8;

// The state in 32 bits, so it fits a message's lParam on every system: the buttons in the low
// word, then the stick's x and y as signed bytes.
constexpr LParam packPadState(const PadState& pad) {
    unsigned buttons = (pad.connected ? 1u : 0u) | (pad.dpadLeft ? 2u : 0u) |
                       (pad.dpadRight ? 4u : 0u) | (pad.dpadUp ? 8u : 0u) |
                       (pad.dpadDown ? 0x10u : 0u) | (pad.a ? 0x20u : 0u) | (pad.b ? 0x40u : 0u) |
                       (pad.x ? 0x80u : 0u) | (pad.y ? 0x100u : 0u) | (pad.start ? 0x200u : 0u) |
                       (pad.back ? 0x400u : 0u);
    auto stickByte = [](int value) {
        int clamped = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
        return static_cast<unsigned>(clamped >> PAD_STICK_SHIFT) & 0xFFu;
    };
    return static_cast<LParam>(buttons | (stickByte(pad.stickX) << 16) |
                               (stickByte(pad.stickY) << 24));
}

constexpr PadState unpackPadState(LParam lParam) {
    auto bits = static_cast<unsigned>(static_cast<std::uintptr_t>(lParam) & 0xFFFFFFFFu);
    auto stickValue = [](unsigned byte) {
        return static_cast<int>(static_cast<signed char>(byte & 0xFFu)) * (1 << PAD_STICK_SHIFT);
    };
    PadState pad;
    pad.connected = (bits & 1u) != 0;
    pad.dpadLeft = (bits & 2u) != 0;
    pad.dpadRight = (bits & 4u) != 0;
    pad.dpadUp = (bits & 8u) != 0;
    pad.dpadDown = (bits & 0x10u) != 0;
    pad.a = (bits & 0x20u) != 0;
    pad.b = (bits & 0x40u) != 0;
    pad.x = (bits & 0x80u) != 0;
    pad.y = (bits & 0x100u) != 0;
    pad.start = (bits & 0x200u) != 0;
    pad.back = (bits & 0x400u) != 0;
    pad.stickX = stickValue(bits >> 16);
    pad.stickY = stickValue(bits >> 24);
    return pad;
}

struct Message {
    WindowHandle window = nullptr;
    unsigned message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// The program's first step, at the top of main with main's arguments. Where a backend shows each
// message box from a process of its own (the Linux desktop starts the program again as the box),
// a process started that way shows its box here and ends without returning; otherwise this
// returns at once. A program that skips it shows its boxes from its own process.
void serveAsMessageBoxIfAsked(int argc, char** argv);

// Message boxes.
enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Question, Exclamation, Stop, Information };
enum class MessageAnswer { Failed, Ok, Yes, No };
MessageAnswer messageBox(const char* text, const char* caption, MessageButtons buttons,
                         MessageIcon icon);

// Window class.
constexpr unsigned CLASS_STYLE_VREDRAW = 0x0001;
constexpr unsigned CLASS_STYLE_HREDRAW = 0x0002;
constexpr unsigned CLASS_STYLE_OWNDC = 0x0020;

// The system's own icons and cursors a window class can name.
enum class SystemIcon { None, WinLogo };
enum class SystemCursor { None, Arrow };

struct WindowClass {
    unsigned style = 0;
    WindowProcedure procedure = nullptr;
    InstanceHandle instance = nullptr;
    const char* className = nullptr;
    SystemIcon icon = SystemIcon::None;
    SystemCursor cursor = SystemCursor::None;
};

InstanceHandle getModuleHandle();
bool registerClass(const WindowClass& windowClass);
bool unregisterClass(const char* className, InstanceHandle instance);

// Display modes. The record keeps the fields and numbering of the desktop system's mode record.
constexpr unsigned DISPLAY_FIELD_BITSPERPEL = 0x00040000;
constexpr unsigned DISPLAY_FIELD_PELSWIDTH = 0x00080000;
constexpr unsigned DISPLAY_FIELD_PELSHEIGHT = 0x00100000;
constexpr unsigned CHANGE_DISPLAY_FULLSCREEN = 0x00000004;
constexpr long DISPLAY_CHANGE_SUCCESSFUL = 0;
constexpr long DISPLAY_CHANGE_FAILED = -1;
constexpr long DISPLAY_CHANGE_BADMODE = -2;

struct DisplayMode {
    unsigned short size = 0; // size of the record on the desktop system, 148
    unsigned fields = 0;
    unsigned bitsPerPel = 0;
    unsigned pelsWidth = 0;
    unsigned pelsHeight = 0;
    unsigned displayFrequency = 0;
};

// Switches the display to the mode, or back to the desktop mode when mode is null.
long changeDisplaySettings(const DisplayMode* mode, unsigned flags);
void showCursor(bool show);

// Windows.
constexpr unsigned WINDOW_STYLE_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr unsigned WINDOW_STYLE_POPUP = 0x80000000;
constexpr unsigned WINDOW_STYLE_CLIPSIBLINGS = 0x04000000;
constexpr unsigned WINDOW_STYLE_CLIPCHILDREN = 0x02000000;
constexpr unsigned WINDOW_EXSTYLE_WINDOWEDGE = 0x00000100;
constexpr unsigned WINDOW_EXSTYLE_APPWINDOW = 0x00040000;

struct Rect {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// Grows the rectangle from the client area to the whole window for the given styles.
bool adjustWindowRectEx(Rect& rect, unsigned style, bool hasMenu, unsigned exStyle);
// Creates the window and delivers MSG_CREATE to its class procedure before returning.
WindowHandle createWindowEx(unsigned exStyle, const char* className, const char* title,
                            unsigned style, int x, int y, int width, int height,
                            InstanceHandle instance);
bool destroyWindow(WindowHandle window);
// Gives the window new styles, as createWindowEx takes them; a pop-up style on a display switched
// to a full-screen mode (changeDisplaySettings) makes it the full-screen window.
bool setWindowStyles(WindowHandle window, unsigned style, unsigned exStyle);
// Moves and sizes the whole window (its frame included) and shows it with its new frame.
bool setWindowPos(WindowHandle window, int x, int y, int width, int height);
// Where the whole window stands on the screen, its frame included.
bool getWindowRect(WindowHandle window, Rect& rect);
void showWindow(WindowHandle window);
void setForegroundWindow(WindowHandle window);
void setFocus(WindowHandle window);

// Device context, pixel format and OpenGL context.
constexpr unsigned PIXEL_FLAG_DOUBLEBUFFER = 0x00000001;
constexpr unsigned PIXEL_FLAG_DRAW_TO_WINDOW = 0x00000004;
constexpr unsigned PIXEL_FLAG_SUPPORT_OPENGL = 0x00000020;
constexpr unsigned char PIXEL_TYPE_RGBA = 0;
constexpr unsigned char LAYER_MAIN_PLANE = 0;

struct PixelFormatDescriptor {
    unsigned short size = 0;
    unsigned short version = 0;
    unsigned flags = 0;
    unsigned char pixelType = 0;
    unsigned char colorBits = 0;
    unsigned char redBits = 0, redShift = 0, greenBits = 0, greenShift = 0, blueBits = 0,
                  blueShift = 0;
    unsigned char alphaBits = 0, alphaShift = 0;
    unsigned char accumBits = 0, accumRedBits = 0, accumGreenBits = 0, accumBlueBits = 0,
                  accumAlphaBits = 0;
    unsigned char depthBits = 0;
    unsigned char stencilBits = 0;
    unsigned char auxBuffers = 0;
    unsigned char layerType = 0;
    unsigned char reserved = 0;
    unsigned layerMask = 0, visibleMask = 0, damageMask = 0;
};

DeviceContext getDC(WindowHandle window);
bool releaseDC(WindowHandle window, DeviceContext deviceContext);
// Returns a format number, 0 when no format fits.
int choosePixelFormat(DeviceContext deviceContext, const PixelFormatDescriptor& descriptor);
bool setPixelFormat(DeviceContext deviceContext, int format,
                    const PixelFormatDescriptor& descriptor);
RenderContext createContext(DeviceContext deviceContext);
// With both null, releases the current context from the thread.
bool makeCurrent(DeviceContext deviceContext, RenderContext renderContext);
bool deleteContext(RenderContext renderContext);
bool swapBuffers(DeviceContext deviceContext);

// The extension string searched for the swap-interval extension (may be null), and the entry
// points it names.
const char* extensionString();
using SwapIntervalProc = int (*)(int interval);
SwapIntervalProc getSwapIntervalProc(const char* name);

// Timers and the message queue. Timer messages arrive on the thread that runs getMessage.
void setTimer(WindowHandle window, unsigned id, unsigned milliseconds);
void killTimer(WindowHandle window, unsigned id);
void postQuitMessage(int exitCode);
// Waits for the next message; false once the quit message is taken, with its code in wParam.
bool getMessage(Message& message);
void translateMessage(const Message& message);
LResult dispatchMessage(const Message& message);
LResult defWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// Raises the process's scheduling priority where the system allows it; silent otherwise.
void raiseProcessPriority();

// Bitmap resources carried inside the program, by resource number. The rows are handed over in
// their stored order (bottom row first), rowBytes apart; release every loaded bitmap once.
struct BitmapInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int rowBytes = 0;
    const unsigned char* pixels = nullptr;
    void* resource = nullptr; // what the backend frees on release, if anything
};
bool loadBitmapResource(int id, BitmapInfo& bitmap);
void releaseBitmapResource(BitmapInfo& bitmap);

} // namespace platform
