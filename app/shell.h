// The program's main thread: entry, window procedure and frame driver.
#pragma once

#include "platform/platform.h"

// One byte per virtual-key code, 1 while the key is down. Written only by windowProc.
extern unsigned char KeyState[256];
// 1 while the game window is not minimized; frames are drawn only then.
extern unsigned char windowActive;
// Degrees every ship is turned by; advanced by 9.3 after each drawn frame.
extern float spinAngle;

// The identifier of the frame timer on the game window.
constexpr unsigned FRAME_TIMER_ID = 1;

// The whole program from the start-up question to the end of shutdown; returns the exit code.
int programMain();

platform::LResult windowProc(platform::WindowHandle window, unsigned message,
                             platform::WParam wParam, platform::LParam lParam);
void renderFrame();
void drawScene();
// Adds one frame's turn to spinAngle, keeping it at or below 360.
void advanceSpinAngle();
