// The game's drawing in a real offscreen context, read back pixel by pixel: the playfield frame,
// balls, ships, shots, the score line and the title screens. Where things should land and what
// colour they should have is worked out here from the camera, the projection and the font
// bitmap itself, never from earlier pictures of this code.
#include "app/window.h"
#include "assets/embedded.h"
#include "game/picture.h"
#include "render/frame.h"
#include "render/look.h"
#include "render/picture.h"
#include "render/shapes.h"
#include "render/text.h"
#include "render/text_layout.h"
#include "tests/render/projection.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace render;

namespace {

const Rgb BACKGROUND{0, 0, 77};
const Rgb CLEAR{0, 0, 0};

WorldPoint world(double x, double y, double z = 0.0) {
    return {0.01 * x, -0.01 * y, z};
}

Rgb at(const Pixels& frame, ScreenPoint point) {
    return frame.at(static_cast<int>(point.x), static_cast<int>(point.y));
}

// The world point in the plane at depth z that the screen point (y from the top) shows.
WorldPoint unproject(double sx, double sy, double z) {
    const double focal = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    const double aspect = 800.0 / 600.0;
    double depth = 7.8 - z;
    return {4.0 + (sx / 400.0 - 1.0) * aspect * depth / focal,
            -3.0 + (1.0 - sy / 300.0) * depth / focal, z};
}

// The font texture as it should be after loading, read straight from the embedded bitmap file:
// 88 empty rows, then the bitmap rows bottom row first.
struct Texel {
    double r, g, b, a;
};
Texel fontTexel(int column, int row) {
    column = (column % 256 + 256) % 256; // the default wrap mode repeats
    row = (row % 256 + 256) % 256;
    if (row < 88) return {0, 0, 0, 0};
    const unsigned char* pixel = fontBitmapFile() + 54 + (row - 88) * 768 + column * 3;
    bool lit = pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
    return {double(pixel[2]), double(pixel[1]), double(pixel[0]), lit ? 255.0 : 0.0};
}

// Linear filtering at texture coordinate (u, v); opaque is cleared when any of the four texels
// that take part is transparent.
Texel sampleFont(double u, double v, bool& opaque) {
    double s = u * 256.0 - 0.5;
    double t = v * 256.0 - 0.5;
    int s0 = static_cast<int>(std::floor(s));
    int t0 = static_cast<int>(std::floor(t));
    double fs = s - s0;
    double ft = t - t0;
    Texel result{0, 0, 0, 0};
    opaque = true;
    for (int dt = 0; dt <= 1; ++dt) {
        for (int ds = 0; ds <= 1; ++ds) {
            Texel texel = fontTexel(s0 + ds, t0 + dt);
            double weight = (ds ? fs : 1 - fs) * (dt ? ft : 1 - ft);
            if (weight > 0 && texel.a == 0) opaque = false;
            result.r += weight * texel.r;
            result.g += weight * texel.g;
            result.b += weight * texel.b;
            result.a += weight * texel.a;
        }
    }
    return result;
}

struct TextCheck {
    int checked = 0;
    int wrong = 0;
    std::string firstWrong;
};

// Compares every pixel well inside each glyph square of a white text with the font texture
// filtered at that place. Over blending only the pixels whose texels are all opaque are
// compared; unblended glyph squares are compared whole, since they are drawn opaque.
TextCheck checkWhiteText(const Pixels& frame, const char* text, double x, double y, double z,
                         double size, bool blended) {
    TextCheck check;
    for (int i = 0; text[i] != '\0'; ++i) {
        int index = glyphIndex(text[i]);
        double cx = x + i * size;
        if (index < 0) continue;
        GlyphTexCoords coords = glyphTexCoords(index);
        double half = size / 2;
        ScreenPoint topLeft = project({cx - half, y + half, z});
        ScreenPoint bottomRight = project({cx + half, y - half, z});
        for (int py = static_cast<int>(topLeft.y + 1.5); py + 0.5 < bottomRight.y - 1.0; ++py) {
            for (int px = static_cast<int>(topLeft.x + 1.5); px + 0.5 < bottomRight.x - 1.0; ++px) {
                WorldPoint point = unproject(px + 0.5, py + 0.5, z);
                double u = coords.uLeft + (point.x - (cx - half)) / size * (31.0 / 256.0);
                double v = coords.vBottom + (point.y - (y - half)) / size * (27.0 / 256.0);
                bool opaque;
                Texel expected = sampleFont(u, v, opaque);
                if (blended && !opaque) continue;
                Rgb seen = frame.at(px, py);
                ++check.checked;
                Rgb want{int(std::lround(expected.r)), int(std::lround(expected.g)),
                         int(std::lround(expected.b))};
                if (!near(seen, want, 5)) {
                    if (check.wrong++ == 0)
                        check.firstWrong = std::string("'") + text[i] + "' at " +
                                           std::to_string(px) + "," + std::to_string(py) +
                                           " shows " + std::to_string(seen.r) + " for " +
                                           std::to_string(want.r);
                }
            }
        }
    }
    return check;
}

class DrawingTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(app::openGameWindow("DRAWING TEST", 800, 600, 32, 0));
    }
    static void TearDownTestSuite() { app::closeGameWindow(); }

    // The start of a frame as the frame driver makes it, without the game's step; without the
    // background, what is drawn stands against the clear colour.
    void beginFrame(bool withBackground) {
        if (withBackground)
            render::beginFrame();
        else
            startFrame();
    }

    Pixels endFrame() {
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return readFrame();
    }
};

