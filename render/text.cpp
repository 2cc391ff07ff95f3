#include "render/text.h"

#include "render/font_texture.h"
#include "render/text_layout.h"

#include <GL/gl.h>

namespace render {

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
    drawText(text, 0.1125f, -6.1f, 0.0f, 0.2f);
    if (onePlayer) return;
    formatScoreLine(1, player2Score, text);
    drawText(text, 5.8875f, -6.1f, 0.0f, 0.2f);
}

void drawInsertCoin() {
    constexpr const char* INSERT_COIN = "INSERT COIN(S)";
    float y = advanceInsertCoin(insertCoinState);
    // A black copy behind the playfield's front, the white one in front of it.
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    drawText(INSERT_COIN, insertCoinState.x, y, -0.48f, 0.15f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawText(INSERT_COIN, insertCoinState.x, y, 0.48f, 0.15f);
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

// A black copy just in front of the background, a white one well in front of the playfield:
// seen through the camera the white lines float over smaller shadows.
void drawTitleScreen(const ScreenLine (&lines)[SCREEN_LINES]) {
    glEnable(GL_BLEND);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    for (const ScreenLine& line : lines) drawText(line.text, line.x, line.y, -0.48f, line.size);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (const ScreenLine& line : lines) drawText(line.text, line.x, line.y, 2.0f, line.size);
    drawInsertCoin();
}

} // namespace

void drawCreditsScreen() {
    drawTitleScreen(CREDITS_SCREEN);
}
void drawControlsScreen() {
    drawTitleScreen(CONTROLS_SCREEN);
}

} // namespace render
