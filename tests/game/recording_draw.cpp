#include "tests/game/recording_draw.h"

#include "game/draw.h"

namespace {

constexpr int CAPACITY = 4096;
DrawCall calls[CAPACITY];
int callCount = 0;
int dropped = 0;

void record(DrawKind kind, int x = 0, int y = 0, int index = 0, float r = 0, float g = 0,
            float b = 0) {
    if (callCount == CAPACITY) {
        ++dropped;
        return;
    }
    calls[callCount++] = DrawCall{kind, x, y, index, r, g, b};
}

} // namespace

namespace game {

void drawPlayfieldFrame() {
    record(DrawKind::PlayfieldFrame);
}
void drawBall(int x, int y, int index) {
    record(DrawKind::Ball, x, y, index);
}
void drawShip(int x, int y, float r, float g, float b) {
    record(DrawKind::Ship, x, y, 0, r, g, b);
}
void drawShot(int x, int y) {
    record(DrawKind::Shot, x, y);
}
void drawScores(int player1Score, int player2Score, bool onePlayer) {
    record(DrawKind::Scores, player1Score, player2Score, onePlayer ? 1 : 0);
}
void drawCreditsScreen() {
    record(DrawKind::CreditsScreen);
}
void drawControlsScreen() {
    record(DrawKind::ControlsScreen);
}

} // namespace game

void clearDrawCalls() {
    callCount = 0;
    dropped = 0;
}

int drawCallCount() {
    return callCount;
}
const DrawCall& drawCallAt(int position) {
    return calls[position];
}
int droppedDrawCalls() {
    return dropped;
}

std::string drawSequence() {
    std::string words;
    for (int i = 0; i < callCount; ++i) {
        if (i) words += ' ';
        switch (calls[i].kind) {
        case DrawKind::PlayfieldFrame:
            words += "frame";
            break;
        case DrawKind::Ball:
            words += "ball" + std::to_string(calls[i].index);
            break;
        case DrawKind::Ship:
            words += "ship";
            break;
        case DrawKind::Shot:
            words += "shot";
            break;
        case DrawKind::Scores:
            words += "scores";
            break;
        case DrawKind::CreditsScreen:
            words += "credits";
            break;
        case DrawKind::ControlsScreen:
            words += "controls";
            break;
        }
    }
    return words;
}
