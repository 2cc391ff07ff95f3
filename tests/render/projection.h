// What the render tests need to know where things land on screen: the camera and projection
// worked out independently of the drawing code, and the frame read back from OpenGL.
#pragma once

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

struct WorldPoint {
    double x, y, z;
};
// Pixel position with y counted from the top of the 800 by 600 view.
struct ScreenPoint {
    double x, y;
};

// The fixed camera looks from (4, -3, 7.8) straight down the z axis; the projection has a 45
// degree vertical field of view at an aspect of 800 / 600.
inline ScreenPoint project(WorldPoint p, double width = 800.0, double height = 600.0) {
    const double focal = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    const double aspect = 800.0 / 600.0;
    double depth = 7.8 - p.z;
    double ndcX = (p.x - 4.0) * focal / aspect / depth;
    double ndcY = (p.y + 3.0) * focal / depth;
    return {(ndcX + 1.0) * width / 2.0, (1.0 - ndcY) * height / 2.0};
}

struct Rgb {
    int r, g, b;
};

inline bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba; // bottom row first, as OpenGL reads it
    // Colour at (x, y) with y counted from the top.
    Rgb at(int x, int y) const {
        size_t offset = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {rgba[offset], rgba[offset + 1], rgba[offset + 2]};
    }
};

inline Pixels readFrame(int width = 800, int height = 600) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    return pixels;
}
