// How many balls and ships a game has: what the game's records and its pictures are sized by.
#pragma once

namespace game {

constexpr int BALL_COUNT = 11;
constexpr int SHIP_COUNT = 2;

} // namespace game
