// What the SDL backend's parts share among themselves: the game window's event translation and
// the quit message, the termination signals, and the one-line reasons said on stderr.
#pragma once

#include "platform/one_window.h"
#include "platform/platform.h"

#include <SDL.h>

namespace platform::sdl {

// SDL's side of the one window; the shared record (one_window.h) keeps the rest.
struct GameWindow {
    SDL_Window* sdlWindow = nullptr;
    bool minimized = false;
};

// The one window the program makes: the shared record and SDL's side of it (both empty while
// there is none).
WindowObject& gameWindowObject();
GameWindow& gameWindow();

// True while the game window exists and has its procedure, so a message box must keep handing it
// its messages.
bool gameWindowReceivesMessages();
// Registers the event types of our own (false when SDL has none left) and lets the quit signals
// reach the queue; closing the queue removes every timer first.
bool openEventQueue();
void closeEventQueue();
// Removes every frame timer, as destroying their window does.
void killAllTimers();
// Turns an SDL event into a window message for the game window; false for events it ignores.
bool translateEvent(const SDL_Event& event, Message& message);
// Whether the event is the quit message that postQuitMessage queued.
bool isQuitEvent(const SDL_Event& event);
// Queues the news that message box number `box` has its answer, from any thread; and recognises
// it. The game window's message loop waits for it with every other event, so no wait needs a
// time limit.
void pushBoxAnswered(int box);
bool isBoxAnsweredEvent(const SDL_Event& event, int box);

// Game pads: SDL's game controllers, opened as they are plugged in. Each change of the first two
// becomes a pad-state message; closing releases them all.
void openPads();
void closePads();
bool translatePadEvent(const SDL_Event& event, Message& message);

// SIGTERM, SIGINT and SIGHUP ask the program to quit as F12 does. Installed once, before SDL
// starts (so SDL leaves them alone); a watcher thread turns each signal into the quit message
// once the event queue exists.
void catchQuitSignals();
// Whether a quit signal arrived that no message loop has acted on yet.
bool quitSignalPending();
// Takes the pending quit signal, if any.
bool takeQuitSignal();
// The quit message's event type once the queue exists, or 0 when it is gone; the signal watcher
// queues that event for every signal.
void setQuitEventTypeForSignals(Uint32 type);

// Says on stderr, as one line prefixed with the program's name, why something the user sees
// failed. A line already said is not repeated.
void reportReason(const char* reason);
// Why the video system cannot start, in the user's terms.
const char* describeVideoFailure();

} // namespace platform::sdl
