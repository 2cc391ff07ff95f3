// The SDL backend's own rules, on SDL's dummy video driver: no display needed.
#include "platform/platform.h"

#include "tests/platform/sdl_test_support.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace platform;

namespace {

LResult ignoreMessages(WindowHandle, unsigned, WParam, LParam) {
    return 0;
}

class SdlPlatform : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(registerClass(windowClass));
    }
    void TearDown() override { unregisterClass("OpenGL", getModuleHandle()); }

    // The quit code the message loop ends with; a watchdog posts 99 if it would not end.
    WParam quitCodeOfNextLoop() {
        SDL_TimerID watchdog = sdl_test::quitAfter(5000, 99);
        Message message;
        while (getMessage(message)) {
        }
        SDL_RemoveTimer(watchdog);
        return message.wParam;
    }

    WindowClass windowClass{CLASS_STYLE_OWNDC, ignoreMessages, getModuleHandle(), "OpenGL"};
};

TEST_F(SdlPlatform, AFullScreenWindowIsNotMinimisedWhenItMerelyLosesTheFocus) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS);
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint, "0");
}

TEST_F(SdlPlatform, TerminationSignalsEndTheMessageLoopAsF12Does) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        std::raise(signalNumber);
        EXPECT_EQ(quitCodeOfNextLoop(), 0u) << "signal " << signalNumber;
    }
}

TEST_F(SdlPlatform, ASignalWithoutAQueueEndsTheNextMessageLoopAtOnce) {
    // Between the start-up question and the window there is no event queue yet.
    unregisterClass("OpenGL", getModuleHandle());
    std::raise(SIGHUP);
    SDL_Delay(100); // the watcher takes the signal on its own thread
    ASSERT_TRUE(registerClass(windowClass));
    EXPECT_EQ(quitCodeOfNextLoop(), 0u);
}

TEST_F(SdlPlatform, ASoundDeviceThatGoesAwayIsToldOnceOnStderr) {
    // What the backend says goes to a file for the test to read.
    std::FILE* said = std::tmpfile();
    ASSERT_NE(said, nullptr);
    std::fflush(stderr);
    const int savedStderr = dup(2);
    dup2(fileno(said), 2);

    SDL_Event removed;
    SDL_zero(removed);
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.iscapture = 0;
    SDL_PushEvent(&removed);
    SDL_PushEvent(&removed);
    removed.adevice.iscapture = 1; // a microphone going away is no news to the game
    SDL_PushEvent(&removed);
    postQuitMessage(0);
    const WParam code = quitCodeOfNextLoop();

    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    std::string text(4096, '\0');
    std::rewind(said);
    text.resize(std::fread(text.data(), 1, text.size(), said));
    std::fclose(said);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(text, std::string(program_invocation_short_name) +
                        ": the sound device went away; the game plays on without music\n");
}

} // namespace
