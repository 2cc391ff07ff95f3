#include "render/shapes.h"

#include "render/ball_outline.h"

#include <GL/gl.h>

namespace render {

const BallColour BALL_PALETTE[BALL_PALETTE_SIZE] = {
    {0, 0, 0},      // black
    {255, 255, 0},  // yellow
    {255, 0, 255},  // magenta
    {0, 255, 255},  // cyan
    {255, 0, 0},    // red
    {0, 255, 0},    // green
    {0, 0, 255},    // blue
    {128, 64, 255}, // violet
    {96, 255, 208}, // aquamarine
    {255, 64, 128}, // pink
    {255, 144, 32}, // orange
};

namespace {

constexpr float PLAYFIELD_SCALE = 0.01f;

// A box's faces in pairs of opposite faces with their shade. A corner number picks x2 with bit 0,
// y2 with bit 1 and z2 with bit 2, otherwise x1, y1 and z1.
struct BoxFaces {
    float shade;
    int corners[2][4];
};
constexpr BoxFaces BOX_FACES[3] = {
    {1.0f, {{0, 4, 5, 1}, {2, 6, 7, 3}}}, // facing up and down
    {0.8f, {{0, 4, 6, 2}, {1, 5, 7, 3}}}, // facing left and right
    {0.9f, {{0, 1, 3, 2}, {4, 5, 7, 6}}}, // facing the viewer and away
};

// Scratch space for the ball being drawn, so drawing allocates nothing.
OutlinePoint ballOutline[BALL_OUTLINE_POINTS];

} // namespace

void drawQuad(float x1, float y1, float x2, float y2, float z) {
    glBegin(GL_QUADS);
    glVertex3f(x1, y1, z);
    glVertex3f(x2, y1, z);
    glVertex3f(x2, y2, z);
    glVertex3f(x1, y2, z);
    glEnd();
}

void drawBox(float x1, float y1, float x2, float y2, float z1, float z2, float r, float g,
             float b) {
    const float xs[2] = {x1, x2};
    const float ys[2] = {y1, y2};
    const float zs[2] = {z1, z2};
    // Unlit: the faces look solid only through these fixed shades.
    for (const BoxFaces& faces : BOX_FACES) {
        glColor3f(faces.shade * r, faces.shade * g, faces.shade * b);
        for (const auto& face : faces.corners) {
            for (int corner : face)
                glVertex3f(xs[corner & 1], ys[(corner >> 1) & 1], zs[(corner >> 2) & 1]);
        }
    }
}

void drawPlayfieldBox(int x, int y, int w, int h, float z1, float z2, float r, float g, float b) {
    drawBox(PLAYFIELD_SCALE * static_cast<float>(x), -PLAYFIELD_SCALE * static_cast<float>(y),
            PLAYFIELD_SCALE * static_cast<float>(x + w),
            -PLAYFIELD_SCALE * static_cast<float>(y + h), z1, z2, r, g, b);
}

void drawPlayfieldFrame() {
    glBegin(GL_QUADS);
    drawPlayfieldBox(0, 0, 800, 5, 0.5f, -0.5f, 1.0f, 1.0f, 1.0f);    // top wall
    drawPlayfieldBox(0, 0, 5, 580, 0.5f, -0.5f, 1.0f, 1.0f, 1.0f);    // left wall
    drawPlayfieldBox(795, 0, 5, 580, 0.5f, -0.5f, 1.0f, 1.0f, 1.0f);  // right wall
    drawPlayfieldBox(0, 53, 800, 6, 0.5f, -0.5f, 1.0f, 1.0f, 1.0f);   // bar under the parked balls
    drawPlayfieldBox(0, 546, 800, 5, 0.5f, -0.5f, 1.0f, 1.0f, 1.0f);  // floor
    drawPlayfieldBox(0, 575, 800, 5, 0.5f, -0.5f, 1.0f, 1.0f, 1.0f);  // bottom bar
    drawPlayfieldBox(5, 551, 795, 24, 0.5f, -0.5f, 0.5f, 0.5f, 1.0f); // light-blue band
    glEnd();
}

void drawBallShape(float x, float y, float outlineWidth) {
    buildBallOutline(x, y, ballOutline);

    glBegin(GL_POLYGON);
    for (const OutlinePoint& point : ballOutline) glVertex3f(point.x, -point.y, 0.0f);
    glEnd();

    glLineWidth(outlineWidth);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (const OutlinePoint& point : ballOutline) glVertex3f(point.x, -point.y, 0.0f);
    glVertex3f(ballOutline[0].x, -ballOutline[0].y, 0.0f);
    glEnd();
}

void drawBall(int x, int y, int index, float outlineWidth) {
    // The remainder keeps its sign in C++; the game's indices are never negative.
    const BallColour& colour = BALL_PALETTE[index % BALL_PALETTE_SIZE];
    glColor3ub(colour.red, colour.green, colour.blue);
    drawBallShape(PLAYFIELD_SCALE * static_cast<float>(x), PLAYFIELD_SCALE * static_cast<float>(y),
                  outlineWidth);
}

void drawShot(int x, int y) {
    glColor3f(0.8f, 0.9f, 1.0f);
    glPushMatrix();
    glTranslatef(PLAYFIELD_SCALE * static_cast<float>(x), -PLAYFIELD_SCALE * static_cast<float>(y),
                 0.0f);
    drawQuad(-0.01f, -0.125f, 0.01f, 0.125f, 0.0f);

    // The glow: ever wider, ever fainter copies, added onto what lies behind.
    glEnable(GL_BLEND);
    float intensity = 1.0f;
    do {
        glColor4f(0.0f, 0.0f, intensity, 0.4f);
        drawQuad(-0.01f, -0.125f, 0.01f, 0.125f, 0.0f);
        glScalef(1.5f, 1.0f, 1.5f);
        intensity = intensity - 0.2f;
    } while (intensity > 0.0f);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void drawShip(int x, int y, float r, float g, float b, float angle) {
    constexpr float h = 0.26666668f;
    glPushMatrix();
    glTranslatef(PLAYFIELD_SCALE * static_cast<float>(x), -PLAYFIELD_SCALE * static_cast<float>(y),
                 0.0f);
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLES);

    // Centre pyramid, front and back.
    glColor3f(r, g, b);
    glVertex3f(-0.1f, 0.0f, 0.13f);
    glVertex3f(0.1f, 0.0f, 0.13f);
    glVertex3f(0.0f, 0.4f, 0.0f);
    glVertex3f(-0.1f, 0.0f, -0.13f);
    glVertex3f(0.1f, 0.0f, -0.13f);
    glVertex3f(0.0f, 0.4f, 0.0f);

    // Centre pyramid, sides.
    glColor3f(0.7f * r, 0.75f * g, 0.7f * b);
    glVertex3f(-0.1f, 0.0f, -0.13f);
    glVertex3f(-0.1f, 0.0f, 0.13f);
    glVertex3f(0.0f, 0.4f, 0.0f);
    glVertex3f(0.1f, 0.0f, -0.13f);
    glVertex3f(0.1f, 0.0f, 0.13f);
    glVertex3f(0.0f, 0.4f, 0.0f);

    // Side pyramids, front and back.
    glColor3f(0.8f * r, 0.75f * g, 0.75f * b);
    glVertex3f(-0.2f, 0.0f, 0.13f);
    glVertex3f(-0.1f, 0.0f, 0.13f);
    glVertex3f(-0.15f, h, 0.0f);
    glVertex3f(-0.2f, 0.0f, -0.13f);
    glVertex3f(-0.1f, 0.0f, -0.13f);
    glVertex3f(-0.15f, h, 0.0f);
    glVertex3f(0.2f, 0.0f, 0.13f);
    glVertex3f(0.1f, 0.0f, 0.13f);
    glVertex3f(0.15f, h, 0.0f);
    glVertex3f(0.2f, 0.0f, -0.13f);
    glVertex3f(0.1f, 0.0f, -0.13f);
    glVertex3f(0.15f, h, 0.0f);

    // Side pyramids, sides.
    glColor3f(0.65f * r, 0.6f * g, 0.6f * b);
    glVertex3f(-0.2f, 0.0f, -0.13f);
    glVertex3f(-0.2f, 0.0f, 0.13f);
    glVertex3f(-0.15f, h, 0.0f);
    glVertex3f(-0.1f, 0.0f, -0.13f);
    glVertex3f(-0.1f, 0.0f, 0.13f);
    glVertex3f(-0.15f, h, 0.0f);
    glVertex3f(0.2f, 0.0f, -0.13f);
    glVertex3f(0.2f, 0.0f, 0.13f);
    glVertex3f(0.15f, h, 0.0f);
    glVertex3f(0.1f, 0.0f, -0.13f);
    glVertex3f(0.1f, 0.0f, 0.13f);
    glVertex3f(0.15f, h, 0.0f);

    glEnd();
    glPopMatrix();
}

} // namespace render
