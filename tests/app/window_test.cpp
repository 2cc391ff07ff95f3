// Opening and closing the game window: every failure's message, caption and icon, and what was
// released before the user read it.
#include "app/shell.h"
#include "app/window.h"
#include "tests/app/fake_platform.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace app;
using namespace platform;

namespace {

// The fixture resets the fake before each test. `open` always asks for an 800 by 600 window at 32
// bits, and `onlyBox` expects exactly one message box to have been shown.
class GameWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { resetFakePlatform(); }
    bool open(unsigned char fullscreen) {
        return openGameWindow("TITLE", 800, 600, 32, fullscreen);
    }
    const ShownBox& onlyBox() {
        EXPECT_EQ(fake.boxes.size(), 1u);
        return fake.boxes.back();
    }
};

// Naming a step in `fake.failing` makes the fake's call of that name fail.
struct OpenFailure {
    const char* failingStep;
    const char* message;
};

// The rows follow the order of the steps. For each one, the class is unregistered, and any window
// or context already made is released, all before the single error box appears. Afterwards, all
// three handles in `windowContext` are null.
TEST_F(GameWindowTest, EveryFailureFromWindowCreationOnReleasesFirstThenTellsTheUser) {
    const OpenFailure cases[] = {
        {"createWindowEx", "Window Creation Error."},
        {"getDC", "Can't Create A GL Device Context."},
        {"choosePixelFormat", "Can't Find A Suitable PixelFormat."},
        {"setPixelFormat", "Can't Set The PixelFormat."},
        {"createContext", "Can't Create A GL Rendering Context."},
        {"makeCurrent", "Can't Activate The GL Rendering Context."},
        {"initFixedState", "Initialization Failed."},
    };
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.message);
        // `SetUp` runs once per test, so each row resets the fake itself.
        resetFakePlatform();
        fake.failing.insert(c.failingStep);
        EXPECT_FALSE(open(0));
        const ShownBox& box = onlyBox();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, "ERROR");
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_EQ(box.icon, MessageIcon::Exclamation);
        // `indexOf` gives a position in the fake's call log, where a shown box is logged as "box:"
        // followed by its text.
        int shown = fake.indexOf(std::string("box:") + c.message);
        int unregistered = fake.indexOf("unregisterClass");
        ASSERT_GE(unregistered, 0);
        EXPECT_LT(unregistered, shown);
        // Whatever had been made is gone before the message, and nothing is left behind.
        bool windowMade = std::string(c.failingStep) != "createWindowEx";
        bool contextMade =
            fake.called("createContext") && std::string(c.failingStep) != "createContext";
        if (windowMade) {
            EXPECT_LT(fake.indexOf("destroyWindow"), shown);
        }
        if (contextMade) {
            EXPECT_LT(fake.indexOf("deleteContext"), shown);
        }
        EXPECT_EQ(windowContext.windowHandle, nullptr);
        EXPECT_EQ(windowContext.deviceContext, nullptr);
        EXPECT_EQ(windowContext.renderContext, nullptr);
    }
}

// A windowed open shows no box and registers and creates the "OpenGL" class with `windowProc` as
// its procedure. The window is not destroyed.
TEST_F(GameWindowTest, AWindowOpensReadyToDrawWithTheClassTitleAndFramedSizeAsAsked) {
    ASSERT_TRUE(open(0));
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(fake.lastClass.style, 0x23u);
    EXPECT_EQ(fake.lastClass.procedure, &windowProc);
    EXPECT_EQ(fake.lastClass.icon, SystemIcon::WinLogo);
    EXPECT_EQ(fake.lastClass.cursor, SystemCursor::Arrow);
    EXPECT_EQ(fake.lastClassName, "OpenGL");
    EXPECT_EQ(fake.lastCreateClassName, "OpenGL");
    EXPECT_EQ(fake.lastTitle, "TITLE");
    EXPECT_EQ(fake.lastCreateStyle, WINDOW_STYLE_OVERLAPPEDWINDOW | WINDOW_STYLE_CLIPSIBLINGS |
                                        WINDOW_STYLE_CLIPCHILDREN);
    EXPECT_EQ(fake.lastCreateExStyle, WINDOW_EXSTYLE_APPWINDOW | WINDOW_EXSTYLE_WINDOWEDGE);
    // The window is sized so that its client area, inside the frame, is 800 by 600.
    EXPECT_EQ(fake.lastCreateWidth, 800 + FAKE_FRAME_LEFT + FAKE_FRAME_RIGHT);
    EXPECT_EQ(fake.lastCreateHeight, 600 + FAKE_FRAME_TOP + FAKE_FRAME_BOTTOM);
    // Shown and focused, then the view over the client area, then the state drawing needs.
    const char* order[] = {
        "makeCurrent",           "showWindow",     "setForegroundWindow", "setFocus",
        "setProjection:800x600", "initFixedState", "loadFontTexture"};
    // Each step must come before the next one, so the loop checks the whole order one pair at a
    // time.
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(fake.indexOf(order[i - 1]), fake.indexOf(order[i])) << order[i];
    EXPECT_EQ(fake.projectionViewWidth, 800);
    EXPECT_EQ(fake.projectionViewHeight, 600);
    EXPECT_FALSE(fake.called("destroyWindow"));
}

