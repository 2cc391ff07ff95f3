// The scene's shapes: boxes of the playfield frame, balls, ships and shots, in immediate-mode
// OpenGL, at positions in playfield units (x 0 to 800 rightwards, y 0 to 600 downwards).
#pragma once

namespace render {

struct BallColour {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

constexpr int BALL_PALETTE_SIZE = 11;
// Ball i takes entry i mod 11; ball 0 is the black ball.
extern const BallColour BALL_PALETTE[BALL_PALETTE_SIZE];

// One quad at depth z in the current colour, in world units.
void drawQuad(float x1, float y1, float x2, float y2, float z);
// The six faces of a box, shaded by their direction, into a GL_QUADS batch the caller has opened.
void drawBox(float x1, float y1, float x2, float y2, float z1, float z2, float r, float g, float b);
// drawBox for a rectangle in playfield units.
void drawPlayfieldBox(int x, int y, int w, int h, float z1, float z2, float r, float g, float b);
// The width in pixels of a ball's white outline in the game's window.
constexpr float BALL_OUTLINE_WIDTH = 3.0f;

// A ball whose bounding square has its top-left corner at (x, y), world units with y downwards:
// filled in the current colour, outlined in white. Pictures drawn larger than the game's window
// (the icon) widen the outline with them.
void drawBallShape(float x, float y, float outlineWidth = BALL_OUTLINE_WIDTH);

// The walls, bars, floor and light-blue band around the playfield.
void drawPlayfieldFrame();
// Ball index (0 the black ball) with its top-left corner at (x, y), in its palette colour.
void drawBall(int x, int y, int index, float outlineWidth = BALL_OUTLINE_WIDTH);
// A ship with its base line's middle at (x, y), turned by angle degrees about the vertical.
void drawShip(int x, int y, float r, float g, float b, float angle);
// A shot centred on (x, y) with its additive glow.
void drawShot(int x, int y);

} // namespace render