TEST_F(DrawingTest, PlayfieldFrameShadesEachFaceByItsDirection) {
    beginFrame(true);
    drawPlayfieldFrame();
    Pixels frame = endFrame();

    const Rgb front{230, 230, 230}; // faces towards the viewer: 0.9
    const Rgb side{204, 204, 204};  // faces left and right: 0.8
    const Rgb top{255, 255, 255};   // faces up and down: full
    // Front faces at z = 0.5 of the top wall, the left and right walls, the parking bar, the
    // floor and the bottom bar.
    for (WorldPoint p : {world(400, 2.5, 0.5), world(2.5, 300, 0.5), world(797.5, 300, 0.5),
                         world(200, 56, 0.5), world(600, 548.5, 0.5), world(400, 577.5, 0.5)})
        EXPECT_TRUE(near(at(frame, project(p)), front, 1)) << p.x << "," << p.y;
    // The light-blue band's front face, reaching past the right wall's inner face.
    EXPECT_TRUE(near(at(frame, project(world(400, 563, 0.5))), {115, 115, 230}, 1));
    EXPECT_TRUE(near(at(frame, project(world(797.5, 563, 0.5))), {115, 115, 230}, 1));
    // The inner faces of the left and right walls, seen from the middle.
    EXPECT_TRUE(near(at(frame, project(world(5, 300, 0.0))), side, 1));
    EXPECT_TRUE(near(at(frame, project(world(795, 300, 0.0))), side, 1));
    // The top faces of the floor and the parking bar, seen from above.
    EXPECT_TRUE(near(at(frame, project(world(400, 546, -0.25))), top, 1));
    EXPECT_TRUE(near(at(frame, project(world(400, 53, -0.25))), top, 1)) << "underside of the bar";
    // Between the walls the background shows; outside everything the clear colour.
    EXPECT_TRUE(near(at(frame, project(world(400, 300, -0.5))), BACKGROUND, 1));
    EXPECT_TRUE(near(frame.at(400, 599), CLEAR, 0));
}

