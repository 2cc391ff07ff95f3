// What the drawing itself moves on from frame to frame: the ships' turn and the gliding
// "INSERT COIN(S)" line. It moves once per game frame of the run, whether that frame is drawn or
// not, and never again for a frame run a second time; so a frame of a run always looks the same,
// however it is reached.
#pragma once

#include "game/picture.h"
#include "render/text_layout.h"

namespace render {

struct Look {
    // Degrees every ship is turned by.
    float spinAngle = 0.0f;
    // The "INSERT COIN(S)" line's motion, and the world y it stands at.
    InsertCoinState insertCoin;
    float insertCoinY = 0.0f;
};

// Adds one frame's turn of 9.3 degrees to the angle, keeping it at or below 360.
void advanceSpinAngle(float& angle);

// Moves the run's look on by one game frame that shows this picture, and returns the look to
// draw that frame with: the line glides on when the frame shows a title screen, and the ships
// turn on once the frame has been drawn.
Look nextLook(Look& running, const game::Picture& picture);

} // namespace render
