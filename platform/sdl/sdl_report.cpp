// The one-line reasons the SDL backend says on stderr, in the user's terms, beside the boxes whose
// texts stay as they are.
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace platform::sdl {

void reportReason(const char* reason) {
    static std::mutex reportMutex;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> lock(reportMutex);
    if (!said.insert(reason).second) return;
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason);
}

const char* describeVideoFailure() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0'))
        return "no display: DISPLAY is not set";
    static std::string reason;
    reason = std::string("cannot reach the display: ") + SDL_GetError();
    return reason.c_str();
}

} // namespace platform::sdl