TEST_F(DrawingTest, EveryPaletteBallAtItsPlaceWithAWhiteRim) {
    const Rgb palette[11] = {{0, 0, 0},      {255, 255, 0},  {255, 0, 255}, {0, 255, 255},
                             {255, 0, 0},    {0, 255, 0},    {0, 0, 255},   {128, 64, 255},
                             {96, 255, 208}, {255, 64, 128}, {255, 144, 32}};
    for (int index = 0; index <= 11; ++index) {
        int x = 100 + 50 * index;
        beginFrame(true);
        drawBall(x, 300, index);
        Pixels frame = endFrame();
        // Centre of the 25-unit square.
        EXPECT_TRUE(near(at(frame, project(world(x + 12.5, 312.5))), palette[index % 11], 1))
            << "ball " << index;
        // The white rim along the circle of radius 12.5, at its rightmost and lowest points.
        EXPECT_TRUE(near(at(frame, project(world(x + 25, 312.5))), {255, 255, 255}, 1));
        EXPECT_TRUE(near(at(frame, project(world(x + 12.5, 325))), {255, 255, 255}, 1));
        // Beyond the rim the background.
        EXPECT_TRUE(near(at(frame, project(world(x + 12.5, 330))), BACKGROUND, 1));
    }
}

TEST_F(DrawingTest, BallOnTheFloorIsDrawnFlattenedAboutItsCentre) {
    beginFrame(true);
    drawBall(400, 521, 1);
    Pixels frame = endFrame();
    const Rgb yellow{255, 255, 0};
    // rx = 0.225 and ry = 0.0625 about (4.125, -5.335).
    EXPECT_TRUE(near(at(frame, project({4.125 + 0.19, -5.335, 0})), yellow, 1));
    EXPECT_TRUE(near(at(frame, project({4.125 - 0.19, -5.335, 0})), yellow, 1));
    EXPECT_TRUE(near(at(frame, project({4.125, -5.335 + 0.1, 0})), BACKGROUND, 1));
    EXPECT_TRUE(near(at(frame, project({4.125, -5.335 - 0.1, 0})), BACKGROUND, 1));
}

TEST_F(DrawingTest, ShipFacesCarryTheirShadesAndTurnWithTheSpin) {
    // White so every shade factor shows directly.
    beginFrame(false);
    drawShip(400, 546, 1.0f, 1.0f, 1.0f, 0.0f);
    Pixels frame = endFrame();
    // Towards the viewer: the centre pyramid's full-colour face and the side pyramids'
    // (0.8, 0.75, 0.75) faces, a quarter of the way up their slopes.
    EXPECT_TRUE(near(at(frame, project({4.0, -5.46 + 0.1, 0.0975})), {255, 255, 255}, 1));
    EXPECT_TRUE(near(at(frame, project({4.0 - 0.15, -5.46 + 0.0667, 0.0975})), {204, 191, 191}, 1));
    EXPECT_TRUE(near(at(frame, project({4.0 + 0.15, -5.46 + 0.0667, 0.0975})), {204, 191, 191}, 1));
    EXPECT_TRUE(near(at(frame, project({4.0, -5.46 + 0.45, 0.0})), CLEAR, 0)) << "above the apex";

    // Turned a quarter, the centre pyramid shows its (0.7, 0.75, 0.7) side face; above the side
    // pyramids' apexes nothing hides it.
    beginFrame(false);
    drawShip(400, 546, 1.0f, 1.0f, 1.0f, 90.0f);
    frame = endFrame();
    EXPECT_TRUE(near(at(frame, project({4.0, -5.46 + 0.3, 0.025})), {179, 191, 179}, 1));

    // A picture's ships are turned by the spin angle of the frame's look, in their players'
    // colours: player 2's orange (1, 0.75, 0.5) shaded by the side face's (0.7, 0.75, 0.7).
    game::Picture picture;
    picture.add(game::DrawKind::Ship, 400, 546, 1);
    Look look;
    look.spinAngle = 90.0f;
    beginFrame(false);
    drawPicture(picture, look);
    frame = endFrame();
    EXPECT_TRUE(near(at(frame, project({4.0, -5.46 + 0.3, 0.025})), {179, 143, 89}, 1));

    // The ship stands where it is told to.
    beginFrame(false);
    drawShip(100, 546, 0.5f, 1.0f, 0.75f, 0.0f);
    frame = endFrame();
    EXPECT_TRUE(near(at(frame, project({1.0, -5.46 + 0.1, 0.0975})), {128, 255, 191}, 1));
    EXPECT_TRUE(near(at(frame, project({4.0, -5.46 + 0.1, 0.0975})), CLEAR, 0));
}

