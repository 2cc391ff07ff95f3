// The arithmetic behind the text: glyph cells in the font texture, where a string lies, the
// score lines, the gliding "INSERT COIN(S)" line and the conversion of the font bitmap into
// texels. Plain functions, kept apart from the OpenGL calls that use them.
#pragma once

#include "render/font_layout.h"

namespace render {

// The part of the font texture one glyph shows.
struct GlyphTexCoords {
    float uLeft;
    float uRight;
    float vTop;
    float vBottom;
};

// The position of the character in FONT_GLYPHS, or -1 when it has no glyph.
int glyphIndex(char character);
GlyphTexCoords glyphTexCoords(int index);

// The world x range a string of the given length covers when drawn from x with that size.
struct TextExtent {
    float left;
    float right;
};
TextExtent textExtent(int length, float x, float size);
// The x that centres a string of the given length on the view's middle, x = 4.
float centredTextX(int length, float size);

// The buffer a score line is formatted into: room for any 32-bit score with its prefix.
constexpr int SCORE_TEXT_SIZE = 16;
// "P1: %06d" for player 0, "P2: %06d" for player 1.
void formatScoreLine(int player, int score, char text[SCORE_TEXT_SIZE]);

// The "INSERT COIN(S)" line's motion over the run.
struct InsertCoinState {
    float x = 3.0f;
    float step = 0.01f;
    double phase = 0.0;
};
// Advances the line by one frame and returns the world y to draw it at.
float advanceInsertCoin(InsertCoinState& state);

// Converts bitmap pixels (blue, green, red; width * height of them, consecutive) into the RGBA
// texels of a texture width wide and max(width, height) high: the bitmap's rows go to the top of
// the texture in their stored order, the rows above stay transparent black, and every pixel
// that is not pure black is opaque. texels must hold width * max(width, height) * 4 bytes.
void convertBitmapToTexels(int width, int height, const unsigned char* pixels,
                           unsigned char* texels);

// The lines of the credits screen that name the game's makers.
constexpr const char* CREDIT_LINE = "PROGRAMMED BY THE ZOMBERQUATIX TEAM";
constexpr const char* WEB_ADDRESS_LINE = "WWW.ZOMBERQUATIX.ZQ";

} // namespace render
