// Draws what one frame of the game shows, call by call in the game's order, with the frame's
// look. Expects the frame begun (render/frame.h).
#pragma once

#include "game/picture.h"
#include "render/look.h"

namespace render {

void drawPicture(const game::Picture& picture, const Look& look);

} // namespace render
