/*
 * Plain arithmetic behind the text. It maps a character to its font cell and the cell to texture
 * coordinates, measures and centres strings in world units, formats score lines, steps the
 * insert-coin line's glide and hop, and converts a blue-green-red bitmap into RGBA texels.
 * glyphIndex feeds glyphTexCoords, and advanceInsertCoin keeps its motion in the caller's
 * InsertCoinState from frame to frame.
 */
#include "render/text_layout.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace render {

int glyphIndex(char character) {
    // The terminating zero is not a glyph.
    if (character == '\0') return -1;
    const char* found = std::strchr(FONT_GLYPHS, character);
    return found == nullptr ? -1 : static_cast<int>(found - FONT_GLYPHS);
}

GlyphTexCoords glyphTexCoords(int index) {
    int column = index % FONT_CELL_COLUMNS;
    int row = index / FONT_CELL_COLUMNS;
    GlyphTexCoords coords;
    // The cell pitch is 32 / 256 across and 28 / 256 down; a glyph shows the cell's left 31
    // columns and top 27 rows, leaving out the black last column and row.
    coords.uLeft = static_cast<float>(column) * 0.125f;
    coords.uRight = coords.uLeft + 0.12109375f;
    // Rows count down from v = 1 because convertBitmapToTexels places the bitmap at the top of the
    // texture.
    coords.vTop = 1.0f - static_cast<float>(row) * 0.109375f;
    coords.vBottom = coords.vTop - 0.10546875f;
    return coords;
}

TextExtent textExtent(int length, float x, float size) {
    float half = size * 0.5f;
    // Example: length 3 drawn from x 1.0 at size 0.2 gives left 0.9 and right 1.5.
    return {x - half, x + static_cast<float>(length - 1) * size + half};
}

float centredTextX(int length, float size) {
    // Example: length 5 at size 0.2 gives 3.6, so the glyph centres run from 3.6 to 4.4 and the
    // middle one sits on 4.
    return 4.0f - static_cast<float>(length - 1) * size / 2.0f;
}

void formatScoreLine(int player, int score, char text[SCORE_TEXT_SIZE]) {
    std::snprintf(text, SCORE_TEXT_SIZE, player == 0 ? "P1: %06d" : "P2: %06d", score);
}

float advanceInsertCoin(InsertCoinState& state) {
    constexpr double HALF_TURN = 3.1415926535;
    state.x = state.x + state.step;
    // The turning points are the decimal values themselves, not their nearest floats.
    if (static_cast<double>(state.x) <= 0.1 || static_cast<double>(state.x) >= 5.9)
        state.step = -state.step;
    state.phase = state.phase + static_cast<double>(0.04f);
    // Wrapping by a half turn keeps sin at or above zero, so the line hops between y -5.35 and
    // -4.35.
    if (state.phase >= HALF_TURN) state.phase = state.phase - HALF_TURN;
    return static_cast<float>(std::sin(state.phase) - 5.35);
}

void convertBitmapToTexels(int width, int height, const unsigned char* pixels,
                           unsigned char* texels) {
    int side = width > height ? width : height;
    std::memset(texels, 0, static_cast<std::size_t>(width) * side * 4);
    unsigned char* out = texels;
    // Example: width 4 and height 2 give side 4. The pixels fill texel rows 2 and 3, and rows 0
    // and 1 stay zero.
    if (width > height) out += static_cast<std::size_t>(width - height) * width * 4;
    std::size_t count = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char blue = pixels[0];
        unsigned char green = pixels[1];
        unsigned char red = pixels[2];
        pixels += 3;
        out[0] = red;
        out[1] = green;
        out[2] = blue;
        out[3] = (red | green | blue) != 0 ? 255 : 0;
        out += 4;
    }
}

} // namespace render
