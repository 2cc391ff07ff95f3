// The layout of the font bitmap: which character sits in which cell, and the cell grid. Shared by
// the drawing code and by the tool that builds the bitmap from its source.
#pragma once

namespace render {

// The characters with a glyph, in cell order: position i is the cell in column i mod 8, row i
// div 8.
constexpr const char FONT_GLYPHS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!?:;0123456789\"(),-.+'";
constexpr int FONT_GLYPH_COUNT = sizeof(FONT_GLYPHS) - 1;

constexpr int FONT_BITMAP_WIDTH = 256;
constexpr int FONT_BITMAP_HEIGHT = 168;
constexpr int FONT_CELL_WIDTH = 32;
constexpr int FONT_CELL_HEIGHT = 28;
constexpr int FONT_CELL_COLUMNS = 8;
constexpr int FONT_CELL_ROWS = 6;

} // namespace render
