// The game window with its OpenGL context, the view and the set-up once the context is current.
#pragma once

#include "platform/platform.h"

namespace app {

struct WindowContext {
    platform::InstanceHandle instanceHandle = nullptr;
    platform::WindowHandle windowHandle = nullptr;
    platform::DeviceContext deviceContext = nullptr;
    platform::RenderContext renderContext = nullptr;
    unsigned char fullscreen = 1;
    int viewWidth = 0;
    int viewHeight = 0;
    int bitsPerPixel = 0;
    // Where the window stood before it last went full screen, frame included: where it comes
    // back to.
    platform::Rect windowedRect;
    platform::SwapIntervalProc swapIntervalProc = nullptr;
};

extern WindowContext windowContext;

// The window class every game window belongs to.
constexpr const char* WINDOW_CLASS_NAME = "OpenGL";

bool openGameWindow(const char* title, int width, int height, int bitsPerPixel,
                    unsigned char fullscreen);
void closeGameWindow();
// Alt+Enter: from the window to the same full screen that answering Yes at the start gives (the
// display's mode switched, the cursor hidden), or back to the window. A display without the mode
// keeps the window, and says so on the terminal.
void switchFullscreen();
// The projection for a client area of width by height; a height of 0 counts as 1.
void resizeView(int width, int height);
// The set-up once the context is current, in this order: the fixed OpenGL state, the swap
// interval, the font texture, the first game. False when the context cannot draw.
bool initGLState();
void loadSwapControl();
void setVSync(unsigned char on);

// The records openGameWindow asks the platform for; kept apart so they can be checked.
platform::PixelFormatDescriptor gamePixelFormat(int bitsPerPixel);
platform::DisplayMode gameDisplayMode(int width, int height, int bitsPerPixel);
// The styles of the game's window, full screen or not.
unsigned gameWindowStyle(unsigned char fullscreen);
unsigned gameWindowExStyle(unsigned char fullscreen);

} // namespace app
