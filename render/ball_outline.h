// The outline of a ball, squashed where it presses against a wall or the floor. Plain arithmetic,
// kept apart from the OpenGL calls that send it.
#pragma once

namespace render {

constexpr int BALL_OUTLINE_POINTS = 16;

// World units with y still growing downwards; negated only when sent to OpenGL.
struct OutlinePoint {
    float x;
    float y;
};

struct BallRadii {
    float rx;
    float ry;
};

// The radii of the ball whose bounding square has its top-left corner at (x, y), after the
// squash against the left wall, the right wall and the floor.
BallRadii squashBallRadii(float x, float y);

// Fills the 16 outline points of that ball: point 0 lowest, 4 rightmost, 8 highest, 12 leftmost.
void buildBallOutline(float x, float y, OutlinePoint points[BALL_OUTLINE_POINTS]);

} // namespace render
