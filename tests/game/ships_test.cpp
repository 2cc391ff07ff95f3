#include "tests/game/game_fixture.h"

using namespace game;

namespace {

using ShipTest = GameTest;

struct MoveCase {
    int x;
    int dx;
    int lives;
    int expectedX;
};

TEST_F(ShipTest, MovesWithinItsLimits) {
    const MoveCase cases[] = {
        {37, 0, 3, 45},    // player 1's start: the first move brings it to the left limit
        {48, -3, 3, 45},   //
        {46, -3, 3, 45},   // never past the left limit
        {45, -3, 3, 45},   //
        {45, 0, 3, 45},    //
        {45, 3, 3, 48},    //
        {400, 3, 3, 403},  //
        {751, 3, 3, 754},  //
        {753, 3, 3, 754},  // the right limit while the ship has lives
        {754, 3, 3, 754},  //
        {754, 3, 0, 757},  // no right limit without lives
        {840, 3, 0, 843},  // a gone ship keeps moving
        {840, -3, 0, 837}, //
        {46, -3, 0, 45},   // the left limit holds without lives too
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " dx " << c.dx << " lives " << c.lives);
        gameState.ships[0].x = c.x;
        gameState.ships[0].dx = c.dx;
        gameState.ships[0].lives = c.lives;
        moveShips();
        EXPECT_EQ(gameState.ships[0].x, c.expectedX);
    }
}

TEST_F(ShipTest, OnlyPlayer1MovesInAOnePlayerGame) {
    gameState.onePlayer = 1;
    gameState.ships[1].dx = 3;
    gameState.ships[1].fireRequest = 1;
    moveShips();
    EXPECT_EQ(gameState.ships[1].x, 723);
    EXPECT_EQ(gameState.ships[1].shot.x, -1);
    EXPECT_EQ(gameState.ships[1].fireRequest, 1);

    gameState.onePlayer = 0;
    moveShips();
    EXPECT_EQ(gameState.ships[1].x, 726);
    EXPECT_EQ(gameState.ships[1].shot.x, 726);
}

TEST_F(ShipTest, SinksThenSlidesAwayAfterItsLastLife) {
    gameState.running = 1;
    gameState.onePlayer = 1;
    PlayerShip& ship = gameState.ships[0];
    ship.lives = 0;
    ship.y = 557;
    ship.x = 300;
    press({platform::VKEY_LEFT});

    // Sinking: one unit a frame to 569, still steered by the player.
    for (int y = 558; y <= 569; ++y) {
        frame();
        ASSERT_EQ(ship.y, y);
    }
    EXPECT_EQ(ship.x, 300 - 3 * 12);
    const int sunkX = ship.x;

    // Sliding: one unit a frame to the right whatever the keys say.
    frame();
    EXPECT_EQ(ship.x, sunkX + 1);
    EXPECT_EQ(ship.dx, 0);
    EXPECT_EQ(ship.y, 569);

    releaseAll();
    press({platform::VKEY_C});
    ship.x = 835;
    frame();
    EXPECT_EQ(ship.x, 836);
}

TEST_F(ShipTest, AGoneShipAt840IsSteeredAgain) {
    gameState.running = 1;
    gameState.onePlayer = 0;
    PlayerShip& ship = gameState.ships[0];
    ship.lives = 0;
    ship.y = 569;
    ship.x = 839;
    frame(); // slides to 840
    EXPECT_EQ(ship.x, 840);
    press({platform::VKEY_Z});
    frame(); // the slide step does nothing at 840, so the ship moves left
    EXPECT_EQ(ship.x, 837);
    // Below 840 the slide takes over again, one unit a frame, the key notwithstanding.
    for (int x = 838; x <= 840; ++x) {
        frame();
        EXPECT_EQ(ship.x, x);
    }
    frame();
    EXPECT_EQ(ship.x, 837);
}

TEST_F(ShipTest, TwoTouchesInOneFrameCostOneLife) {
    PlayerShip& ship = gameState.ships[0];
    ship.x = 400;
    ship.y = 545;
    placeBall(2, 388, 533); // dead centre: distance 0
    placeBall(7, 400, 545); // 12 and 12: 288 < 2400
    seedRandom(TEST_SEED);
    updateShips();
    EXPECT_EQ(ship.lives, 2);
    EXPECT_EQ(ship.y, 549);
    EXPECT_EQ(gameState.balls[2].parked, 1);
    EXPECT_EQ(gameState.balls[7].parked, 1);
    EXPECT_EQ(gameState.balls[2].amplitude, 23);
    EXPECT_LE(gameState.balls[7].y, 28);
}

TEST_F(ShipTest, TouchDistanceIsStrictlyBelow2400) {
    // Offsets of the ball from the ship at (400, 545), each plus 12, squared and summed.
    const struct {
        int across;
        int down;
        bool touches;
    } offsets[] = {
        {40, 20, true},  // 2000
        {48, 10, false}, // 2404
        {48, 9, true},   // 2385
        {-49, 0, false}, // 2401
        {-48, -6, true}, // 2340
        {0, 49, false},  // 2401
        {0, -48, true},  // 2304
    };
    for (const auto& offset : offsets) {
        SCOPED_TRACE(testing::Message() << offset.across << ", " << offset.down);
        SetUp();
        gameState.ships[0].x = 400;
        gameState.ships[0].y = 545;
        placeBall(4, 400 - 12 + offset.across, 545 - 12 + offset.down);
        updateShips();
        EXPECT_EQ(gameState.ships[0].lives, offset.touches ? 2 : 3);
        EXPECT_EQ(gameState.balls[4].parked, offset.touches ? 1 : 0);
    }
}

TEST_F(ShipTest, AShipWithoutLivesParksTouchingBallsButLosesNothing) {
    PlayerShip& ship = gameState.ships[0];
    ship.x = 400;
    ship.y = 560;
    ship.lives = 0;
    placeBall(3, 388, 549);
    updateShips();
    EXPECT_EQ(ship.lives, 0);
    EXPECT_EQ(ship.y, 561); // the sinking step only
    EXPECT_EQ(gameState.balls[3].parked, 1);
}

TEST_F(ShipTest, AGoneShipIsNeitherDrawnNorHitTested) {
    gameState.onePlayer = 0;
    PlayerShip& ship = gameState.ships[0];
    ship.lives = 0;
    ship.y = 569;
    ship.x = 799; // slides to 800 in this step
    placeBall(3, 800 - 12, 569 - 12);
    updateShips();
    EXPECT_EQ(ship.x, 800);
    EXPECT_EQ(gameState.balls[3].parked, 0);
    // Only player 2 is drawn.
    ASSERT_EQ(drawCallCount(), 1);
    EXPECT_EQ(drawCallAt(0).x, 723);
}

TEST_F(ShipTest, ShipsAreDrawnAsTheirPlayersBeforeTheyMove) {
    gameState.onePlayer = 0;
    updateShips();
    ASSERT_EQ(drawSequence(), "ship ship");
    const DrawCall& player1 = drawCallAt(0);
    const DrawCall& player2 = drawCallAt(1);
    EXPECT_EQ(player1.x, 37);
    EXPECT_EQ(player1.y, 545);
    EXPECT_EQ(player1.number, 0);
    EXPECT_EQ(player2.x, 723);
    EXPECT_EQ(player2.number, 1);
}

} // namespace
