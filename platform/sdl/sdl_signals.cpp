// Termination signals end the program the way F12 does: the handler only writes a byte into a
// pipe; a watcher thread reads it, marks the quit as pending and queues the quit message, so the
// message loop (or a message box's wait) ends and the shell shuts down in its own order, music
// stopped and the display mode restored.
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform::sdl {
namespace {

int signalPipe[2] = {-1, -1};
std::atomic<bool> quitSignalled{false};
std::mutex queueMutex;
Uint32 quitEventTypeForSignals = 0; // guarded by queueMutex

void onQuitSignal(int) {
    int savedErrno = errno;
    char byte = 1;
    ssize_t written = write(signalPipe[1], &byte, 1);
    (void)written; // a full pipe already holds a pending quit
    errno = savedErrno;
}

void watchQuitSignals() {
    for (;;) {
        char byte;
        ssize_t got = read(signalPipe[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        quitSignalled.store(true);
        std::lock_guard<std::mutex> lock(queueMutex);
        if (quitEventTypeForSignals != 0) {
            SDL_Event event;
            SDL_zero(event);
            event.type = quitEventTypeForSignals;
            event.user.code = 0; // the exit code F12 gives
            SDL_PushEvent(&event);
        }
    }
}

} // namespace

void catchQuitSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        // SDL would otherwise turn SIGINT and SIGTERM into a window-close request, and SIGHUP
        // would end the program on the spot, leaving the display in the game's mode.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (pipe2(signalPipe, O_CLOEXEC) != 0) return;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            sigaction(signalNumber, &action, nullptr);
        std::thread(watchQuitSignals).detach();
    });
}

bool quitSignalPending() {
    return quitSignalled.load();
}

bool takeQuitSignal() {
    return quitSignalled.exchange(false);
}

void setQuitEventTypeForSignals(Uint32 type) {
    std::lock_guard<std::mutex> lock(queueMutex);
    quitEventTypeForSignals = type;
}

} // namespace platform::sdl