// A failed registration happens before any display mode is asked for, even in full screen, and
// nothing is unregistered because nothing was registered.
TEST_F(GameWindowTest, ClassRegistrationFailureReleasesNothing) {
    fake.failing.insert("registerClass");
    EXPECT_FALSE(open(1));
    const ShownBox& box = onlyBox();
    EXPECT_EQ(box.text, "Failed To Register The Window Class.");
    EXPECT_EQ(box.caption, "ERROR");
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
    EXPECT_FALSE(fake.called("unregisterClass"));
    EXPECT_FALSE(fake.modeRequested);
}

// Answering No to the yes/no box brings a second box saying the program will close. No window is
// created and the class is not unregistered.
TEST_F(GameWindowTest, RefusedFullScreenModeAnsweredNoClosesBeforeAnyWindow) {
    fake.failing.insert("changeDisplaySettings");
    // `fake.answers` holds the reply the fake gives to the next yes/no box.
    fake.answers.push_back(MessageAnswer::No);
    EXPECT_FALSE(open(1));
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].text, "The Requested Fullscreen Mode Is Not Supported By\nYour Video "
                                  "Card. Use Windowed Mode Instead?");
    EXPECT_EQ(fake.boxes[0].caption, "Open GL");
    EXPECT_EQ(fake.boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(fake.boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(fake.boxes[1].text, "Program Will Now Close.");
    EXPECT_EQ(fake.boxes[1].caption, "ERROR");
    EXPECT_EQ(fake.boxes[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(fake.boxes[1].icon, MessageIcon::Stop);
    EXPECT_FALSE(fake.called("createWindowEx"));
    EXPECT_FALSE(fake.called("unregisterClass"));
}

// Answering Yes opens the framed window with its usual styles, keeps the cursor shown and leaves
// `windowContext.fullscreen` at 0.
TEST_F(GameWindowTest, RefusedFullScreenModeAnsweredYesCarriesOnAsAWindow) {
    fake.failing.insert("changeDisplaySettings");
    fake.answers.push_back(MessageAnswer::Yes);
    open(1);
    EXPECT_EQ(fake.lastCreateStyle, WINDOW_STYLE_OVERLAPPEDWINDOW | WINDOW_STYLE_CLIPSIBLINGS |
                                        WINDOW_STYLE_CLIPCHILDREN);
    EXPECT_EQ(fake.lastCreateExStyle, WINDOW_EXSTYLE_APPWINDOW | WINDOW_EXSTYLE_WINDOWEDGE);
    EXPECT_FALSE(fake.called("hideCursor"));
    // The desktop mode was never changed, so closing leaves it alone.
    EXPECT_FALSE(fake.called("restoreDisplayMode"));
    EXPECT_EQ(windowContext.fullscreen, 0);
}

// The failing pixel format lets the test look at the full-screen path up to the error. A pop-up
// window exactly 800 by 600, with no frame added, is created after the mode change and after the
// cursor is hidden. The mode is restored and the cursor shown again before the error box appears.
TEST_F(GameWindowTest, FullScreenAsksForTheModeAndRestoresItBeforeAnyLaterMessage) {
    fake.failing.insert("choosePixelFormat");
    EXPECT_FALSE(open(1));
    ASSERT_TRUE(fake.modeRequested);
    EXPECT_EQ(fake.lastMode.size, 148);
    EXPECT_EQ(fake.lastMode.pelsWidth, 800u);
    EXPECT_EQ(fake.lastMode.pelsHeight, 600u);
    EXPECT_EQ(fake.lastMode.bitsPerPel, 32u);
    EXPECT_EQ(fake.lastMode.displayFrequency, 60u);
    EXPECT_EQ(fake.lastMode.fields, 0x1C0000u);
    EXPECT_EQ(fake.lastCreateStyle,
              WINDOW_STYLE_POPUP | WINDOW_STYLE_CLIPSIBLINGS | WINDOW_STYLE_CLIPCHILDREN);
    EXPECT_EQ(fake.lastCreateExStyle, WINDOW_EXSTYLE_APPWINDOW);
    EXPECT_EQ(fake.lastCreateWidth, 800);
    EXPECT_EQ(fake.lastCreateHeight, 600);
    int hidden = fake.indexOf("hideCursor");
    int restored = fake.indexOf("restoreDisplayMode");
    int shown = fake.indexOf("box:Can't Find A Suitable PixelFormat.");
    EXPECT_LT(fake.indexOf("changeDisplaySettings"), hidden);
    EXPECT_LT(hidden, fake.indexOf("createWindowEx"));
    EXPECT_LT(restored, shown);
    EXPECT_LT(fake.indexOf("showCursor"), shown);
}

// The timer is armed only after the window exists, and the pixel format asks for 32 colour bits,
// 16 depth bits and no alpha, stencil or accumulation bits.
TEST_F(GameWindowTest, TheWindowIsCreatedAfterTheModeAndArmsTheFrameTimer) {
    open(0);
    EXPECT_LT(fake.indexOf("registerClass"), fake.indexOf("createWindowEx"));
    EXPECT_LT(fake.indexOf("createWindowEx"), fake.indexOf("setTimer:1:16"));
    EXPECT_EQ(fake.lastDescriptor.size, 40);
    EXPECT_EQ(fake.lastDescriptor.version, 1);
    EXPECT_EQ(fake.lastDescriptor.flags, 0x25u);
    EXPECT_EQ(fake.lastDescriptor.pixelType, PIXEL_TYPE_RGBA);
    EXPECT_EQ(fake.lastDescriptor.colorBits, 32);
    EXPECT_EQ(fake.lastDescriptor.depthBits, 16);
    EXPECT_EQ(fake.lastDescriptor.alphaBits, 0);
    EXPECT_EQ(fake.lastDescriptor.stencilBits, 0);
    EXPECT_EQ(fake.lastDescriptor.accumBits, 0);
    EXPECT_EQ(fake.lastDescriptor.layerType, LAYER_MAIN_PLANE);
}

// Each round goes to full screen and back. The rect is read through `getWindowRect`, as the call
// log in the next test shows, and the window returns to the place the player moved it to.
TEST_F(GameWindowTest, AltEnterSwitchesToTheStartUpsFullScreenAndBackToTheSameWindow) {
    ASSERT_TRUE(open(0));
    const unsigned framedStyle =
        WINDOW_STYLE_OVERLAPPEDWINDOW | WINDOW_STYLE_CLIPSIBLINGS | WINDOW_STYLE_CLIPCHILDREN;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The player has moved the window: it comes back there.
        const Rect moved{40 * round, 30, 40 * round + fake.lastCreateWidth,
                         30 + fake.lastCreateHeight};
        fake.windowRect = moved;
        fake.calls.clear();
        fake.modeRequested = false;
        switchFullscreen();
        EXPECT_EQ(windowContext.fullscreen, 1);
        // Switching uses the same 800 by 600 by 32 mode that start-up asks for. The styles change
        // only after the display does, and the window is placed only after the styles change.
        ASSERT_TRUE(fake.modeRequested);
        EXPECT_EQ(fake.lastMode.pelsWidth, 800u);
        EXPECT_EQ(fake.lastMode.pelsHeight, 600u);
        EXPECT_EQ(fake.lastMode.bitsPerPel, 32u);
        // The pop-up that the start-up's Yes makes, over the whole switched display.
        EXPECT_EQ(fake.lastStyle,
                  WINDOW_STYLE_POPUP | WINDOW_STYLE_CLIPSIBLINGS | WINDOW_STYLE_CLIPCHILDREN);
        EXPECT_EQ(fake.lastExStyle, WINDOW_EXSTYLE_APPWINDOW);
        EXPECT_EQ(fake.lastPlace.left, 0);
        EXPECT_EQ(fake.lastPlace.top, 0);
        EXPECT_EQ(fake.lastPlace.right, 800);
        EXPECT_EQ(fake.lastPlace.bottom, 600);
        EXPECT_LT(fake.indexOf("changeDisplaySettings"), fake.indexOf("setWindowStyles"));
        EXPECT_LT(fake.indexOf("setWindowStyles"), fake.indexOf("setWindowPos"));
        EXPECT_TRUE(fake.called("hideCursor"));

        fake.calls.clear();
        switchFullscreen();
        EXPECT_EQ(windowContext.fullscreen, 0);
        EXPECT_EQ(fake.lastStyle, framedStyle);
        EXPECT_EQ(fake.lastExStyle, WINDOW_EXSTYLE_APPWINDOW | WINDOW_EXSTYLE_WINDOWEDGE);
        EXPECT_EQ(fake.lastPlace.left, moved.left);
        EXPECT_EQ(fake.lastPlace.top, moved.top);
        EXPECT_EQ(fake.lastPlace.right, moved.right);
        EXPECT_EQ(fake.lastPlace.bottom, moved.bottom);
        // The desktop's mode comes back before the window takes its frame again.
        EXPECT_LT(fake.indexOf("restoreDisplayMode"), fake.indexOf("setWindowStyles"));
        EXPECT_TRUE(fake.called("showCursor"));
    }
    // A game that started full screen comes back to the window it would have opened.
    resetFakePlatform();
    ASSERT_TRUE(open(1));
    switchFullscreen();
    EXPECT_EQ(windowContext.fullscreen, 0);
    EXPECT_EQ(fake.lastStyle, framedStyle);
    EXPECT_EQ(fake.lastPlace.left, 0);
    EXPECT_EQ(fake.lastPlace.top, 0);
    EXPECT_EQ(fake.lastPlace.right, 800 + FAKE_FRAME_LEFT + FAKE_FRAME_RIGHT);
    EXPECT_EQ(fake.lastPlace.bottom, 600 + FAKE_FRAME_TOP + FAKE_FRAME_BOTTOM);
    // Ending in full screen restores the display, as after the start-up's Yes.
    switchFullscreen();
    fake.calls.clear();
    closeGameWindow();
    EXPECT_EQ(fake.calls.front(), "restoreDisplayMode");
}

// When the mode is refused, only the window rect is read and the mode asked for. Nothing else
// changes, a note goes to stderr and no box is shown.
TEST_F(GameWindowTest, ADisplayWithoutTheModeKeepsTheWindowAsItIs) {
    ASSERT_TRUE(open(0));
    fake.calls.clear();
    fake.failing.insert("changeDisplaySettings");
    testing::internal::CaptureStderr();
    switchFullscreen();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("stays in its window"),
              std::string::npos);
    EXPECT_EQ(windowContext.fullscreen, 0);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"getWindowRect", "changeDisplaySettings"}));
    EXPECT_TRUE(fake.boxes.empty());
}

