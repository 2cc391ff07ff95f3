// The one window's bookkeeping that the SDL, browser and offscreen backends share: the class, the
// window, its device context and pixel format, and the messages handed to its procedure.
#include "platform/one_window.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// One call's arguments as recordMessages received them, kept so a test can check both what arrived
// and in what order.
struct Delivered {
    WindowHandle window;
    unsigned message;
    WParam wParam;
    LParam lParam;
};
// Shared by every test in the file; SetUp clears it before each one, so a test's size checks count
// only its own deliveries.
std::vector<Delivered> delivered;

// Returns 42 rather than 0, so a result of 42 proves the call went through the class's procedure
// and not down the path where a message has nowhere to go.
LResult recordMessages(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    delivered.push_back({window, message, wParam, lParam});
    return 42;
}

// Gives the second class a procedure, so its refusal below comes from one class being registered
// already and not from a missing procedure.
LResult otherProcedure(WindowHandle, unsigned, WParam, LParam) {
    return 0;
}

const WindowClass GAME_CLASS{CLASS_STYLE_OWNDC, recordMessages, nullptr, "OpenGL"};

// The format the shell asks for, as app/window.cpp fills it in.
PixelFormatDescriptor gameFormat() {
    // The other fields stay as the descriptor's constructor leaves them; the format cases below
    // change one field at a time from this starting point.
    PixelFormatDescriptor descriptor;
    descriptor.flags =
        PIXEL_FLAG_DRAW_TO_WINDOW | PIXEL_FLAG_SUPPORT_OPENGL | PIXEL_FLAG_DOUBLEBUFFER;
    descriptor.pixelType = PIXEL_TYPE_RGBA;
    descriptor.colorBits = 32;
    descriptor.depthBits = 16;
    return descriptor;
}

class OneWindowRecord : public ::testing::Test {
  protected:
    void SetUp() override { delivered.clear(); }

    // The class must be recorded before the window, because windowMayBeCreated refuses a class
    // name that is not registered.
    WindowHandle makeWindow() {
        recordClass(record, GAME_CLASS);
        return recordWindow(record, 800, 600);
    }

    // gtest builds a new fixture for each test, so every test starts with no class, no window and
    // no device context.
    OneWindow record;
};

TEST_F(OneWindowRecord, OneClassIsRegisteredAndOnlyItsNameForgetsIt) {
    WindowClass unnamed = GAME_CLASS;
    unnamed.className = nullptr;
    WindowClass withoutProcedure = GAME_CLASS;
    withoutProcedure.procedure = nullptr;
    // Both a class name and a procedure are needed before a class can be registered.
    EXPECT_FALSE(classMayBeRegistered(record, unnamed));
    EXPECT_FALSE(classMayBeRegistered(record, withoutProcedure));
    ASSERT_TRUE(classMayBeRegistered(record, GAME_CLASS));
    recordClass(record, GAME_CLASS);

    WindowClass second{0, otherProcedure, nullptr, "Other"};
    EXPECT_FALSE(classMayBeRegistered(record, second)) << "a second class";
    // A null or unknown name fails and leaves the registered class in place, as the next line's
    // success shows.
    EXPECT_FALSE(forgetClass(record, nullptr));
    EXPECT_FALSE(forgetClass(record, "Other"));
    EXPECT_TRUE(forgetClass(record, "OpenGL"));
    EXPECT_FALSE(forgetClass(record, "OpenGL")) << "forgotten already";
    EXPECT_TRUE(classMayBeRegistered(record, second)) << "the name is free again";
}