TEST_F(DrawingTest, ShotHasAnOpaqueCoreAndFadingAdditiveGlow) {
    beginFrame(false);
    drawShot(400, 300);
    Pixels frame = endFrame();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Across the shot's middle row: the core, then blue from every glow copy that reaches the
    // pixel, each adding 0.4 of its intensity.
    const double intensities[6] = {1.0, 0.8, 0.6, 0.4, 0.2, 0.0};
    ScreenPoint centre = project({4.0, -3.0, 0.0});
    int row = static_cast<int>(centre.y);
    int checked = 0;
    for (int px = static_cast<int>(centre.x) - 8; px <= static_cast<int>(centre.x) + 8; ++px) {
        double offset = std::fabs(unproject(px + 0.5, row + 0.5, 0.0).x - 4.0);
        double pixelWidth =
            std::fabs(unproject(px + 1.5, row, 0).x - unproject(px + 0.5, row, 0).x);
        bool nearEdge = false;
        double blue = 0;
        double halfWidth = 0.01;
        for (double intensity : intensities) {
            // Pixels whose centre lies almost on an edge may fall either way.
            if (std::fabs(offset - halfWidth) < 0.1 * pixelWidth) nearEdge = true;
            if (offset < halfWidth) blue += 0.4 * intensity * 255;
            halfWidth *= 1.5;
        }
        if (nearEdge) continue;
        ++checked;
        Rgb want = offset < 0.01 ? Rgb{204, 230, 255} : Rgb{0, 0, int(std::lround(blue))};
        EXPECT_TRUE(near(frame.at(px, row), want, 3))
            << "offset " << offset << " shows " << frame.at(px, row).b << " for " << want.b;
    }
    EXPECT_GE(checked, 8);
    // The glow is as tall as the core: nothing above its top end.
    EXPECT_TRUE(near(at(frame, project({4.0, -3.0 + 0.14, 0.0})), CLEAR, 0));
}

TEST_F(DrawingTest, ScoreLineShowsTheFontGlyphsBelowThePlayfield) {
    beginFrame(true);
    drawScores(123456, 7890, false);
    Pixels frame = endFrame();

    TextCheck first = checkWhiteText(frame, "P1: 123456", 0.1125, -6.1, 0.0, 0.2, false);
    EXPECT_GT(first.checked, 1000);
    EXPECT_EQ(first.wrong, 0) << first.firstWrong;
    TextCheck second = checkWhiteText(frame, "P2: 007890", 5.8875, -6.1, 0.0, 0.2, false);
    EXPECT_GT(second.checked, 1000);
    EXPECT_EQ(second.wrong, 0) << second.firstWrong;
    // The space after the colon stays empty.
    EXPECT_TRUE(near(at(frame, project({0.1125 + 3 * 0.2, -6.1, 0.0})), CLEAR, 0));

    // One player: only the first line.
    beginFrame(true);
    drawScores(123456, 7890, true);
    frame = endFrame();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(near(at(frame, project({5.8875 + i * 0.2, -6.1, 0.0})), CLEAR, 0));
}

struct ScreenCase {
    void (*draw)(const Look&);
    const char* thirdLine;
    double thirdX;
    const char* fourthLine;
    double fourthX;
};

