#include "render/ball_outline.h"

#include <cmath>

namespace render {

namespace {

constexpr float BALL_RADIUS = 0.125f;
// Single-precision pi / 16; point k lies at 2k times it.
constexpr float HALF_POINT_ANGLE = 0.19634955f;
// The squash limits, a little inside the walls' and the floor's surfaces.
constexpr float LEFT_LIMIT = 0.1125f;
constexpr float RIGHT_LIMIT = 7.8875f;
constexpr float FLOOR_LIMIT = 5.3975f;
constexpr float SQUASH_GROWTH = 0.02f;

float pointAngle(int k) {
    return static_cast<float>(2 * k) * HALF_POINT_ANGLE;
}

} // namespace

BallRadii squashBallRadii(float x, float y) {
    float cx = x + BALL_RADIUS;
    float cy = y + BALL_RADIUS;
    BallRadii radii{BALL_RADIUS, BALL_RADIUS};
    // Each unsquashed point that passes a limit widens the ball across and pins it along; the
    // tests run in this order and overwrite one another, which decides the shape in a corner.
    for (int k = 0; k < BALL_OUTLINE_POINTS; ++k) {
        float px = cx + BALL_RADIUS * std::sin(pointAngle(k));
        float py = cy + BALL_RADIUS * std::cos(pointAngle(k));
        if (px <= LEFT_LIMIT) {
            radii.ry = radii.ry + SQUASH_GROWTH;
            radii.rx = cx - LEFT_LIMIT;
        }
        if (px >= RIGHT_LIMIT) {
            radii.ry = radii.ry + SQUASH_GROWTH;
            radii.rx = RIGHT_LIMIT - cx;
        }
        if (py >= FLOOR_LIMIT) {
            radii.rx = radii.rx + SQUASH_GROWTH;
            radii.ry = FLOOR_LIMIT - cy;
        }
    }
    return radii;
}

void buildBallOutline(float x, float y, OutlinePoint points[BALL_OUTLINE_POINTS]) {
    float cx = x + BALL_RADIUS;
    float cy = y + BALL_RADIUS;
    BallRadii radii = squashBallRadii(x, y);
    for (int k = 0; k < BALL_OUTLINE_POINTS; ++k) {
        points[k].x = cx + radii.rx * std::sin(pointAngle(k));
        points[k].y = cy + radii.ry * std::cos(pointAngle(k));
    }
}

} // namespace render
