/*
 * Walks a game picture's draw calls in order, up to picture.count, and hands each one to the
 * matching shape or text routine. The frame's look supplies the ship's spin and the title screens'
 * moving line.
 */
#include "render/picture.h"

#include "render/shapes.h"
#include "render/text.h"

namespace render {

namespace {
// Player 1's ship is mint green, player 2's orange.
constexpr float SHIP_COLOUR[game::SHIP_COUNT][3] = {{0.5f, 1.0f, 0.75f}, {1.0f, 0.75f, 0.5f}};
} // namespace

void drawPicture(const game::Picture& picture, const Look& look) {
    using game::DrawKind;
    for (int i = 0; i < picture.count; ++i) {
        const game::DrawCall& call = picture.calls[i];
        switch (call.kind) {
        case DrawKind::PlayfieldFrame:
            drawPlayfieldFrame();
            break;
        case DrawKind::Ball:
            drawBall(call.x, call.y, call.number);
            break;
        case DrawKind::Ship: {
            // Ship number 0 takes the first colour. Any other number, not only 1, takes the
            // second.
            const float* colour = SHIP_COLOUR[call.number == 0 ? 0 : 1];
            drawShip(call.x, call.y, colour[0], colour[1], colour[2], look.spinAngle);
            break;
        }
        case DrawKind::Shot:
            drawShot(call.x, call.y);
            break;
        case DrawKind::Scores:
            // The score call's own coordinates go unused. Both scores and the one-player flag come
            // from the picture itself.
            drawScores(picture.scores[0], picture.scores[1], picture.onePlayer);
            break;
        case DrawKind::CreditsScreen:
            drawCreditsScreen(look);
            break;
        case DrawKind::ControlsScreen:
            drawControlsScreen(look);
            break;
        }
    }
}

} // namespace render
