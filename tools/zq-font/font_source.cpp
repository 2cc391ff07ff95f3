#include "tools/zq-font/font_source.h"

#include <algorithm>
#include <cstring>

namespace font_tool {

using namespace render;

namespace {

// Where the block grid sits in its cell: every block is 2 x 2 pixels, so the shape covers columns
// 3 to 28 and rows 4 to 23, and with its outline columns 2 to 29 and rows 3 to 24. That keeps the
// last column and row of the cell black, and the glyph roughly centred in the part of the cell
// that the drawing samples.
constexpr int BLOCK_SIZE = 2;
constexpr int SHAPE_LEFT = 3;
constexpr int SHAPE_TOP = 4;

// The six shades, darkest first.
constexpr unsigned char SHADE_OUTLINE = 0x42;
constexpr unsigned char SHADE_DEEP = 0x63;
constexpr unsigned char SHADE_SHADOW = 0x84;
constexpr unsigned char SHADE_LOWER = 0xA5;
constexpr unsigned char SHADE_UPPER = 0xC6;
constexpr unsigned char SHADE_LIGHT = 0xE7;

std::string lineError(int line, const std::string& text) {
    return "line " + std::to_string(line) + ": " + text;
}

std::string shortGlyphError(int glyphLine, char character, int rows) {
    return lineError(glyphLine, std::string("glyph '") + character + "' has " +
                                    std::to_string(rows) + " of its " +
                                    std::to_string(GLYPH_BLOCK_ROWS) + " rows");
}

std::string_view trimRight(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace

bool parseFontSource(std::string_view text, FontSource& out, std::string& error) {
    out = FontSource{};
    bool seen[FONT_GLYPH_COUNT] = {};
    int glyphIndex = -1; // the glyph whose rows are being read, -1 between glyphs
    int glyphRow = 0;
    int glyphLine = 0;
    int lineNumber = 0;

    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trimRight(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;

        if (glyphIndex >= 0) {
            // A blank line, a comment or the next glyph where a row belongs: this glyph is short.
            if (line.empty() || line[0] == ';' || line.substr(0, 6) == "glyph ") {
                error = shortGlyphError(glyphLine, FONT_GLYPHS[glyphIndex], glyphRow);
                return false;
            }
            if (line.size() != GLYPH_BLOCK_COLUMNS) {
                error = lineError(lineNumber, "a glyph row needs exactly " +
                                                  std::to_string(GLYPH_BLOCK_COLUMNS) + " blocks");
                return false;
            }
            for (int column = 0; column < GLYPH_BLOCK_COLUMNS; ++column) {
                char block = line[column];
                if (block != '#' && block != '.') {
                    error = lineError(lineNumber, "blocks are '#' or '.'");
                    return false;
                }
                out.glyphs[glyphIndex].blocks[glyphRow][column] = block == '#';
            }
            if (++glyphRow == GLYPH_BLOCK_ROWS) glyphIndex = -1;
            continue;
        }

        if (line.empty() || line[0] == ';') continue;
        if (line.substr(0, 6) != "glyph " || line.size() != 7) {
            error = lineError(lineNumber, "expected \"glyph C\" with one character C");
            return false;
        }
        char character = line[6];
        const char* found = character == '\0'
                                ? nullptr
                                : std::strchr(FONT_GLYPHS, static_cast<unsigned char>(character));
        if (found == nullptr) {
            error =
                lineError(lineNumber, std::string("'") + character + "' is not a font character");
            return false;
        }
        glyphIndex = static_cast<int>(found - FONT_GLYPHS);
        if (seen[glyphIndex]) {
            error = lineError(lineNumber, std::string("'") + character + "' is drawn twice");
            return false;
        }
        seen[glyphIndex] = true;
        glyphRow = 0;
        glyphLine = lineNumber;
    }

    if (glyphIndex >= 0) {
        error = shortGlyphError(glyphLine, FONT_GLYPHS[glyphIndex], glyphRow);
        return false;
    }
    for (int i = 0; i < FONT_GLYPH_COUNT; ++i) {
        if (!seen[i]) {
            error = std::string("'") + FONT_GLYPHS[i] + "' has no glyph";
            return false;
        }
    }
    return true;
}

namespace {

// The glyph's solid pixels in cell coordinates.
struct CellMask {
    bool solid[FONT_CELL_HEIGHT][FONT_CELL_WIDTH] = {};

    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < FONT_CELL_WIDTH && y < FONT_CELL_HEIGHT && solid[y][x];
    }
};

CellMask expandBlocks(const GlyphShape& shape) {
    CellMask mask;
    for (int row = 0; row < GLYPH_BLOCK_ROWS; ++row)
        for (int column = 0; column < GLYPH_BLOCK_COLUMNS; ++column)
            if (shape.blocks[row][column])
                for (int dy = 0; dy < BLOCK_SIZE; ++dy)
                    for (int dx = 0; dx < BLOCK_SIZE; ++dx)
                        mask.solid[SHAPE_TOP + row * BLOCK_SIZE + dy]
                                  [SHAPE_LEFT + column * BLOCK_SIZE + dx] = true;
    return mask;
}

// Steps from a solid pixel in one direction until the first empty pixel (1 for an edge pixel).
int depthTowards(const CellMask& mask, int x, int y, int dx, int dy) {
    int steps = 1;
    while (mask.at(x + steps * dx, y + steps * dy)) ++steps;
    return steps;
}

// How much the glyph's surface near a pixel faces the light, which comes from the top left:
// positive facing it, negative facing away, about 0 for edges that run from bottom left to top
// right. The outward direction is taken over a 5 x 5 neighbourhood, so a staircase of blocks is
// shaded as the slope it stands for rather than as single steps.
int facingLight(const CellMask& mask, int x, int y) {
    int towardsSolidX = 0;
    int towardsSolidY = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (mask.at(x + dx, y + dy)) {
                towardsSolidX += dx;
                towardsSolidY += dy;
            }
        }
    }
    // The light direction is (-1, -1); the outward direction is the opposite of towardsSolid.
    return towardsSolidX + towardsSolidY;
}

// The bevel: a rim of two pixels along the glyph's edges, light where it faces the top left and
// dark where it faces the bottom right, around a face that darkens below the glyph's middle.
unsigned char solidShade(const CellMask& mask, int x, int y) {
    constexpr int middle = SHAPE_TOP + GLYPH_BLOCK_ROWS * BLOCK_SIZE / 2;
    unsigned char face = y < middle ? SHADE_UPPER : SHADE_LOWER;
    int depth = std::min(std::min(depthTowards(mask, x, y, 0, -1), depthTowards(mask, x, y, -1, 0)),
                         std::min(depthTowards(mask, x, y, 0, 1), depthTowards(mask, x, y, 1, 0)));
    if (depth > 2) return face;
    int facing = facingLight(mask, x, y);
    constexpr int SLOPE = 4; // below this either way the edge counts as side-lit
    if (depth == 1) {
        if (facing >= SLOPE) return SHADE_LIGHT;
        if (facing <= -SLOPE) return SHADE_DEEP;
        return face;
    }
    if (facing <= -SLOPE) return SHADE_SHADOW;
    return face;
}

bool touchesSolid(const CellMask& mask, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (mask.at(x + dx, y + dy)) return true;
    return false;
}

void putLittleEndian(std::vector<unsigned char>& bytes, unsigned value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

} // namespace

std::vector<unsigned char> renderFontPixels(const FontSource& source) {
    std::vector<unsigned char> pixels(FONT_BITMAP_WIDTH * FONT_BITMAP_HEIGHT, 0);
    for (int i = 0; i < FONT_GLYPH_COUNT; ++i) {
        CellMask mask = expandBlocks(source.glyphs[i]);
        int cellLeft = (i % FONT_CELL_COLUMNS) * FONT_CELL_WIDTH;
        int cellTop = (i / FONT_CELL_COLUMNS) * FONT_CELL_HEIGHT;
        for (int y = 0; y < FONT_CELL_HEIGHT; ++y) {
            for (int x = 0; x < FONT_CELL_WIDTH; ++x) {
                unsigned char shade = 0;
                if (mask.at(x, y))
                    shade = solidShade(mask, x, y);
                else if (touchesSolid(mask, x, y))
                    shade = SHADE_OUTLINE;
                pixels[(cellTop + y) * FONT_BITMAP_WIDTH + cellLeft + x] = shade;
            }
        }
    }
    return pixels;
}

std::vector<unsigned char> encodeBitmapFile(const std::vector<unsigned char>& greyPixels) {
    constexpr unsigned FILE_HEADER_SIZE = 14;
    constexpr unsigned INFO_HEADER_SIZE = 40;
    constexpr unsigned ROW_SIZE = FONT_BITMAP_WIDTH * 3; // 768, a multiple of 4: no row padding
    constexpr unsigned IMAGE_SIZE = ROW_SIZE * FONT_BITMAP_HEIGHT;
    constexpr unsigned PIXELS_PER_METRE = 2835; // 72 dots per inch

    std::vector<unsigned char> bytes;
    bytes.reserve(FILE_HEADER_SIZE + INFO_HEADER_SIZE + IMAGE_SIZE);
    bytes.push_back('B');
    bytes.push_back('M');
    putLittleEndian(bytes, FILE_HEADER_SIZE + INFO_HEADER_SIZE + IMAGE_SIZE, 4);
    putLittleEndian(bytes, 0, 4); // reserved
    putLittleEndian(bytes, FILE_HEADER_SIZE + INFO_HEADER_SIZE, 4);

    putLittleEndian(bytes, INFO_HEADER_SIZE, 4);
    putLittleEndian(bytes, FONT_BITMAP_WIDTH, 4);
    putLittleEndian(bytes, FONT_BITMAP_HEIGHT, 4); // positive: bottom row first
    putLittleEndian(bytes, 1, 2);                  // planes
    putLittleEndian(bytes, 24, 2);                 // bits per pixel
    putLittleEndian(bytes, 0, 4);                  // no compression
    putLittleEndian(bytes, IMAGE_SIZE, 4);
    putLittleEndian(bytes, PIXELS_PER_METRE, 4);
    putLittleEndian(bytes, PIXELS_PER_METRE, 4);
    putLittleEndian(bytes, 0, 4); // colours used
    putLittleEndian(bytes, 0, 4); // important colours

    for (int row = FONT_BITMAP_HEIGHT - 1; row >= 0; --row) {
        for (int x = 0; x < FONT_BITMAP_WIDTH; ++x) {
            unsigned char grey = greyPixels[row * FONT_BITMAP_WIDTH + x];
            bytes.push_back(grey); // blue
            bytes.push_back(grey); // green
            bytes.push_back(grey); // red
        }
    }
    return bytes;
}

} // namespace font_tool
