// The drawing the game asks for at fixed points of its step, with positions in playfield units.
// The game knows nothing of OpenGL: a program links either the real drawing (zq_render) or the
// drawing that draws nothing (zq_render_null); tests may link a recording one.
#pragma once

void drawPlayfieldFrame();
void drawBall(int x, int y, int index);
void drawShip(int x, int y, float r, float g, float b);
void drawShot(int x, int y);
void drawScores();
void drawCreditsScreen();
void drawControlsScreen();