TEST_F(DrawingTest, TitleScreensFloatWhiteLinesOverBlackShadows) {
    const ScreenCase screens[] = {
        {drawCreditsScreen, CREDIT_LINE, 1.45, WEB_ADDRESS_LINE, 2.65},
        {drawControlsScreen, "PLAYER 1 USE Z,X,C OR CURSOR KEYS", 1.6, "PLAYER 2 USE KEYPAD 1,2,3",
         2.2},
    };
    for (const ScreenCase& screen : screens) {
        // A look some frames into the run: the line has glided away from its start.
        Look look;
        for (int frame = 0; frame < 40; ++frame)
            look.insertCoinY = advanceInsertCoin(look.insertCoin);
        beginFrame(true);
        screen.draw(look);
        Pixels frame = endFrame();

        TextCheck title = checkWhiteText(frame, "ZOMBERQUATIX", 1.8, -2.0, 2.0, 0.4, true);
        EXPECT_GT(title.checked, 3000);
        EXPECT_EQ(title.wrong, 0) << title.firstWrong;
        TextCheck subtitle =
            checkWhiteText(frame, "AN ANCIENT APPLE II GAME", 2.06, -2.4, 2.0, 0.17, true);
        EXPECT_GT(subtitle.checked, 500);
        EXPECT_EQ(subtitle.wrong, 0) << subtitle.firstWrong;
        TextCheck third =
            checkWhiteText(frame, screen.thirdLine, screen.thirdX, -3.0, 2.0, 0.15, true);
        EXPECT_GT(third.checked, 500);
        EXPECT_EQ(third.wrong, 0) << third.firstWrong;
        TextCheck fourth =
            checkWhiteText(frame, screen.fourthLine, screen.fourthX, -3.2, 2.0, 0.15, true);
        EXPECT_GT(fourth.checked, 300);
        EXPECT_EQ(fourth.wrong, 0) << fourth.firstWrong;

        // The "INSERT COIN(S)" line where its motion has taken it, in front of the playfield.
        double coinY = std::sin(look.insertCoin.phase) - 5.35;
        TextCheck coin =
            checkWhiteText(frame, "INSERT COIN(S)", look.insertCoin.x, coinY, 0.48, 0.15, true);
        EXPECT_GT(coin.checked, 300);
        EXPECT_EQ(coin.wrong, 0) << coin.firstWrong;

        // The black copy of the title lies just in front of the background, smaller and nearer
        // the view's middle; the white copy, larger and pushed outwards, leaves much of it
        // uncovered, so the top bar of its Z shows black instead of the background.
        int shadowPixels = 0;
        int index = glyphIndex('Z');
        GlyphTexCoords coords = glyphTexCoords(index);
        for (double fx = 0.2; fx <= 0.8; fx += 0.05) {
            double wx = 1.8 - 0.2 + fx * 0.4;
            double wy = -2.0 + 0.2 - 0.2 * 0.4; // the top bar of the Z
            ScreenPoint shadow = project({wx, wy, -0.48});
            bool opaque;
            double u = coords.uLeft + fx * (31.0 / 256.0);
            double v = coords.vBottom + (1 - 0.2) * (27.0 / 256.0);
            sampleFont(u, v, opaque);
            if (!opaque) continue;
            Rgb seen = at(frame, shadow);
            if (near(seen, CLEAR, 0)) ++shadowPixels;
        }
        EXPECT_GT(shadowPixels, 3);
    }
}

TEST_F(DrawingTest, TextWithoutGlyphsStillAdvances) {
    beginFrame(true);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawText("ab A", 1.0f, -3.0f, 0.0f, 0.3f);
    Pixels frame = endFrame();
    // Only the A, in the fourth place.
    TextCheck check = checkWhiteText(frame, "   A", 1.0, -3.0, 0.0, 0.3, true);
    EXPECT_GT(check.checked, 200);
    EXPECT_EQ(check.wrong, 0) << check.firstWrong;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(near(at(frame, project({1.0 + i * 0.3, -3.0, 0.0})), BACKGROUND, 1));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint blendDst = 0;
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    EXPECT_EQ(blendDst, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace
