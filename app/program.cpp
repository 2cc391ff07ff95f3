// The program from the start-up question to the end of shutdown.
#include "app/shell.h"
#include "app/title.h"
#include "app/window.h"
#include "audio/music_service.h"

namespace app {

using namespace platform;

int programMain() {
    if (messageBox("Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                   MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::No)
        windowContext.fullscreen = 0;

    if (!openGameWindow(WINDOW_TITLE, 800, 600, 32, windowContext.fullscreen)) return 0;

    raiseProcessPriority();

    // Whatever the music reports, the game runs on.
    audio::MusicService::start(windowContext.windowHandle);

    // Frames come only from the window procedure's timer ticks, never from this loop.
    Message message;
    while (getMessage(message)) {
        translateMessage(message);
        dispatchMessage(message);
    }

    // The music stops while the window and context still exist.
    audio::MusicService::stop();

    closeGameWindow();
    return static_cast<int>(message.wParam);
}

} // namespace app
