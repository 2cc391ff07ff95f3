// The program entry up to a failing window: the start-up question comes first, and a window that
// cannot open ends the program before anything else starts.
#include "app/shell.h"
#include "app/window.h"
#include "platform/keys.h"
#include "tests/app/fake_platform.h"
#include "tests/audio/fake_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace app;
using namespace platform;

namespace {

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFakePlatform();
        resetFakeSound();
        // A device that always has room, so the music plays on without pacing.
        fakeSound.alwaysRoom = true;
        // The device's creation and release happen on the main thread, among the shell's calls.
        fakeSound.onCall = [](const std::string& call) {
            if (call == "create" || call == "releaseDevice") fake.calls.push_back("sound:" + call);
        };
    }
    void TearDown() override { fakeSound.onCall = nullptr; }
};

TEST_F(ProgramTest, AGameRunsFromTheWindowThroughTheMusicAndTheLoopToAnOrderlyEnd) {
    fake.answers.push_back(MessageAnswer::No);
    // Two frames, then the loop ends on a quit message carrying code 7.
    fake.queue.push_back({nullptr, MSG_TIMER, FRAME_TIMER_ID, 0});
    fake.queue.push_back({nullptr, MSG_TIMER, FRAME_TIMER_ID, 0});
    fake.quitCode = 7;

    EXPECT_EQ(programMain(), 7);
    ASSERT_EQ(fake.boxes.size(), 1u); // the start-up question, and no failure
    EXPECT_EQ(fake.lastTitle, "ZOMBERQUATIX - WRITTEN BY THE ZOMBERQUATIX TEAM");
    EXPECT_EQ(fake.framesBegun, 2);

    // The window is ready, then the priority goes up, then the music starts, then the loop runs;
    // the music stops before anything of the window is released.
    const char* order[] = {"loadFontTexture", "raiseProcessPriority", "sound:create",
                           "getMessage",      "sound:releaseDevice",  "releaseCurrent",
                           "destroyWindow",   "unregisterClass"};
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(fake.indexOf(order[i - 1]), fake.indexOf(order[i]))
            << order[i - 1] << " before " << order[i];
    EXPECT_GT(fake.indexOf("sound:releaseDevice"), fake.lastIndexOf("getMessage"))
        << "the music stops only after the loop's last message";
    // The music played while the loop ran.
    EXPECT_TRUE(fakeSound.called("playStream"));
}

TEST_F(ProgramTest, TheProgramAsksFirstAndEndsWithCodeZeroWhenTheWindowFails) {
    fake.answers.push_back(MessageAnswer::No);
    fake.failing.insert("registerClass");
    EXPECT_EQ(programMain(), 0);
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].text, "Would You Like To Run In Fullscreen Mode?");
    EXPECT_EQ(fake.boxes[0].caption, "Start FullScreen?");
    EXPECT_EQ(fake.boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(fake.boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(windowContext.fullscreen, 0);
    EXPECT_FALSE(fake.called("raiseProcessPriority"));
}

TEST_F(ProgramTest, AltEnterSwitchesToFullScreenBetweenMessagesAndTheEndRestoresTheDisplay) {
    fake.answers.push_back(MessageAnswer::No);
    fake.queue.push_back({nullptr, MSG_TIMER, FRAME_TIMER_ID, 0});
    fake.queue.push_back({nullptr, MSG_SYSKEYDOWN, VKEY_RETURN, 0});
    fake.queue.push_back({nullptr, MSG_TIMER, FRAME_TIMER_ID, 0});
    fake.quitCode = 0;

    EXPECT_EQ(programMain(), 0);
    EXPECT_EQ(fake.framesBegun, 2);
    ASSERT_TRUE(fake.called("setWindowStyles"));
    EXPECT_EQ(fake.lastStyle & WINDOW_STYLE_POPUP, WINDOW_STYLE_POPUP);
    // Made once the key's message (the second) is handled, before the next one is taken.
    const auto switched = fake.calls.begin() + fake.indexOf("setWindowStyles");
    EXPECT_EQ(std::count(fake.calls.begin(), switched, "getMessage"), 2);
    EXPECT_LT(fake.indexOf("restoreDisplayMode"), fake.indexOf("destroyWindow"));
}

TEST_F(ProgramTest, AnsweringYesAsksForFullScreen) {
    fake.answers.push_back(MessageAnswer::Yes);
    fake.failing.insert("createWindowEx");
    EXPECT_EQ(programMain(), 0);
    EXPECT_TRUE(fake.modeRequested);
    EXPECT_TRUE(fake.called("restoreDisplayMode"));
}

} // namespace
