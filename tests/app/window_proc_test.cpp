// The window procedure's message table, fed with messages directly.
#include "app/shell.h"
#include "app/window.h"
#include "platform/keys.h"
#include "tests/app/fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace app;
using namespace platform;

namespace {

// Every test runs `resetFakePlatform` first. The counters checked below, such as `quitCount`,
// `defWindowProcCount` and `swapCount`, are read as counts from the start of the test.
class WindowProcTest : public ::testing::Test {
  protected:
    void SetUp() override { resetFakePlatform(); }
    // The window handle is always null, so `windowProc` must answer each message sent here without
    // a real window.
    LResult send(unsigned message, WParam wParam = 0, LParam lParam = 0) {
        return windowProc(nullptr, message, wParam, lParam);
    }
};

// `KeyState` is indexed by virtual-key code and holds 1 while the key is down. Ordinary key
// messages are handled in `windowProc` itself: they return 0 and never reach the default handling.
TEST_F(WindowProcTest, KeysAreRecordedByCodeUntilTheirKeyUp) {
    EXPECT_EQ(send(MSG_KEYDOWN, VKEY_Z), 0);
    EXPECT_EQ(send(MSG_KEYDOWN, VKEY_NUMPAD2), 0);
    EXPECT_EQ(KeyState[VKEY_Z], 1);
    EXPECT_EQ(KeyState[VKEY_NUMPAD2], 1);
    // Auto-repeat arrives as further key-downs and changes nothing.
    send(MSG_KEYDOWN, VKEY_Z);
    EXPECT_EQ(KeyState[VKEY_Z], 1);
    send(MSG_KEYUP, VKEY_Z);
    EXPECT_EQ(KeyState[VKEY_Z], 0);
    EXPECT_EQ(KeyState[VKEY_NUMPAD2], 1);
    EXPECT_EQ(fake.quitCount, 0);
    EXPECT_EQ(fake.defWindowProcCount, 0);
}

// None of the three system-key messages is recorded, and each one is passed on, which gives a
// count of 3.
TEST_F(WindowProcTest, SystemKeysAreNotRecordedAndGoToTheDefaultHandling) {
    send(MSG_SYSKEYDOWN, VKEY_MENU);
    send(MSG_SYSKEYDOWN, VKEY_F10);
    send(MSG_SYSKEYUP, VKEY_F10);
    EXPECT_EQ(KeyState[VKEY_MENU], 0);
    EXPECT_EQ(KeyState[VKEY_F10], 0);
    EXPECT_EQ(fake.defWindowProcCount, 3);
}

// An F12 key-down quits with code 0. While F12 is still recorded as down, a Space key-down quits a
// second time. After F12's key-up, Space no longer quits, so the count stays at 2.
TEST_F(WindowProcTest, F12QuitsOnItsKeyDownAndAnyKeyQuitsWhileF12IsDown) {
    send(MSG_KEYDOWN, VKEY_F12);
    EXPECT_EQ(fake.quitCount, 1);
    EXPECT_EQ(fake.quitCode, 0);
    send(MSG_KEYDOWN, VKEY_SPACE);
    EXPECT_EQ(fake.quitCount, 2);
    send(MSG_KEYUP, VKEY_F12);
    send(MSG_KEYDOWN, VKEY_SPACE);
    EXPECT_EQ(fake.quitCount, 2);
}

TEST_F(WindowProcTest, TheMusicAndPauseKeysActOncePerPressAndTheVolumeKeysOnRepeats) {
    // The low word gives a repeat count of 1. The high word, 1 << 14, lands at bit 16 + 14 = 30 of
    // the combined value.
    const LParam repeat = makeLParam(1, 1 << 14); // bit 30: the key was down already
    // The steps are traced in order, and each row holds the state expected after that key's press
    // and release. M toggles the mute only on a fresh press and leaves the volume as it is. The
    // numpad and main-row minus and plus keys each move the volume by one, even on a repeat. P and
    // Pause toggle the pause only on a fresh press.
    const struct {
        unsigned char key;
        LParam lParam;
        bool muted;
        int volume;
        bool paused;
    } steps[] = {
        {VKEY_M, 0, true, audio::LOUDEST_VOLUME, false},
        {VKEY_M, repeat, true, audio::LOUDEST_VOLUME, false},
        {VKEY_M, 0, false, audio::LOUDEST_VOLUME, false},
        {VKEY_SUBTRACT, 0, false, audio::LOUDEST_VOLUME - 1, false},
        {VKEY_OEM_MINUS, 0, false, audio::LOUDEST_VOLUME - 2, false},
        {VKEY_OEM_MINUS, repeat, false, audio::LOUDEST_VOLUME - 3, false},
        {VKEY_ADD, 0, false, audio::LOUDEST_VOLUME - 2, false},
        {VKEY_OEM_PLUS, repeat, false, audio::LOUDEST_VOLUME - 1, false},
        {VKEY_P, 0, false, audio::LOUDEST_VOLUME - 1, true},
        {VKEY_P, repeat, false, audio::LOUDEST_VOLUME - 1, true},
        {VKEY_PAUSE, 0, false, audio::LOUDEST_VOLUME - 1, false},
    };
    // The music and pause keys write to stderr. The output is captured here only to keep it out of
    // the test log, and it is thrown away afterwards.
    testing::internal::CaptureStderr();
    for (const auto& step : steps) {
        send(MSG_KEYDOWN, step.key, step.lParam);
        // A key-up after every step makes the next row's press a fresh one rather than a held key.
        send(MSG_KEYUP, step.key);
        EXPECT_EQ(musicLevel.muted(), step.muted) << int(step.key);
        EXPECT_EQ(musicLevel.volume(), step.volume) << int(step.key);
        EXPECT_EQ(programRun.paused, step.paused) << int(step.key);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fake.defWindowProcCount, 0);
}

// Alt+Enter arrives as a system key-down for Return. `windowProc` only raises a flag, and the test
// clears that flag by hand so it can see that a repeat does not raise it again.
TEST_F(WindowProcTest, AltEnterAsksTheLoopForTheFullScreenSwitchOncePerPress) {
    EXPECT_EQ(send(MSG_SYSKEYDOWN, VKEY_RETURN), 0);
    EXPECT_TRUE(fullscreenSwitchAsked);
    fullscreenSwitchAsked = false;
    send(MSG_SYSKEYDOWN, VKEY_RETURN, makeLParam(1, 1 << 14));
    EXPECT_FALSE(fullscreenSwitchAsked) << "a held key's repeat";
    // The character it types would make the default handling beep; any other goes there.
    EXPECT_EQ(send(MSG_SYSCHAR, '\r'), 0);
    EXPECT_EQ(fake.defWindowProcCount, 0);
    send(MSG_SYSCHAR, 'x');
    EXPECT_EQ(fake.defWindowProcCount, 1);
    // Enter without Alt is no switch.
    send(MSG_KEYDOWN, VKEY_RETURN);
    EXPECT_FALSE(fullscreenSwitchAsked);
}

// The fixed seed and reset give a known game. The three unpaused ticks are drawn first, and then
// five paused ticks follow, which makes 3 + 5 = 8 swaps in all.
TEST_F(WindowProcTest, APausedRunDrawsItsLastPictureAgainAndIgnoresTheGameKeys) {
    game::seedRandom(programRun.game, 5);
    game::resetGame(programRun.game);
    for (int frame = 0; frame < 3; ++frame) send(MSG_TIMER, 1);
    testing::internal::CaptureStderr();
    send(MSG_KEYDOWN, VKEY_P);
    send(MSG_KEYUP, VKEY_P);
    // Both values are copies, so they can be compared with whatever the paused ticks leave behind.
    const game::Game pausedGame = programRun.game;
    const game::Picture pausedPicture = fake.lastPicture;
    send(MSG_KEYDOWN, VKEY_F1);
    for (int frame = 0; frame < 5; ++frame) send(MSG_TIMER, 1);
    EXPECT_EQ(fake.swapCount, 8) << "the frames go on being drawn";
    EXPECT_TRUE(programRun.game == pausedGame);
    // The pictures must hold the same number of calls and the same calls in the same order.
    EXPECT_TRUE(fake.lastPicture.count == pausedPicture.count &&
                std::equal(pausedPicture.calls, pausedPicture.calls + pausedPicture.count,
                           fake.lastPicture.calls));
    // F1 was held through the paused ticks, yet the game's `state.running` is still 0 after its
    // release.
    send(MSG_KEYUP, VKEY_F1);
    EXPECT_EQ(programRun.game.state.running, 0);

    send(MSG_KEYDOWN, VKEY_PAUSE);
    // The capture began before P was pressed, so the text is searched for in everything written
    // since then.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("paused: P goes on"), std::string::npos);
    send(MSG_TIMER, 1);
    // A single tick after Pause is enough to change the game again.
    EXPECT_FALSE(programRun.game == pausedGame) << "going on, the game steps again";
}

TEST_F(WindowProcTest, CloseAsksToQuitWithoutDestroyingTheWindow) {
    EXPECT_EQ(send(MSG_CLOSE), 0);
    EXPECT_EQ(fake.quitCount, 1);
    EXPECT_EQ(fake.quitCode, 0);
    EXPECT_FALSE(fake.called("destroyWindow"));
}

// Only the minimized half of the parameter decides the outcome. The row with active state 2 and
// not minimized still sets `windowActive` to 1. Each row first stores the opposite value, so a
// message that changed nothing would fail.
TEST_F(WindowProcTest, ActivationFollowsTheMinimizedStateOnly) {
    struct Case {
        unsigned activeState;
        unsigned minimized;
        unsigned char expected;
    };
    for (Case c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{1, 1, 0}, Case{0, 0, 1}, Case{2, 0, 1}}) {
        windowActive = c.expected ? 0 : 1;
        send(MSG_ACTIVATE, makeWParam(c.activeState, c.minimized));
        EXPECT_EQ(windowActive, c.expected) << c.activeState << "/" << c.minimized;
    }
}