TEST_F(OneWindowRecord, OneWindowOfTheClassAtATimeWhichKeepsTheClassRegistered) {
    EXPECT_FALSE(windowMayBeCreated(record, "OpenGL")) << "no class yet";
    recordClass(record, GAME_CLASS);
    EXPECT_FALSE(windowMayBeCreated(record, nullptr));
    EXPECT_FALSE(windowMayBeCreated(record, "Other"));
    ASSERT_TRUE(windowMayBeCreated(record, "OpenGL"));

    WindowHandle window = recordWindow(record, 640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->exists);
    EXPECT_EQ(window->procedure, recordMessages) << "the class's procedure";
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 480);
    EXPECT_TRUE(isTheWindow(record, window));
    EXPECT_FALSE(isTheWindow(record, nullptr));
    WindowObject stranger;
    EXPECT_FALSE(isTheWindow(record, &stranger));
    EXPECT_FALSE(windowMayBeCreated(record, "OpenGL")) << "a second window";
    // The class stays registered while its window exists; only after forgetWindow can forgetClass
    // succeed.
    EXPECT_FALSE(forgetClass(record, "OpenGL")) << "while its window exists";

    forgetWindow(record);
    // The old handle stops matching once the window is forgotten, even though the pointer itself
    // is unchanged.
    EXPECT_FALSE(isTheWindow(record, window)) << "a destroyed window's handle";
    EXPECT_TRUE(windowMayBeCreated(record, "OpenGL"));
    EXPECT_TRUE(forgetClass(record, "OpenGL"));
}

TEST_F(OneWindowRecord, TheDeviceContextKeepsItsPixelFormatUntilReleased) {
    EXPECT_EQ(windowDeviceContext(record, nullptr), nullptr);
    WindowHandle window = makeWindow();
    WindowObject stranger;
    EXPECT_EQ(windowDeviceContext(record, &stranger), nullptr);

    DeviceContext deviceContext = windowDeviceContext(record, window);
    ASSERT_NE(deviceContext, nullptr);
    EXPECT_FALSE(readyForRenderContext(deviceContext)) << "no pixel format yet";
    // Index 1 is the only format the window offers, the one chooseWindowPixelFormat returns for an
    // acceptable request.
    ASSERT_TRUE(setWindowPixelFormat(deviceContext, 1));
    EXPECT_TRUE(readyForRenderContext(deviceContext));

    // Asked again, the window's device context is the same one, and its format can't be set anew.
    EXPECT_EQ(windowDeviceContext(record, window), deviceContext);
    EXPECT_TRUE(readyForRenderContext(deviceContext));
    // A second set fails even with the same index: a context's format is set once until it is
    // released.
    EXPECT_FALSE(setWindowPixelFormat(deviceContext, 1));

    EXPECT_FALSE(releaseWindowDeviceContext(record, &stranger, deviceContext));
    EXPECT_FALSE(releaseWindowDeviceContext(record, window, nullptr));
    ASSERT_TRUE(releaseWindowDeviceContext(record, window, deviceContext));
    EXPECT_FALSE(releaseWindowDeviceContext(record, window, deviceContext)) << "released twice";
    // Releasing drops the format, and the released context is then refused a format altogether.
    EXPECT_FALSE(readyForRenderContext(deviceContext));
    EXPECT_EQ(chooseWindowPixelFormat(deviceContext, gameFormat()), 0) << "a released context";
    EXPECT_FALSE(readyForRenderContext(nullptr));

    forgetWindow(record);
    EXPECT_EQ(windowDeviceContext(record, window), nullptr) << "the window is gone";
}

