// Drawing allocates nothing: a whole game frame's and the title screens' drawing run with the
// program's allocation functions counting.
#include "app/window.h"
#include "render/frame.h"
#include "render/look.h"
#include "render/picture.h"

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
    // A picture with every kind of call a frame can have, both title screens among them.
    game::Picture picture;
    picture.add(game::DrawKind::PlayfieldFrame);
    picture.add(game::DrawKind::Ship, 100, 546, 0);
    picture.add(game::DrawKind::Ship, 700, 546, 1);
    for (int i = 0; i < 11; ++i) picture.add(game::DrawKind::Ball, 20 + 70 * i, 100 + 30 * i, i);
    picture.add(game::DrawKind::Shot, 300, 400);
    picture.add(game::DrawKind::Scores);
    picture.scores[0] = 1234567;
    picture.add(game::DrawKind::CreditsScreen);
    picture.add(game::DrawKind::ControlsScreen);
    Look running;
    for (int frame = 0; frame < 6; ++frame) {
        counting = frame >= 2;
        beginFrame();
        drawPicture(picture, nextLook(running, picture));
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
