// Drawing allocates nothing: a whole game frame's and the title screens' drawing run with the
// program's allocation functions counting.
#include "app/window.h"
#include "render/frame.h"
#include "render/shapes.h"
#include "render/text.h"

#include "tests/support/counting_allocator.h"
#include <GL/gl.h>

#include <gtest/gtest.h>

using allocation_count::allocations;
using allocation_count::counting;
using namespace render;

namespace {

TEST(NoAllocation, DrawingAFrameAllocatesNothing) {
    ASSERT_TRUE(app::openGameWindow("ALLOCATION TEST", 800, 600, 32, 0));

    // The first two frames (the second starts from the state the first leaves) let the OpenGL
    // driver build what it keeps for such frames; the driver's own allocations are not the
    // drawing's.
    for (int frame = 0; frame < 6; ++frame) {
        counting = frame >= 2;
        beginFrame();
        drawPlayfieldFrame();
        drawShip(100, 546, 0.5f, 1.0f, 0.75f, 9.3f);
        drawShip(700, 546, 1.0f, 0.75f, 0.5f, 9.3f);
        for (int i = 0; i < 11; ++i) drawBall(20 + 70 * i, 100 + 30 * i, i);
        drawShot(300, 400);
        drawShot(500, 200);
        drawScores(1234567, 0, false);
        drawCreditsScreen();
        drawControlsScreen();
        glFinish();
    }
    counting = false;
    EXPECT_EQ(allocations, 0);

    // The counter itself works.
    counting = true;
    delete new int(1);
    counting = false;
    EXPECT_EQ(allocations, 1);
    app::closeGameWindow();
}

} // namespace
