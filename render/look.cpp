/*
 * Advances the drawing's own per-frame look: the ships' spin and, on title screens, the gliding
 * line.
 */
#include "render/look.h"

namespace render {

void advanceSpinAngle(float& angle) {
    angle += 9.3f;
    if (angle > 360.0f) angle -= 360.0f;
}

Look nextLook(Look& running, const game::Picture& picture) {
    if (picture.showsTitleScreen()) running.insertCoinY = advanceInsertCoin(running.insertCoin);
    const Look shown = running;
    // The look returned still has the turn from before this advance.
    advanceSpinAngle(running.spinAngle);
    return shown;
}

} // namespace render
