// The game window's procedure: key states from the keyboard and the pads, activity, view size, quit
// requests and frame ticks.
#include "app/gamepad.h"
#include "app/shell.h"
#include "app/window.h"
#include "platform/keys.h"

namespace app {

using namespace platform;

namespace {
constexpr unsigned FIRST_FRAME_PERIOD_MS = 16;
constexpr unsigned FRAME_PERIOD_MS = 15;
} // namespace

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
        return 0;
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
