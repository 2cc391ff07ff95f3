// The drawing that draws nothing, for programs that run the game without a picture.
#include "game/draw.h"

namespace game {

void drawPlayfieldFrame() {}
void drawBall(int, int, int) {}
void drawShip(int, int, float, float, float) {}
void drawShot(int, int) {}
void drawScores(int, int, bool) {}
void drawCreditsScreen() {}
void drawControlsScreen() {}

} // namespace game
