#include "tests/game/game_fixture.h"

using namespace game;

namespace {

constexpr std::uint32_t MULTIPLIER = 214013u;
constexpr std::uint32_t INCREMENT = 2531011u;

// The multiplier's inverse modulo 2^32, by Newton's iteration (each step doubles the correct
// low bits).
constexpr std::uint32_t inverseMultiplier() {
    std::uint32_t inverse = MULTIPLIER;
    for (int i = 0; i < 5; ++i) inverse *= 2u - MULTIPLIER * inverse;
    return inverse;
}
static_assert(MULTIPLIER * inverseMultiplier() == 1u);

} // namespace

std::uint32_t seedForDraw(int draw, int value) {
    std::uint32_t state = static_cast<std::uint32_t>(value) << 16;
    for (int i = 0; i < draw; ++i) state = (state - INCREMENT) * inverseMultiplier();
    return state;
}
