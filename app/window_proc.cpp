// The game window's procedure: key states from the keyboard and the pads, activity, view size, quit
// requests and frame ticks.
#include "app/gamepad.h"
#include "app/shell.h"
#include "app/window.h"
#include "platform/keys.h"

#include <cstdio>

namespace app {

using namespace platform;

namespace {
constexpr unsigned FIRST_FRAME_PERIOD_MS = 16;
constexpr unsigned FRAME_PERIOD_MS = 15;

// The shell's own keys, which work whatever the game does, paused or not: the music's level and
// the pause. Holding a volume key steps on with its repeats; the others act once a press.
void pressShellKey(unsigned char key, bool repeated) {
    switch (key) {
    case VKEY_M:
        if (repeated) return;
        musicLevel.toggleMuted();
        std::fprintf(stderr, "zomberquatix: music %s\n", musicLevel.muted() ? "off" : "on");
        return;
    case VKEY_ADD:
    case VKEY_OEM_PLUS:
    case VKEY_SUBTRACT:
    case VKEY_OEM_MINUS: {
        const bool louder = key == VKEY_ADD || key == VKEY_OEM_PLUS;
        if (louder ? musicLevel.louder() : musicLevel.softer())
            std::fprintf(stderr, "zomberquatix: music volume %d of %d\n", musicLevel.volume(),
                         audio::LOUDEST_VOLUME);
        return;
    }
    case VKEY_P:
    case VKEY_PAUSE:
        if (!repeated) togglePause(programRun);
        return;
    default:
        return;
    }
}
} // namespace

audio::OutputLevel musicLevel;
bool fullscreenSwitchAsked = false;

LResult windowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
    case MSG_CREATE:
        setTimer(window, FRAME_TIMER_ID, FIRST_FRAME_PERIOD_MS);
        return 0;
    case MSG_SIZE:
        resizeView(static_cast<int>(lowWord(static_cast<std::uintptr_t>(lParam))),
                   static_cast<int>(highWord(static_cast<std::uintptr_t>(lParam))));
        return 0;
    case MSG_ACTIVATE:
        windowActive = highWord(wParam) == 0 ? 1 : 0;
        return 0;
    case MSG_KEYDOWN:
        pressKeyboardKey(static_cast<unsigned char>(wParam & 0xFF));
        if (KeyState[VKEY_F12] == 1) postQuitMessage(0);
        pressShellKey(static_cast<unsigned char>(wParam & 0xFF), keyWasDown(lParam));
        return 0;
    case MSG_SYSKEYDOWN:
        // Alt+Enter switches between the window and full screen, once a press.
        if ((wParam & 0xFF) != VKEY_RETURN) return defWindowProc(window, message, wParam, lParam);
        if (!keyWasDown(lParam)) fullscreenSwitchAsked = true;
        return 0;
    case MSG_SYSCHAR:
        // The character Alt+Enter types is no menu's: the default handling would beep.
        if (wParam == '\r') return 0;
        return defWindowProc(window, message, wParam, lParam);
    case MSG_KEYUP:
        // A pad holding the same key keeps it down.
        releaseKeyboardKey(static_cast<unsigned char>(wParam & 0xFF));
        return 0;
    case MSG_PAD_STATE:
        applyPadState(static_cast<int>(wParam), unpackPadState(lParam));
        return 0;
    case MSG_CLOSE:
        postQuitMessage(0);
        return 0;
    case MSG_SYSCOMMAND:
        if (wParam == SYSCOMMAND_SCREENSAVE || wParam == SYSCOMMAND_MONITORPOWER) return 0;
        return defWindowProc(window, message, wParam, lParam);
    case MSG_TIMER:
        // Re-arm before drawing, so the drawing time falls inside the next period.
        killTimer(window, FRAME_TIMER_ID);
        setTimer(window, FRAME_TIMER_ID, FRAME_PERIOD_MS);
        if (windowActive == 1) {
            renderFrame(programRun);
            swapBuffers(windowContext.deviceContext);
        } else {
            stepUnseen(programRun);
        }
        return 0;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

} // namespace app