struct ReleaseFailure {
    const char* failingStep;
    const char* message;
};

// Each release step that fails shows its own "SHUTDOWN ERROR" box, yet all five steps still run in
// order. Because the game is full screen, restoring the display mode and showing the cursor come
// first.
TEST_F(GameWindowTest, EveryReleaseFailureIsToldAndTheReleaseGoesOn) {
    const ReleaseFailure cases[] = {
        {"releaseCurrent", "Release Of DC And RC Failed."},
        {"deleteContext", "Release Rendering Context Failed."},
        {"releaseDC", "Release Device Context Failed."},
        {"destroyWindow", "Could Not Release hWnd."},
        {"unregisterClass", "Could Not Unregister Class."},
    };
    for (const ReleaseFailure& c : cases) {
        SCOPED_TRACE(c.message);
        resetFakePlatform();
        windowContext.fullscreen = 1;
        // The handles are set to the fake's address only so that they are non-null and
        // `closeGameWindow` tries to release each one.
        windowContext.windowHandle = reinterpret_cast<WindowHandle>(&fake);
        windowContext.deviceContext = reinterpret_cast<DeviceContext>(&fake);
        windowContext.renderContext = reinterpret_cast<RenderContext>(&fake);
        fake.failing.insert(c.failingStep);
        closeGameWindow();
        const ShownBox& box = onlyBox();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, "SHUTDOWN ERROR");
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_EQ(box.icon, MessageIcon::Information);
        EXPECT_EQ(fake.calls.front(), "restoreDisplayMode");
        EXPECT_EQ(fake.calls[1], "showCursor");
        for (const char* step :
             {"releaseCurrent", "deleteContext", "releaseDC", "destroyWindow", "unregisterClass"})
            EXPECT_TRUE(fake.called(step)) << step;
        EXPECT_LT(fake.indexOf("releaseCurrent"), fake.indexOf("deleteContext"));
        EXPECT_LT(fake.indexOf("deleteContext"), fake.indexOf("releaseDC"));
        EXPECT_LT(fake.indexOf("releaseDC"), fake.indexOf("destroyWindow"));
        EXPECT_LT(fake.indexOf("destroyWindow"), fake.indexOf("unregisterClass"));
    }
}

// A windowed close neither restores the mode nor shows the cursor, but the class is always
// unregistered.
TEST_F(GameWindowTest, ClosingAWindowedGameLeavesTheDisplayModeAlone) {
    windowContext.fullscreen = 0;
    closeGameWindow();
    EXPECT_FALSE(fake.called("restoreDisplayMode"));
    EXPECT_FALSE(fake.called("showCursor"));
    // Handles never made are not released.
    EXPECT_FALSE(fake.called("deleteContext"));
    EXPECT_FALSE(fake.called("releaseDC"));
    EXPECT_FALSE(fake.called("destroyWindow"));
    EXPECT_TRUE(fake.called("unregisterClass"));
}

} // namespace
