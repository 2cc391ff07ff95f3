// What one frame of the game shows: the drawing calls of the step, in the order the step makes
// them, each with the values it had at that point of the step (a ship where it stood before it
// moved, a shot before it moved or hit, a ball before a hit parked it). A fixed-size value, so a
// step allocates nothing; the drawing draws it, and a frame run again without drawing throws it
// away.
#pragma once

#include <cstdint>

#include "game/limits.h"

namespace game {

enum class DrawKind : std::uint8_t {
    PlayfieldFrame,
    Ball,
    Ship,
    Shot,
    Scores,
    CreditsScreen,
    ControlsScreen,
};

struct DrawCall {
    DrawKind kind;
    // Ball, Ship, Shot: the place in playfield units (x 0 to 800 rightwards, y 0 to 600
    // downwards): a ball's top-left corner, a ship's base line's middle, a shot's centre.
    std::int32_t x;
    std::int32_t y;
    // Ball: which ball (0 the black one); Ship: whose ship (0 player 1).
    std::int32_t number;

    bool operator==(const DrawCall&) const = default;
};

struct Picture {
    // The most a frame draws: the frame, a ship and a shot per player, every ball, the score
    // line and a title screen.
    static constexpr int MAX_CALLS = 1 + SHIP_COUNT + SHIP_COUNT + BALL_COUNT + 1 + 1;

    DrawCall calls[MAX_CALLS] = {};
    int count = 0;
    // The score line's contents, when the picture has one: both scores, and whether player 2's
    // is left out.
    std::int32_t scores[SHIP_COUNT] = {};
    bool onePlayer = false;

    void add(DrawKind kind, std::int32_t x = 0, std::int32_t y = 0, std::int32_t number = 0) {
        // The step never makes more calls than MAX_CALLS; a full picture keeps its first ones.
        if (count < MAX_CALLS) calls[count++] = DrawCall{kind, x, y, number};
    }
    // True when the picture shows a title screen (the attract mode's frames).
    bool showsTitleScreen() const {
        for (int i = 0; i < count; ++i)
            if (calls[i].kind == DrawKind::CreditsScreen ||
                calls[i].kind == DrawKind::ControlsScreen)
                return true;
        return false;
    }
};

} // namespace game
