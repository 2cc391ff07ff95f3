// The numbers behind the drawing, without OpenGL: ball squash, glyph cells, text extents, the
// score lines, the "INSERT COIN(S)" motion and the font bitmap's conversion into texels.
#include "render/ball_outline.h"
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace render;

namespace {

struct SquashCase {
    int x;
    int y;
    float rx;
    float ry;
};

TEST(BallSquash, RadiiAgainstWallsFloorAndCorners) {
    const SquashCase cases[] = {
        {400, 300, 0.125f, 0.125f},   // free in the air
        {400, 521, 0.225f, 0.0625f},  // bottom of the bounce: points 0-2, 14, 15 on the floor
        {770, 300, 0.0625f, 0.225f},  // right wall: points 2-6
        {6, 300, 0.0725f, 0.225f},    // left wall: points 10-14
        {11, 300, 0.1225f, 0.145f},   // only point 12 touches
        {12, 300, 0.125f, 0.125f},    // just clear of the left wall
        {763, 300, 0.125f, 0.125f},   // just clear of the right wall
        {770, 521, 0.1025f, 0.0625f}, // corner: the floor test of points 14, 15 comes last
        {6, 521, 0.1125f, 0.0625f},   // corner: left wall points 10-14 after the floor's 0-2
        {400, 515, 0.145f, 0.1225f},  // only point 0 past the floor limit
    };
    for (const SquashCase& c : cases) {
        BallRadii radii =
            squashBallRadii(0.01f * static_cast<float>(c.x), 0.01f * static_cast<float>(c.y));
        EXPECT_NEAR(radii.rx, c.rx, 1e-5) << "ball at " << c.x << ", " << c.y;
        EXPECT_NEAR(radii.ry, c.ry, 1e-5) << "ball at " << c.x << ", " << c.y;
    }
}

TEST(BallSquash, OutlineKeepsTheCentreAndRunsFromTheLowestPoint) {
    OutlinePoint points[BALL_OUTLINE_POINTS];
    buildBallOutline(4.0f, 5.21f, points); // the flattened ball at (400, 521)
    const float cx = 4.125f;
    const float cy = 5.335f;
    EXPECT_NEAR(points[0].x, cx, 1e-5);
    EXPECT_NEAR(points[0].y, cy + 0.0625f, 1e-5); // lowest
    EXPECT_NEAR(points[4].x, cx + 0.225f, 1e-5);  // rightmost
    EXPECT_NEAR(points[8].y, cy - 0.0625f, 1e-5); // highest
    EXPECT_NEAR(points[12].x, cx - 0.225f, 1e-5); // leftmost
    for (const OutlinePoint& point : points) {
        float dx = (point.x - cx) / 0.225f;
        float dy = (point.y - cy) / 0.0625f;
        EXPECT_NEAR(dx * dx + dy * dy, 1.0f, 1e-4);
    }
}

TEST(GlyphCells, LettersDigitsAndPunctuationFindTheirCells) {
    EXPECT_EQ(glyphIndex('A'), 0);
    EXPECT_EQ(glyphIndex('Z'), 25);
    EXPECT_EQ(glyphIndex('!'), 26);
    EXPECT_EQ(glyphIndex('0'), 30);
    EXPECT_EQ(glyphIndex('9'), 39);
    EXPECT_EQ(glyphIndex('"'), 40);
    EXPECT_EQ(glyphIndex('\''), 47);
    for (char none : {' ', 'a', 'z', '\0', '#', '/', '\x80'}) EXPECT_EQ(glyphIndex(none), -1);
}

TEST(GlyphCells, TextureCoordinatesOfFirstAndLastGlyph) {
    GlyphTexCoords a = glyphTexCoords(glyphIndex('A'));
    EXPECT_FLOAT_EQ(a.uLeft, 0.0f);
    EXPECT_FLOAT_EQ(a.uRight, 0.12109375f);
    EXPECT_FLOAT_EQ(a.vTop, 1.0f);
    EXPECT_FLOAT_EQ(a.vBottom, 0.89453125f);

    GlyphTexCoords apostrophe = glyphTexCoords(glyphIndex('\''));
    EXPECT_FLOAT_EQ(apostrophe.uLeft, 0.875f);
    EXPECT_FLOAT_EQ(apostrophe.uRight, 0.99609375f);
    EXPECT_FLOAT_EQ(apostrophe.vTop, 0.453125f);
    EXPECT_FLOAT_EQ(apostrophe.vBottom, 0.34765625f);
}

TEST(ScoreLine, FormatsAndCoversItsPlace) {
    char text[SCORE_TEXT_SIZE];
    formatScoreLine(0, 0, text);
    EXPECT_STREQ(text, "P1: 000000");
    TextExtent extent = textExtent(static_cast<int>(std::strlen(text)), 0.1125f, 0.2f);
    EXPECT_NEAR(extent.left, 0.0125f, 1e-6);
    EXPECT_NEAR(extent.right, 2.0125f, 1e-6);

    formatScoreLine(1, 1234567, text);
    EXPECT_STREQ(text, "P2: 1234567");
    extent = textExtent(static_cast<int>(std::strlen(text)), 0.1125f, 0.2f);
    EXPECT_NEAR(extent.right, 2.2125f, 1e-6); // one digit more reaches 0.2 further

    // The widest score still fits the buffer.
    formatScoreLine(0, -2147483647 - 1, text);
    EXPECT_STREQ(text, "P1: -2147483648");
}

TEST(TitleScreens, OurLinesUseOnlyGlyphsAndAreCentred) {
    for (const char* line : {CREDIT_LINE, WEB_ADDRESS_LINE}) {
        for (const char* c = line; *c != '\0'; ++c)
            EXPECT_TRUE(*c == ' ' || glyphIndex(*c) >= 0) << "'" << *c << "' in " << line;
    }
    EXPECT_EQ(std::strlen(CREDIT_LINE), 35u);
    EXPECT_EQ(std::strlen(WEB_ADDRESS_LINE), 19u);
    EXPECT_NEAR(centredTextX(35, 0.15f), 1.45f, 1e-6);
    EXPECT_NEAR(centredTextX(19, 0.15f), 2.65f, 1e-6);
    EXPECT_NEAR(centredTextX(12, 0.4f), 1.8f, 1e-6); // the game's name
}

TEST(InsertCoin, GlidesBetweenItsTurningPointsAndHops) {
    InsertCoinState state;
    float y = advanceInsertCoin(state);
    EXPECT_NEAR(state.x, 3.01f, 1e-6);
    EXPECT_NEAR(y, std::sin(0.04) - 5.35, 1e-6);

    // Rightwards until x reaches 5.9, then leftwards until 0.1, and so on.
    float highest = state.x;
    float lowest = state.x;
    int turns = 0;
    float step = state.step;
    for (int call = 0; call < 2000; ++call) {
        y = advanceInsertCoin(state);
        highest = std::max(highest, state.x);
        lowest = std::min(lowest, state.x);
        if (state.step != step) {
            ++turns;
            step = state.step;
            EXPECT_TRUE(state.x >= 5.9f - 1e-4f || state.x <= 0.1f + 1e-4f) << state.x;
        }
        EXPECT_GE(state.phase, 0.0);
        EXPECT_LT(state.phase, 3.1415926535);
        EXPECT_GE(y, -5.35f - 1e-6f);
        EXPECT_LE(y, -4.35f + 1e-6f);
    }
    EXPECT_GE(turns, 2);
    EXPECT_NEAR(highest, 5.9f, 0.011f);
    EXPECT_NEAR(lowest, 0.1f, 0.011f);
}

TEST(InsertCoin, OneHopEveryPiOverFourHundredthsCalls) {
    InsertCoinState state;
    std::vector<int> wraps;
    double previous = state.phase;
    for (int call = 1; call <= 400; ++call) {
        advanceInsertCoin(state);
        if (state.phase < previous) wraps.push_back(call);
        previous = state.phase;
    }
    // pi / 0.04 is about 78.5: the phase wraps after 79 calls, then alternately 78 or 79 more.
    ASSERT_GE(wraps.size(), 4u);
    EXPECT_EQ(wraps[0], 79);
    for (size_t i = 1; i < wraps.size(); ++i) {
        int gap = wraps[i] - wraps[i - 1];
        EXPECT_TRUE(gap == 78 || gap == 79) << gap;
    }
}

TEST(FontConversion, RowsGoToTheTopAndOnlyPureBlackIsTransparent) {
    // 4 wide, 2 high: two rows of (blue, green, red) pixels in stored order.
    const unsigned char pixels[] = {
        0,  0,  0,  1, 0, 0, 0,   0,   1,   0x42, 0x42, 0x42, // first stored row
        10, 20, 30, 0, 0, 0, 255, 255, 255, 0,    1,    0,    // second stored row
    };
    std::vector<unsigned char> texels(4 * 4 * 4, 0xEE);
    convertBitmapToTexels(4, 2, pixels, texels.data());

    // Rows 0 and 1 stay transparent black.
    for (int i = 0; i < 2 * 4 * 4; ++i) EXPECT_EQ(texels[i], 0) << i;
    const unsigned char expected[] = {
        0,  0,  0,  0,   0, 0, 1, 255, 1,   0,   0,   255, 0x42, 0x42, 0x42, 255,
        30, 20, 10, 255, 0, 0, 0, 0,   255, 255, 255, 255, 0,    1,    0,    255,
    };
    for (int i = 0; i < 32; ++i) EXPECT_EQ(texels[32 + i], expected[i]) << i;
}

TEST(FontConversion, TallBitmapStartsAtTheBeginning) {
    const unsigned char pixels[] = {9, 8, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6}; // 1 wide, 4 high
    unsigned char texels[16];
    convertBitmapToTexels(1, 4, pixels, texels);
    const unsigned char expected[] = {7, 8, 9, 255, 0, 0, 0, 0, 3, 2, 1, 255, 6, 5, 4, 255};
    EXPECT_EQ(std::memcmp(texels, expected, sizeof expected), 0);
}

} // namespace
