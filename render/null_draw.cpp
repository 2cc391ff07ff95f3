// The drawing that draws nothing, for programs that run the game without a picture.
#include "render/draw.h"

void drawPlayfieldFrame() {}
void drawBall(int, int, int) {}
void drawShip(int, int, float, float, float) {}
void drawShot(int, int) {}
void drawScores() {}
void drawCreditsScreen() {}
void drawControlsScreen() {}
