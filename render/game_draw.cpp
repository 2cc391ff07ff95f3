// The drawing the game asks for, done by the real drawing. The game hands over what it shows;
// the ships' turn is the drawing's own.
#include "game/draw.h"

#include "render/frame.h"
#include "render/shapes.h"
#include "render/text.h"

namespace game {

void drawPlayfieldFrame() {
    render::drawPlayfieldFrame();
}
void drawBall(int x, int y, int index) {
    render::drawBall(x, y, index);
}
void drawShip(int x, int y, float r, float g, float b) {
    render::drawShip(x, y, r, g, b, render::spinAngle);
}
void drawShot(int x, int y) {
    render::drawShot(x, y);
}
void drawScores(int player1Score, int player2Score, bool onePlayer) {
    render::drawScores(player1Score, player2Score, onePlayer);
}
void drawCreditsScreen() {
    render::drawCreditsScreen();
}
void drawControlsScreen() {
    render::drawControlsScreen();
}

} // namespace game