// Both requests return 0 without reaching the default handling.
TEST_F(WindowProcTest, ScreenSaverAndMonitorPowerRequestsAreSwallowed) {
    EXPECT_EQ(send(MSG_SYSCOMMAND, SYSCOMMAND_SCREENSAVE), 0);
    EXPECT_EQ(send(MSG_SYSCOMMAND, SYSCOMMAND_MONITORPOWER), 0);
    EXPECT_EQ(fake.defWindowProcCount, 0);
    // Only those exact commands: anything else takes the default path.
    send(MSG_SYSCOMMAND, SYSCOMMAND_SCREENSAVE + 1);
    send(MSG_SYSCOMMAND, SYSCOMMAND_CLOSE);
    EXPECT_EQ(fake.defWindowProcCount, 2);
}

// Creation makes exactly one platform call: it arms timer 1 with 16 milliseconds.
TEST_F(WindowProcTest, CreationArmsTheFrameTimerWithSixteenMilliseconds) {
    send(MSG_CREATE);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0], "setTimer:1:16");
}

// Each tick kills timer 1 and sets it again at 15 milliseconds before any drawing is done.
TEST_F(WindowProcTest, EachTickReArmsTheTimerBeforeDrawingAndSwapping) {
    send(MSG_TIMER, 1);
    // The frame: its start, the drawing of what the game's step shows, the swap.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"killTimer:1", "setTimer:1:15", "beginFrame",
                                                    "drawPicture", "swapBuffers"}));

    // The identifier in the message is not looked at.
    send(MSG_TIMER, 42);
    EXPECT_EQ(fake.swapCount, 2);
}

