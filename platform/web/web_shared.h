// What the browser backend's parts share: the one window, its message queue and the page's own
// script (page/zomberquatix-page.js), which draws the dialogs and status lines around the canvas.
#pragma once

#include "platform/one_window.h"
#include "platform/platform.h"

namespace platform::web {

// The one window the program makes (not existing while there is none).
WindowObject& gameWindowObject();

// Starts and stops the key and page-visibility events that become window messages.
void listenForInput();
void stopListeningForInput();
// Queues a message for the game window and wakes a message loop that waits.
void postToGameWindow(unsigned message, WParam wParam, LParam lParam);
// Removes every frame timer, as destroying their window does.
void killAllTimers();

// Says a line under the canvas, once per text: the browser's way of telling what went wrong.
void sayOnPage(const char* line);

} // namespace platform::web
