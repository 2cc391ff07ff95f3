// The game window, its OpenGL context and the fixed OpenGL state.
#pragma once

#include "platform/platform.h"

struct WindowContext {
    platform::InstanceHandle instanceHandle = nullptr;
    platform::WindowHandle windowHandle = nullptr;
    platform::DeviceContext deviceContext = nullptr;
    platform::RenderContext renderContext = nullptr;
    unsigned char fullscreen = 1;
    int viewWidth = 0;
    int viewHeight = 0;
    platform::SwapIntervalProc swapIntervalProc = nullptr;
};

extern WindowContext windowContext;

// The window class every game window belongs to.
constexpr const char* WINDOW_CLASS_NAME = "OpenGL";

bool openGameWindow(const char* title, int width, int height, int bitsPerPixel,
                    unsigned char fullscreen);
void closeGameWindow();
void resizeView(int width, int height);
bool initGLState();
void loadSwapControl();
void setVSync(unsigned char on);

// The records openGameWindow asks the platform for; kept apart so they can be checked.
platform::PixelFormatDescriptor gamePixelFormat(int bitsPerPixel);
platform::DisplayMode gameDisplayMode(int width, int height, int bitsPerPixel);
