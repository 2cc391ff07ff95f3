// The offscreen backend's window keeps the rules of the windows the desktop and browser backends
// make, so a shell that the tools and render tests run here runs there too. Nothing here draws:
// every call below fails or succeeds before EGL is reached.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// Every message recordMessages received, in order; SetUp clears it so each test starts from none.
std::vector<unsigned> delivered;

LResult recordMessages(WindowHandle, unsigned message, WParam, LParam) {
    delivered.push_back(message);
    return 0;
}

// The one format the window offers; choosePixelFormat gives it index 1, and any change to it gets
// 0.
PixelFormatDescriptor gameFormat() {
    PixelFormatDescriptor descriptor;
    descriptor.flags =
        PIXEL_FLAG_DRAW_TO_WINDOW | PIXEL_FLAG_SUPPORT_OPENGL | PIXEL_FLAG_DOUBLEBUFFER;
    descriptor.pixelType = PIXEL_TYPE_RGBA;
    descriptor.colorBits = 32;
    descriptor.depthBits = 16;
    return descriptor;
}

class OffscreenWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        delivered.clear();
        // Creating the window sends MSG_CREATE before createWindowEx returns, so delivered already
        // holds it when a test begins.
        ASSERT_TRUE(registerClass(windowClass));
        window = createWindowEx(0, "OpenGL", "TEST", WINDOW_STYLE_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                getModuleHandle());
        ASSERT_NE(window, nullptr);
    }
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    void TearDown() override {
        destroyWindow(window);
        unregisterClass("OpenGL", getModuleHandle());
    }

    WindowClass windowClass{CLASS_STYLE_OWNDC, recordMessages, getModuleHandle(), "OpenGL"};
    WindowHandle window = nullptr;
};

TEST_F(OffscreenWindow, IsCreatedOnceWithItsCreateMessageAndKeepsItsClass) {
    EXPECT_EQ(delivered, std::vector<unsigned>{MSG_CREATE});
    // Only one window can exist at a time.
    EXPECT_EQ(createWindowEx(0, "OpenGL", "TEST", 0, 0, 0, 800, 600, getModuleHandle()), nullptr)
        << "a second window";
    EXPECT_FALSE(unregisterClass("OpenGL", getModuleHandle())) << "while the window exists";
    ASSERT_TRUE(destroyWindow(window));
    // A zero width is refused, since the window is backed by a pbuffer that needs a size.
    EXPECT_EQ(createWindowEx(0, "OpenGL", "TEST", 0, 0, 0, 0, 600, getModuleHandle()), nullptr)
        << "a pbuffer needs a size";
    window = createWindowEx(0, "OpenGL", "TEST", 0, 0, 0, 320, 200, getModuleHandle());
    EXPECT_NE(window, nullptr);
}

TEST_F(OffscreenWindow, DispatchedMessagesReachTheProcedure) {
    dispatchMessage(Message{window, MSG_SIZE, 0, makeLParam(320, 200)});
    dispatchMessage(Message{window, MSG_CLOSE, 0, 0});
    EXPECT_EQ(delivered, (std::vector<unsigned>{MSG_CREATE, MSG_SIZE, MSG_CLOSE}));
}

TEST_F(OffscreenWindow, OffersOnlyTheFormatTheOtherWindowsOffer) {
    DeviceContext deviceContext = getDC(window);
    ASSERT_NE(deviceContext, nullptr);
    // Adding stencil bits or dropping OpenGL support below gives 0: nothing but an exact match is
    // accepted.
    EXPECT_EQ(choosePixelFormat(deviceContext, gameFormat()), 1);
    PixelFormatDescriptor withStencil = gameFormat();
    withStencil.stencilBits = 8;
    EXPECT_EQ(choosePixelFormat(deviceContext, withStencil), 0);
    PixelFormatDescriptor notForOpenGL = gameFormat();
    notForOpenGL.flags = PIXEL_FLAG_DRAW_TO_WINDOW;
    EXPECT_EQ(choosePixelFormat(deviceContext, notForOpenGL), 0);
    EXPECT_TRUE(releaseDC(window, deviceContext));
}

TEST_F(OffscreenWindow, MakesNoContextWithoutAPixelFormatWhichIsSetOnce) {
    DeviceContext deviceContext = getDC(window);
    ASSERT_NE(deviceContext, nullptr);
    // A context needs a pixel format set first.
    EXPECT_EQ(createContext(deviceContext), nullptr) << "no pixel format set";
    ASSERT_TRUE(setPixelFormat(deviceContext, 1, gameFormat()));
    // The window keeps one device context, so getDC hands back the same one.
    EXPECT_EQ(getDC(window), deviceContext);
    EXPECT_FALSE(setPixelFormat(deviceContext, 1, gameFormat()))
        << "set again through the same window's device context";
    EXPECT_TRUE(releaseDC(window, deviceContext));
    // Once released, that device context can no longer make a context.
    EXPECT_EQ(createContext(deviceContext), nullptr) << "a released device context";
}

} // namespace
