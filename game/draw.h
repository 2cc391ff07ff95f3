// The drawing the game asks for at fixed points of its step, with positions in playfield units
// and everything else it shows passed along. Declared here so the game depends on no drawing: a
// program links the real drawing (zq_render_draw) or the drawing that draws nothing
// (zq_render_null); tests may link a recording one.
#pragma once

namespace game {

void drawPlayfieldFrame();
void drawBall(int x, int y, int index);
void drawShip(int x, int y, float r, float g, float b);
void drawShot(int x, int y);
// The score line; player 2's score is left out of a one-player game.
void drawScores(int player1Score, int player2Score, bool onePlayer);
void drawCreditsScreen();
void drawControlsScreen();

} // namespace game