// While minimized, the timer is still re-armed on each tick, but no frame is begun and nothing is
// swapped. After the window is restored, one tick gives exactly one frame and one swap.
TEST_F(WindowProcTest, AMinimizedWindowKeepsTickingButDrawsNothing) {
    send(MSG_ACTIVATE, makeWParam(0, 1));
    send(MSG_TIMER, 1);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"killTimer:1", "setTimer:1:15"}));
    send(MSG_ACTIVATE, makeWParam(1, 0));
    send(MSG_TIMER, 1);
    EXPECT_EQ(fake.swapCount, 1);
    EXPECT_EQ(fake.framesBegun, 1);
}

// The projection gets the size carried in the message, 1024 by 700, along with the 800 by 600 view
// that `windowContext` holds.
TEST_F(WindowProcTest, ASizeMessageGivesTheProjectionItsWidthAndHeightAndTheCreationSize) {
    windowContext.viewWidth = 800;
    windowContext.viewHeight = 600;
    send(MSG_SIZE, 0, makeLParam(1024, 700));
    EXPECT_EQ(fake.projectionWidth, 1024);
    EXPECT_EQ(fake.projectionHeight, 700);
    EXPECT_EQ(fake.projectionViewWidth, 800);
    EXPECT_EQ(fake.projectionViewHeight, 600);
}

TEST_F(WindowProcTest, OtherMessagesGoToTheDefaultHandling) {
    send(0x0200); // mouse movement
    EXPECT_EQ(fake.defWindowProcCount, 1);
}

} // namespace
