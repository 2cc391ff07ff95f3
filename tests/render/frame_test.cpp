// One real frame drawn into an offscreen Mesa context, read back pixel by pixel. Where things
// should land is worked out here from the camera and the projection, not from earlier pictures.
#include "app/shell.h"
#include "app/window.h"
#include "game/game.h"
#include "render/frame.h"
#include "render/look.h"
#include "tests/render/projection.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

using namespace app;

namespace {

// Opening the window ends its set-up by seeding the game from the clock and resetting it, so the
// attract mode has balls at random places before the first frame.
TEST(StartUp, OpeningTheWindowStartsTheFirstGameFromTheClock) {
    programRun = FrameRun{};
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    ASSERT_TRUE(openGameWindow("START-UP TEST", 800, 600, 32, 0));
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    closeGameWindow();
    const game::Game opened = programRun.game;
    for (const game::Ball& ball : opened.state.balls) EXPECT_EQ(ball.parked, 1);

    bool matched = false;
    for (std::uint32_t seed = before; seed <= after && !matched; ++seed) {
        game::Game fromSeed;
        game::seedRandom(fromSeed, seed);
        game::resetGame(fromSeed);
        matched = fromSeed == opened;
    }
    EXPECT_TRUE(matched) << "no second from " << before << " to " << after << " gives this game";
}

class FrameTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openGameWindow("RENDER TEST", 800, 600, 32, 0)); }
    static void TearDownTestSuite() { closeGameWindow(); }
    void SetUp() override { resizeView(800, 600); }
};

TEST_F(FrameTest, TheBackgroundCoversThePlayfieldAndTheClearColourSurroundsIt) {
    // The frame's start alone, before any of the game is drawn over it.
    render::beginFrame();
    glFinish();
    Pixels frame = readFrame();

    // The background quad lies half a unit behind the game's plane.
    ScreenPoint topLeft = project({0.0, 0.0, -0.5});
    ScreenPoint bottomRight = project({8.0, -6.0, -0.5});
    ASSERT_LT(topLeft.x, bottomRight.x);
    const Rgb background{0, 0, 77}; // 0.3 of full blue
    for (double fx : {0.02, 0.5, 0.98}) {
        for (double fy : {0.02, 0.5, 0.98}) {
            int x = static_cast<int>(topLeft.x + fx * (bottomRight.x - topLeft.x));
            int y = static_cast<int>(topLeft.y + fy * (bottomRight.y - topLeft.y));
            EXPECT_TRUE(near(frame.at(x, y), background, 1)) << x << "," << y;
        }
    }
    const Rgb clear{0, 0, 0};
    int midX = static_cast<int>((topLeft.x + bottomRight.x) / 2);
    int midY = static_cast<int>((topLeft.y + bottomRight.y) / 2);
    EXPECT_TRUE(near(frame.at(static_cast<int>(topLeft.x) - 4, midY), clear, 0));
    EXPECT_TRUE(near(frame.at(static_cast<int>(bottomRight.x) + 4, midY), clear, 0));
    EXPECT_TRUE(near(frame.at(midX, static_cast<int>(topLeft.y) - 4), clear, 0));
    EXPECT_TRUE(near(frame.at(midX, static_cast<int>(bottomRight.y) + 4), clear, 0));
}

TEST_F(FrameTest, AFrameLeavesTheStateEveryDrawingStartsFrom) {
    renderFrame(programRun);
    GLint value[4];
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, value);
    EXPECT_EQ(value[0], GL_LEQUAL);
    glGetIntegerv(GL_SHADE_MODEL, value);
    EXPECT_EQ(value[0], GL_SMOOTH);
    glGetIntegerv(GL_CULL_FACE_MODE, value);
    EXPECT_EQ(value[0], GL_FRONT_AND_BACK);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, value);
    EXPECT_EQ(value[0], GL_NICEST);
    glGetIntegerv(GL_MATRIX_MODE, value);
    EXPECT_EQ(value[0], GL_MODELVIEW);
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_FLOAT_EQ(clearColour[3], 0.5f);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
}

TEST_F(FrameTest, TheFrameStartUndoesWhatTheLastFrameLeftOn) {
    // What drawing may leave behind: text's blend function, blending and texturing on, a moved
    // model-view matrix; lighting and a switched-off depth test, which nothing should leave.
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTranslatef(1.0f, 2.0f, 3.0f);

    render::beginFrame();

    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Additive: whatever switches blending on adds its colour, by its alpha, onto what is there.
    GLint source = 0;
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE);
    // The model-view matrix is the camera's alone: looking down -z from (4, -3, 7.8).
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    const GLfloat camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -4.0f, 3.0f, -7.8f, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelView[i], camera[i], 1e-6) << "element " << i;
}

TEST_F(FrameTest, AdditiveBlendingAtTheFrameStartAddsOntoTheBackground) {
    render::beginFrame();
    // Half of pure red at alpha 0.5 over the dark blue background, in front of it.
    glEnable(GL_BLEND);
    glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GL_QUADS);
    glVertex3f(3.0f, -2.0f, 0.0f);
    glVertex3f(5.0f, -2.0f, 0.0f);
    glVertex3f(5.0f, -4.0f, 0.0f);
    glVertex3f(3.0f, -4.0f, 0.0f);
    glEnd();
    glFinish();
    Pixels frame = readFrame();
    ScreenPoint middle = project({4.0, -3.0, 0.0});
    EXPECT_TRUE(
        near(frame.at(static_cast<int>(middle.x), static_cast<int>(middle.y)), {128, 0, 77}, 1));
}

TEST_F(FrameTest, ResizingKeepsTheCreationAspectAndAZeroHeightBecomesOne) {
    resizeView(640, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 1);

    resizeView(1000, 400);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1000);
    EXPECT_EQ(viewport[3], 400);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    double focal = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    EXPECT_NEAR(projection[0], focal / (800.0 / 600.0), 1e-5);
    EXPECT_NEAR(projection[5], focal, 1e-5);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST(SpinAngle, WrapsAboveThreeHundredSixtyInSinglePrecision) {
    float angle = 356.5f;
    render::advanceSpinAngle(angle);
    EXPECT_EQ(angle, (356.5f + 9.3f) - 360.0f);
    EXPECT_NEAR(angle, 5.8, 1e-4);

    angle = 0.0f;
    for (int frame = 0; frame < 10000; ++frame) {
        render::advanceSpinAngle(angle);
        ASSERT_LE(angle, 360.0f);
        ASSERT_GE(angle, 0.0f);
    }
}

} // namespace
