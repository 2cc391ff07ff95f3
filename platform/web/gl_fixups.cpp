#define ZQ_GL_FIXUPS_IMPLEMENTATION
#include "platform/web/gl_fixups.h"

#include <cmath>

namespace platform::webgl {

namespace {

constexpr int MAX_LINE_POINTS = 64;

struct Colour {
    GLfloat red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
};

struct Point {
    GLfloat x, y, z;
    Colour colour;
};

// The state a vertex takes, as desktop OpenGL keeps it.
Colour currentColour;
GLfloat currentS = 0.0f, currentT = 0.0f;
bool insidePrimitive = false;
bool primitiveHasTexture = false;
bool primitiveHasVertex = false;

GLfloat currentLineWidth = 1.0f;
bool collectingLine = false;
GLenum lineMode = GL_LINE_STRIP;
Point linePoints[MAX_LINE_POINTS];
int linePointCount = 0;

bool isLineMode(GLenum mode) {
    return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP;
}

// The emulation stores colours as bytes by truncation; half a step more makes it round, as
// desktop OpenGL does.
GLfloat roundedChannel(GLfloat value) {
    value = value < 0.0f ? 0.0f : value;
    return value + 0.5f / 255.0f > 1.0f ? 1.0f : value + 0.5f / 255.0f;
}

void emitColour(const Colour& colour) {
    glColor4f(roundedChannel(colour.red), roundedChannel(colour.green), roundedChannel(colour.blue),
              roundedChannel(colour.alpha));
}

void setColour(const Colour& colour) {
    currentColour = colour;
    // Outside a primitive the colour is the emulation's constant one, kept as floats.
    if (!insidePrimitive) glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
}

// A point of the line in window coordinates, with its depth in normalised device coordinates;
// false when it lies behind the eye.
bool toWindow(const Point& point, const GLfloat* modelView, const GLfloat* projection,
              const GLint* viewport, GLfloat window[3]) {
    GLfloat eye[4], clip[4];
    for (int row = 0; row < 4; ++row)
        eye[row] = modelView[row] * point.x + modelView[4 + row] * point.y +
                   modelView[8 + row] * point.z + modelView[12 + row];
    for (int row = 0; row < 4; ++row)
        clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] +
                    projection[8 + row] * eye[2] + projection[12 + row] * eye[3];
    if (clip[3] <= 0.0f) return false;
    window[0] = static_cast<GLfloat>(viewport[0]) +
                (clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<GLfloat>(viewport[2]);
    window[1] = static_cast<GLfloat>(viewport[1]) +
                (clip[1] / clip[3] + 1.0f) * 0.5f * static_cast<GLfloat>(viewport[3]);
    window[2] = clip[2] / clip[3];
    return true;
}

void windowVertex(GLfloat x, GLfloat y, GLfloat depth, const GLint* viewport,
                  const Colour& colour) {
    emitColour(colour);
    glVertex3f(
        (x - static_cast<GLfloat>(viewport[0])) / static_cast<GLfloat>(viewport[2]) * 2.0f - 1.0f,
        (y - static_cast<GLfloat>(viewport[1])) / static_cast<GLfloat>(viewport[3]) * 2.0f - 1.0f,
        depth);
}

// One segment as two triangles: widened across its minor axis, as desktop OpenGL widens a line
// that runs mostly along x by whole rows and one that runs mostly along y by whole columns.
void wideSegment(const GLfloat* from, const GLfloat* to, const GLint* viewport,
                 const Colour& fromColour, const Colour& toColour) {
    GLfloat half = currentLineWidth * 0.5f;
    bool xMajor = std::fabs(to[0] - from[0]) >= std::fabs(to[1] - from[1]);
    GLfloat offsetX = xMajor ? 0.0f : half;
    GLfloat offsetY = xMajor ? half : 0.0f;
    windowVertex(from[0] - offsetX, from[1] - offsetY, from[2], viewport, fromColour);
    windowVertex(to[0] - offsetX, to[1] - offsetY, to[2], viewport, toColour);
    windowVertex(to[0] + offsetX, to[1] + offsetY, to[2], viewport, toColour);
    windowVertex(from[0] - offsetX, from[1] - offsetY, from[2], viewport, fromColour);
    windowVertex(to[0] + offsetX, to[1] + offsetY, to[2], viewport, toColour);
    windowVertex(from[0] + offsetX, from[1] + offsetY, from[2], viewport, fromColour);
}

void drawWideLine() {
    GLfloat modelView[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0) return;

    // The quads are given in device coordinates, so both matrices are the identity meanwhile.
    // Drawing happens in the model-view mode, which is the mode left behind.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glBegin(GL_TRIANGLES);
    int step = lineMode == GL_LINES ? 2 : 1;
    int segments = lineMode == GL_LINES       ? linePointCount / 2
                   : lineMode == GL_LINE_LOOP ? linePointCount
                                              : linePointCount - 1;
    for (int segment = 0; segment < segments; ++segment) {
        const Point& from = linePoints[segment * step];
        const Point& to = linePoints[(segment * step + 1) % linePointCount];
        GLfloat fromWindow[3], toWindow_[3];
        if (!toWindow(from, modelView, projection, viewport, fromWindow) ||
            !toWindow(to, modelView, projection, viewport, toWindow_))
            continue;
        wideSegment(fromWindow, toWindow_, viewport, from.colour, to.colour);
    }
    glEnd();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

void begin(GLenum mode) {
    insidePrimitive = true;
    primitiveHasTexture = false;
    primitiveHasVertex = false;
    if (isLineMode(mode) && currentLineWidth > 1.0f) {
        collectingLine = true;
        lineMode = mode;
        linePointCount = 0;
        return;
    }
    glBegin(mode == GL_POLYGON ? GL_TRIANGLE_FAN : mode);
}

void end() {
    insidePrimitive = false;
    if (collectingLine) {
        collectingLine = false;
        if (linePointCount >= 2) drawWideLine();
    } else {
        glEnd();
    }
    // The vertices' colours were the emulation's per-vertex ones; the current colour goes on.
    glColor4f(currentColour.red, currentColour.green, currentColour.blue, currentColour.alpha);
}

void vertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (collectingLine) {
        if (linePointCount < MAX_LINE_POINTS)
            linePoints[linePointCount++] = Point{x, y, z, currentColour};
        return;
    }
    if (!insidePrimitive) return; // as in OpenGL: a vertex outside a primitive draws nothing
    primitiveHasVertex = true;
    emitColour(currentColour);
    if (primitiveHasTexture) glTexCoord2f(currentS, currentT);
    glVertex3f(x, y, z);
}

void color3f(GLfloat red, GLfloat green, GLfloat blue) {
    setColour(Colour{red, green, blue, 1.0f});
}

void color4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    setColour(Colour{red, green, blue, alpha});
}

void color3ub(GLubyte red, GLubyte green, GLubyte blue) {
    setColour(Colour{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f});
}

void texCoord2f(GLfloat s, GLfloat t) {
    currentS = s;
    currentT = t;
    // Every vertex of a primitive has the same attributes: texture coordinates from its first
    // vertex on when the first has them.
    if (insidePrimitive && !primitiveHasVertex) primitiveHasTexture = true;
}

void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                GLint border, GLenum format, GLenum type, const void* pixels) {
    (void)internalFormat;
    glTexImage2D(target, level, static_cast<GLint>(format), width, height, border, format, type,
                 pixels);
    auto powerOfTwo = [](GLsizei side) { return side > 0 && (side & (side - 1)) == 0; };
    if (!powerOfTwo(width) || !powerOfTwo(height)) {
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void lineWidth(GLfloat width) {
    currentLineWidth = width;
    glLineWidth(1.0f); // all WebGL draws
}

void hint(GLenum target, GLenum mode) {
    if (target != GL_PERSPECTIVE_CORRECTION_HINT) glHint(target, mode);
}

void shadeModel(GLenum mode) {
    // Flat shading has no WebGL counterpart either; the game shades smoothly.
    (void)mode;
}

void perspective(GLdouble fieldOfViewY, GLdouble aspect, GLdouble near, GLdouble far) {
    const GLdouble pi = 3.14159265358979323846;
    GLdouble f = 1.0 / std::tan(fieldOfViewY * pi / 360.0);
    GLdouble depth = near - far;
    GLfloat matrix[16] = {};
    matrix[0] = static_cast<GLfloat>(f / aspect);
    matrix[5] = static_cast<GLfloat>(f);
    matrix[10] = static_cast<GLfloat>((far + near) / depth);
    matrix[11] = -1.0f;
    matrix[14] = static_cast<GLfloat>(2.0 * far * near / depth);
    glMultMatrixf(matrix);
}

void lookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY,
            GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    GLdouble forward[3] = {centreX - eyeX, centreY - eyeY, centreZ - eyeZ};
    GLdouble length =
        std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
    if (length == 0.0) return;
    for (GLdouble& component : forward) component /= length;
    GLdouble side[3] = {forward[1] * upZ - forward[2] * upY, forward[2] * upX - forward[0] * upZ,
                        forward[0] * upY - forward[1] * upX};
    length = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
    if (length == 0.0) return;
    for (GLdouble& component : side) component /= length;
    GLdouble up[3] = {side[1] * forward[2] - side[2] * forward[1],
                      side[2] * forward[0] - side[0] * forward[2],
                      side[0] * forward[1] - side[1] * forward[0]};
    GLfloat matrix[16] = {};
    for (int column = 0; column < 3; ++column) {
        matrix[column * 4 + 0] = static_cast<GLfloat>(side[column]);
        matrix[column * 4 + 1] = static_cast<GLfloat>(up[column]);
        matrix[column * 4 + 2] = static_cast<GLfloat>(-forward[column]);
    }
    matrix[15] = 1.0f;
    glMultMatrixf(matrix);
    glTranslatef(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY),
                 static_cast<GLfloat>(-eyeZ));
}

} // namespace platform::webgl