TEST_F(OneWindowRecord, TheWindowOffersOneDoubleBufferedRgbaFormatWithADepthBuffer) {
    struct Case {
        const char* what;
        void (*change)(PixelFormatDescriptor&);
        int expected;
    };
    // Each case changes gameFormat in one way and gives the expected index. For example, 16 colour
    // bits and a 24-bit depth buffer still get format 1, but 48 colour bits or a 32-bit depth
    // buffer get 0. A single-buffered request also gets format 1, so the flag is not held against
    // the window's one double-buffered format.
    const Case cases[] = {
        {"the game's own", [](PixelFormatDescriptor&) {}, 1},
        {"16 colour bits", [](PixelFormatDescriptor& d) { d.colorBits = 16; }, 1},
        {"a 24-bit depth buffer", [](PixelFormatDescriptor& d) { d.depthBits = 24; }, 1},
        {"single-buffered", [](PixelFormatDescriptor& d) { d.flags &= ~PIXEL_FLAG_DOUBLEBUFFER; },
         1},
        {"not for a window", [](PixelFormatDescriptor& d) { d.flags = PIXEL_FLAG_SUPPORT_OPENGL; },
         0},
        {"without OpenGL", [](PixelFormatDescriptor& d) { d.flags = PIXEL_FLAG_DRAW_TO_WINDOW; },
         0},
        {"colour-indexed", [](PixelFormatDescriptor& d) { d.pixelType = 1; }, 0},
        {"more than 32 colour bits", [](PixelFormatDescriptor& d) { d.colorBits = 48; }, 0},
        {"a 32-bit depth buffer", [](PixelFormatDescriptor& d) { d.depthBits = 32; }, 0},
        {"a stencil buffer", [](PixelFormatDescriptor& d) { d.stencilBits = 8; }, 0},
        {"an accumulation buffer", [](PixelFormatDescriptor& d) { d.accumBits = 32; }, 0},
        {"auxiliary buffers", [](PixelFormatDescriptor& d) { d.auxBuffers = 1; }, 0},
    };
    DeviceContext deviceContext = windowDeviceContext(record, makeWindow());
    ASSERT_NE(deviceContext, nullptr);
    for (const Case& c : cases) {
        PixelFormatDescriptor descriptor = gameFormat();
        c.change(descriptor);
        // The case's name goes into the failure message, so a failing case can be told apart from
        // the others.
        EXPECT_EQ(chooseWindowPixelFormat(deviceContext, descriptor), c.expected) << c.what;
    }
    EXPECT_EQ(chooseWindowPixelFormat(nullptr, gameFormat()), 0);
    // 0 means no format was found, so it cannot be set; 2 lies past the one format offered.
    EXPECT_FALSE(setWindowPixelFormat(deviceContext, 0));
    EXPECT_FALSE(setWindowPixelFormat(deviceContext, 2)) << "a format the window never offered";
    EXPECT_FALSE(setWindowPixelFormat(nullptr, 1));
}

TEST_F(OneWindowRecord, MessagesReachTheWindowsProcedureWithTheirResult) {
    WindowHandle window = makeWindow();
    // sendToWindow calls the window's procedure directly and hands back its result, here
    // recordMessages' 42.
    EXPECT_EQ(sendToWindow(window, MSG_SIZE, 7, makeLParam(800, 600)), 42);
    Message message{window, MSG_TIMER, 1, 0};
    // dispatchMessage finds the procedure through the message's window, so the same procedure gets
    // it.
    EXPECT_EQ(dispatchMessage(message), 42);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].window, window);
    EXPECT_EQ(delivered[0].message, MSG_SIZE);
    EXPECT_EQ(delivered[0].wParam, 7u);
    EXPECT_EQ(delivered[0].lParam, makeLParam(800, 600));
    EXPECT_EQ(delivered[1].message, MSG_TIMER);
    EXPECT_EQ(delivered[1].wParam, 1u);

    // Nowhere to go: nothing is called, and the result is 0.
    WindowObject withoutProcedure;
    EXPECT_EQ(sendToWindow(nullptr, MSG_CLOSE, 0, 0), 0);
    EXPECT_EQ(sendToWindow(&withoutProcedure, MSG_CLOSE, 0, 0), 0);
    // A default Message has no window, so it reaches no procedure and gives 0.
    EXPECT_EQ(dispatchMessage(Message{}), 0);
    // Still two: none of the undeliverable messages reached recordMessages.
    EXPECT_EQ(delivered.size(), 2u);
}

TEST(WindowKeyMessages, KeysGoToTheGameOrToTheSystemWithTheirPreviousState) {
    struct Case {
        bool down, systemKey;
        unsigned expected;
    };
    const Case cases[] = {
        {true, false, MSG_KEYDOWN},
        {false, false, MSG_KEYUP},
        {true, true, MSG_SYSKEYDOWN},
        {false, true, MSG_SYSKEYUP},
    };
    // The four combinations of a key going down or up, for the game or for the system.
    for (const Case& c : cases)
        EXPECT_EQ(keyMessage(c.down, c.systemKey), c.expected)
            << "down " << c.down << ", system " << c.systemKey;
    // A repeat count of 1; bit 30 set for a key that was down already.
    EXPECT_EQ(keyMessageLParam(false), 1);
    // 0x40000001 is bit 30 (0x40000000) plus the repeat count of 1.
    EXPECT_EQ(keyMessageLParam(true), 0x40000001);
}

} // namespace
