// Text drawn as textured squares in the scene, the score line and the two
// title screens. The game's entry points are declared in render/draw.h.
#pragma once

#include "render/draw.h"

// One glyph as a square of side size centred on (x, y) at depth z; nothing for a character
// without a glyph. Expects texturing on and the font texture bound.
void drawGlyph(char character, float x, float y, float z, float size);
// A string from the centre (x, y) of its first glyph, one glyph per size to the right.
void drawText(const char* text, float x, float y, float z, float size);
// Advances the gliding, hopping "INSERT COIN(S)" line and draws it.
void drawInsertCoin();
