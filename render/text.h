// Text drawn as textured squares in the scene, the score line and the two title screens.
#pragma once

#include "render/look.h"

namespace render {

// One glyph as a square of side size centred on (x, y) at depth z; nothing for a character
// without a glyph. Expects texturing on and the font texture bound.
void drawGlyph(char character, float x, float y, float z, float size);
// A string from the centre (x, y) of its first glyph, one glyph per size to the right.
void drawText(const char* text, float x, float y, float z, float size);
// The gliding, hopping "INSERT COIN(S)" line where the look has it.
void drawInsertCoin(const Look& look);

// "P1: 000000" at the bottom left and, unless the game has one player, "P2: 000000" at the right.
void drawScores(int player1Score, int player2Score, bool onePlayer);
// A line of news over the middle of the playfield, in white (the network game's wait).
void drawNotice(const char* text);
// The title screens, with the "INSERT COIN(S)" line where the look has it.
void drawCreditsScreen(const Look& look);
void drawControlsScreen(const Look& look);

} // namespace render
