// Opening and closing the game window with its OpenGL context. Every failure is told to the user
// with a fixed message; from window creation on, everything made so far is released first, so a
// full-screen display is back in its desktop mode when the message is read.
#include "app/window.h"
#include "app/shell.h"

#include <cstdio>

namespace app {

using namespace platform;

// The one window's state, shared by opening, the full-screen switch, closing and the view set-up.
// Handles stay null until made and are set back to null once released.
WindowContext windowContext;

namespace {

void tellError(const char* text) {
    messageBox(text, "ERROR", MessageButtons::Ok, MessageIcon::Exclamation);
}

void tellShutdownError(const char* text) {
    messageBox(text, "SHUTDOWN ERROR", MessageButtons::Ok, MessageIcon::Information);
}

// Releases whatever has been made so far before the message shows, so a full-screen display is
// back in desktop mode. Returning false lets callers return the call directly.
bool failAfterRelease(const char* text) {
    closeGameWindow();
    tellError(text);
    return false;
}

} // namespace

// A double-buffered RGBA format that OpenGL can draw into a window with, a 16-bit depth buffer and
// the caller's colour depth.
PixelFormatDescriptor gamePixelFormat(int bitsPerPixel) {
    PixelFormatDescriptor descriptor;
    descriptor.size = 40;
    descriptor.version = 1;
    descriptor.flags =
        PIXEL_FLAG_DRAW_TO_WINDOW | PIXEL_FLAG_SUPPORT_OPENGL | PIXEL_FLAG_DOUBLEBUFFER;
    descriptor.pixelType = PIXEL_TYPE_RGBA;
    descriptor.colorBits = static_cast<unsigned char>(bitsPerPixel);
    descriptor.depthBits = 16;
    descriptor.layerType = LAYER_MAIN_PLANE;
    return descriptor;
}

// Used both at opening and by switchFullscreen, so both ask for the same mode: the view's size at
// the window's colour depth.
DisplayMode gameDisplayMode(int width, int height, int bitsPerPixel) {
    DisplayMode mode;
    mode.size = 148;
    mode.pelsWidth = static_cast<unsigned>(width);
    mode.pelsHeight = static_cast<unsigned>(height);
    mode.bitsPerPel = static_cast<unsigned>(bitsPerPixel);
    // Not among the fields, so the driver still picks the refresh rate.
    mode.displayFrequency = 60;
    mode.fields = DISPLAY_FIELD_BITSPERPEL | DISPLAY_FIELD_PELSWIDTH | DISPLAY_FIELD_PELSHEIGHT;
    return mode;
}

// Only 1 means full screen; any other value gives the bordered window style.
unsigned gameWindowStyle(unsigned char fullscreen) {
    return fullscreen == 1 ? WINDOW_STYLE_POPUP : WINDOW_STYLE_OVERLAPPEDWINDOW;
}

unsigned gameWindowExStyle(unsigned char fullscreen) {
    return fullscreen == 1 ? WINDOW_EXSTYLE_APPWINDOW
                           : WINDOW_EXSTYLE_APPWINDOW | WINDOW_EXSTYLE_WINDOWEDGE;
}

// Each step needs the one before it: window class, display mode, window, device context, pixel
// format, rendering context, made current, then GL set-up. A failure before the window exists only
// tells the user; from the window on, failAfterRelease undoes everything first.
bool openGameWindow(const char* title, int width, int height, int bitsPerPixel,
                    unsigned char fullscreen) {
    // Recorded first, since switchFullscreen and resizeView later read the view's size and colour
    // depth from here.
    windowContext.fullscreen = fullscreen;
    windowContext.viewWidth = width;
    windowContext.viewHeight = height;
    windowContext.bitsPerPixel = bitsPerPixel;
    Rect rect{0, 0, width, height};

    windowContext.instanceHandle = getModuleHandle();

    WindowClass windowClass;
    windowClass.style = CLASS_STYLE_HREDRAW | CLASS_STYLE_VREDRAW | CLASS_STYLE_OWNDC;
    windowClass.procedure = windowProc;
    windowClass.instance = windowContext.instanceHandle;
    windowClass.icon = SystemIcon::WinLogo;
    windowClass.cursor = SystemCursor::Arrow;
    windowClass.className = WINDOW_CLASS_NAME;
    if (!registerClass(windowClass)) {
        tellError("Failed To Register The Window Class.");
        return false;
    }

    if (windowContext.fullscreen == 1) {
        DisplayMode mode = gameDisplayMode(width, height, bitsPerPixel);
        if (changeDisplaySettings(&mode, CHANGE_DISPLAY_FULLSCREEN) != DISPLAY_CHANGE_SUCCESSFUL) {
            MessageAnswer answer =
                messageBox("The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                           "Use Windowed Mode Instead?",
                           "Open GL", MessageButtons::YesNo, MessageIcon::Exclamation);
            // Falling back clears the flag, so the window gets windowed styles and closing does
            // not restore a display mode that was never changed.
            if (answer == MessageAnswer::Yes) {
                windowContext.fullscreen = 0;
            } else {
                messageBox("Program Will Now Close.", "ERROR", MessageButtons::Ok,
                           MessageIcon::Stop);
                return false;
            }
        }
    }

    const unsigned style = gameWindowStyle(windowContext.fullscreen);
    const unsigned exStyle = gameWindowExStyle(windowContext.fullscreen);
    if (windowContext.fullscreen == 1) showCursor(false);
    // Grows the client rectangle to the window's outer size for its style, so the area drawn into
    // is exactly width by height.
    adjustWindowRectEx(rect, style, false, exStyle);
    // A game that starts full screen comes back to a window where one would have been made.
    Rect windowed{0, 0, width, height};
    adjustWindowRectEx(windowed, gameWindowStyle(0), false, gameWindowExStyle(0));
    // Only a size, placed at 0,0. For a 640 by 480 view it is 640 by 480 plus the border and title
    // bar, which switchFullscreen uses when leaving full screen.
    windowContext.windowedRect =
        Rect{0, 0, windowed.right - windowed.left, windowed.bottom - windowed.top};

    windowContext.windowHandle =
        createWindowEx(exStyle, WINDOW_CLASS_NAME, title,
                       style | WINDOW_STYLE_CLIPSIBLINGS | WINDOW_STYLE_CLIPCHILDREN, 0, 0,
                       static_cast<int>(rect.right - rect.left),
                       static_cast<int>(rect.bottom - rect.top), windowContext.instanceHandle);
    if (windowContext.windowHandle == nullptr) return failAfterRelease("Window Creation Error.");

    windowContext.deviceContext = getDC(windowContext.windowHandle);
    if (windowContext.deviceContext == nullptr)
        return failAfterRelease("Can't Create A GL Device Context.");

    PixelFormatDescriptor descriptor = gamePixelFormat(bitsPerPixel);
    int format = choosePixelFormat(windowContext.deviceContext, descriptor);
    if (format == 0) return failAfterRelease("Can't Find A Suitable PixelFormat.");
    if (!setPixelFormat(windowContext.deviceContext, format, descriptor))
        return failAfterRelease("Can't Set The PixelFormat.");

    windowContext.renderContext = createContext(windowContext.deviceContext);
    if (windowContext.renderContext == nullptr)
        return failAfterRelease("Can't Create A GL Rendering Context.");
    if (!makeCurrent(windowContext.deviceContext, windowContext.renderContext))
        return failAfterRelease("Can't Activate The GL Rendering Context.");

    showWindow(windowContext.windowHandle);
    setForegroundWindow(windowContext.windowHandle);
    setFocus(windowContext.windowHandle);
    // Sets the projection while the context is current and before initGLState, which starts the
    // first game.
    resizeView(width, height);

    if (!initGLState()) return failAfterRelease("Initialization Failed.");
    return true;
}

// Does nothing without a window. Leaving full screen, the desktop mode comes back and the window
// takes the saved rectangle. Entering, the current rectangle is saved and the window covers 0,0 to
// the view's size.
void switchFullscreen() {
    if (windowContext.windowHandle == nullptr) return;
    const int width = windowContext.viewWidth;
    const int height = windowContext.viewHeight;
    Rect place{0, 0, width, height};
    if (windowContext.fullscreen == 1) {
        // The desktop's mode first, so the window comes back onto the desktop it left, where it
        // stood before.
        changeDisplaySettings(nullptr, 0);
        showCursor(true);
        place = windowContext.windowedRect;
    } else {
        Rect windowed;
        // If the rectangle cannot be read, the one saved earlier is kept.
        if (getWindowRect(windowContext.windowHandle, windowed))
            windowContext.windowedRect = windowed;
        DisplayMode mode = gameDisplayMode(width, height, windowContext.bitsPerPixel);
        if (changeDisplaySettings(&mode, CHANGE_DISPLAY_FULLSCREEN) != DISPLAY_CHANGE_SUCCESSFUL) {
            std::fprintf(stderr,
                         "zomberquatix: the display has no %dx%d mode at %d bits per pixel; the "
                         "game stays in its window\n",
                         width, height, windowContext.bitsPerPixel);
            // The flag is still unchanged here, so a refused mode leaves the window exactly as it
            // was.
            return;
        }
        showCursor(false);
    }
    // Flipped only after the display change succeeded; the styles below follow the new value.
    windowContext.fullscreen = windowContext.fullscreen == 1 ? 0 : 1;
    setWindowStyles(windowContext.windowHandle,
                    gameWindowStyle(windowContext.fullscreen) | WINDOW_STYLE_CLIPSIBLINGS |
                        WINDOW_STYLE_CLIPCHILDREN,
                    gameWindowExStyle(windowContext.fullscreen));
    setWindowPos(windowContext.windowHandle, static_cast<int>(place.left),
                 static_cast<int>(place.top), static_cast<int>(place.right - place.left),
                 static_cast<int>(place.bottom - place.top));
    setForegroundWindow(windowContext.windowHandle);
    setFocus(windowContext.windowHandle);
}

// Releases in the reverse order of opening. Each handle is checked against null and nulled
// afterwards, so after a partial open it releases only what exists. The class is always
// unregistered, even when no window was made.
void closeGameWindow() {
    if (windowContext.fullscreen == 1) {
        changeDisplaySettings(nullptr, 0);
        showCursor(true);
    }
    if (windowContext.renderContext != nullptr) {
        // The context is made not current before it is deleted.
        if (!makeCurrent(nullptr, nullptr)) tellShutdownError("Release Of DC And RC Failed.");
        if (!deleteContext(windowContext.renderContext))
            tellShutdownError("Release Rendering Context Failed.");
        windowContext.renderContext = nullptr;
    }
    if (windowContext.deviceContext != nullptr) {
        // The device context belongs to the window, so it is released before the window is
        // destroyed.
        if (!releaseDC(windowContext.windowHandle, windowContext.deviceContext))
            tellShutdownError("Release Device Context Failed.");
        windowContext.deviceContext = nullptr;
    }
    if (windowContext.windowHandle != nullptr) {
        if (!destroyWindow(windowContext.windowHandle))
            tellShutdownError("Could Not Release hWnd.");
        windowContext.windowHandle = nullptr;
    }
    if (!unregisterClass(WINDOW_CLASS_NAME, windowContext.instanceHandle))
        tellShutdownError("Could Not Unregister Class.");
}

} // namespace app
