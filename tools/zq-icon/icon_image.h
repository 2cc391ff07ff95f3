// The icon's pictures: the large drawing box-filtered down to each size, encoded as PNG, and the
// Windows icon file that carries those PNGs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icon_tool {

// The icon sizes in pixels, smallest first: those the desktop's icon theme and Explorer ask for.
constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};
// The size the icon is drawn at: a whole multiple of every icon size, so each pixel of an icon is
// the plain average of a square of drawn pixels.
constexpr int DRAWN_SIZE = 1536;

// A square RGB picture, top row first.
struct Picture {
    int size = 0;
    std::vector<std::uint8_t> rgb;
};

// The picture shrunk to `size`, each pixel the rounded mean of the square it covers. The size
// must divide the picture's size.
Picture boxFilter(const Picture& picture, int size);

// The picture as an opaque 8-bit RGBA PNG; empty, with `error` set, when libpng fails.
std::vector<std::uint8_t> encodePng(const Picture& picture, std::string& error);

struct IconImage {
    int size;
    std::vector<std::uint8_t> png;
};

// A Windows icon file (.ico) with one PNG-compressed 32-bit image per entry, in the given order;
// the sizes must be 1 to 256.
std::vector<std::uint8_t> buildIconFile(const std::vector<IconImage>& images);

} // namespace icon_tool
