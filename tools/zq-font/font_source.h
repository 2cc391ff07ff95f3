// The font source: glyph shapes as rows of blocks, and their rendering into the font bitmap with
// outline and bevel shading.
#pragma once

#include "render/font_layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace font_tool {

constexpr int GLYPH_BLOCK_COLUMNS = 13;
constexpr int GLYPH_BLOCK_ROWS = 10;

struct GlyphShape {
    bool blocks[GLYPH_BLOCK_ROWS][GLYPH_BLOCK_COLUMNS] = {};
};

// One shape per character, in FONT_GLYPHS order.
struct FontSource {
    GlyphShape glyphs[render::FONT_GLYPH_COUNT];
};

// Reads the text form of the font source. On failure returns false with a message naming the
// line in error.
bool parseFontSource(std::string_view text, FontSource& out, std::string& error);

// The grey value of every pixel of the font bitmap, top row first, FONT_BITMAP_WIDTH per row.
std::vector<unsigned char> renderFontPixels(const FontSource& source);

// The complete bitmap file (file header, 40-byte info header, 24-bit rows bottom row first) for
// grey pixels laid out as renderFontPixels returns them.
std::vector<unsigned char> encodeBitmapFile(const std::vector<unsigned char>& greyPixels);

} // namespace font_tool
