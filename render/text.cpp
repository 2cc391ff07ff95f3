#include "render/text.h"

#include "render/font_texture.h"
#include "render/text_layout.h"

#include <GL/gl.h>

#include <cstring>

namespace render {

namespace {
// The score line, below the playfield's front edge: player 1 at the left, player 2 at the right.
constexpr float SCORE_LEFT_X = 0.1125f;
constexpr float SCORE_RIGHT_X = 5.8875f;
constexpr float SCORE_Y = -6.1f;
constexpr float SCORE_SIZE = 0.2f;
constexpr float INSERT_COIN_SIZE = 0.15f;
// The depths of the title texts: a black shadow just in front of the background, the white line
// in front of the playfield's front (the gliding line) or well in front of it (the screens).
constexpr float SHADOW_Z = -0.48f;
constexpr float INSERT_COIN_Z = 0.48f;
constexpr float SCREEN_TEXT_Z = 2.0f;
} // namespace

void drawGlyph(char character, float x, float y, float z, float size) {
    int index = glyphIndex(character);
    if (index < 0) return;
    GlyphTexCoords coords = glyphTexCoords(index);
    float half = size * 0.5f;
    glBegin(GL_QUADS);
    glTexCoord2f(coords.uLeft, coords.vBottom);
    glVertex3f(x - half, y - half, z);
    glTexCoord2f(coords.uRight, coords.vBottom);
    glVertex3f(x + half, y - half, z);
    glTexCoord2f(coords.uRight, coords.vTop);
    glVertex3f(x + half, y + half, z);
    glTexCoord2f(coords.uLeft, coords.vTop);
    glVertex3f(x - half, y + half, z);
    glEnd();
}

void drawText(const char* text, float x, float y, float z, float size) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureNames[FONT_TEXTURE_SLOT]);
    // Every character advances, so a space or a character without a glyph leaves a gap.
    for (const char* character = text; *character != '\0'; ++character) {
        drawGlyph(*character, x, y, z, size);
        x = x + size;
    }
    glDisable(GL_TEXTURE_2D);
}

void drawScores(int player1Score, int player2Score, bool onePlayer) {
    char text[SCORE_TEXT_SIZE];
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    formatScoreLine(0, player1Score, text);
    drawText(text, SCORE_LEFT_X, SCORE_Y, 0.0f, SCORE_SIZE);
    if (onePlayer) return;
    formatScoreLine(1, player2Score, text);
    drawText(text, SCORE_RIGHT_X, SCORE_Y, 0.0f, SCORE_SIZE);
}

void drawInsertCoin(const Look& look) {
    constexpr const char* INSERT_COIN = "INSERT COIN(S)";
    const float x = look.insertCoin.x;
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    drawText(INSERT_COIN, x, look.insertCoinY, SHADOW_Z, INSERT_COIN_SIZE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawText(INSERT_COIN, x, look.insertCoinY, INSERT_COIN_Z, INSERT_COIN_SIZE);
}

void drawNotice(const char* text) {
    constexpr float NOTICE_SIZE = 0.2f;
    constexpr float NOTICE_Y = -3.0f;
    const int length = static_cast<int>(std::strlen(text));
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawText(text, centredTextX(length, NOTICE_SIZE), NOTICE_Y, INSERT_COIN_Z, NOTICE_SIZE);
    glDisable(GL_BLEND);
}

namespace {

struct ScreenLine {
    const char* text;
    float x;
    float y;
    float size;
};

constexpr int SCREEN_LINES = 6;

const ScreenLine CREDITS_SCREEN[SCREEN_LINES] = {
    {"ZOMBERQUATIX", 1.8f, -2.0f, 0.4f},
    {"AN ANCIENT APPLE II GAME", 2.06f, -2.4f, 0.17f},
    {CREDIT_LINE, 1.45f, -3.0f, 0.15f},
    {WEB_ADDRESS_LINE, 2.65f, -3.2f, 0.15f},
    {"EVERY BALL SCORES 1 POINT", 2.15f, -3.7f, 0.14f},
    {"THE BLACK BALL SCORES 10 POINTS", 1.73f, -3.9f, 0.14f},
};

const ScreenLine CONTROLS_SCREEN[SCREEN_LINES] = {
    {"ZOMBERQUATIX", 1.8f, -2.0f, 0.4f},
    {"AN ANCIENT APPLE II GAME", 2.06f, -2.4f, 0.17f},
    {"PLAYER 1 USE Z,X,C OR CURSOR KEYS", 1.6f, -3.0f, 0.15f},
    {"PLAYER 2 USE KEYPAD 1,2,3", 2.2f, -3.2f, 0.15f},
    {"F1 FOR 1 PLAYER GAME, F2 FOR 2 PLAYERS", 1.38f, -3.7f, 0.14f},
    {"ESC TERMINATES GAME, F12 QUITS", 1.94f, -3.9f, 0.14f},
};

// Seen through the camera, the white lines float over smaller shadows.
void drawTitleScreen(const ScreenLine (&lines)[SCREEN_LINES], const Look& look) {
    glEnable(GL_BLEND);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    for (const ScreenLine& line : lines) drawText(line.text, line.x, line.y, SHADOW_Z, line.size);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (const ScreenLine& line : lines)
        drawText(line.text, line.x, line.y, SCREEN_TEXT_Z, line.size);
    drawInsertCoin(look);
}

} // namespace

void drawCreditsScreen(const Look& look) {
    drawTitleScreen(CREDITS_SCREEN, look);
}
void drawControlsScreen(const Look& look) {
    drawTitleScreen(CONTROLS_SCREEN, look);
}

} // namespace render
