// A drawing implementation for tests that records every call with its arguments, in order,
// without allocating.
#pragma once

#include <string>

enum class DrawKind { PlayfieldFrame, Ball, Ship, Shot, Scores, CreditsScreen, ControlsScreen };

struct DrawCall {
    DrawKind kind;
    // For drawScores: player 1's and player 2's score.
    int x;
    int y;
    // The ball index for drawBall, 1 for a one-player drawScores, otherwise 0.
    int index;
    float r;
    float g;
    float b;
};

void clearDrawCalls();
int drawCallCount();
const DrawCall& drawCallAt(int position);
// Calls that did not fit the record; a test that sees any has recorded too much at once.
int droppedDrawCalls();

// The recorded calls as words separated by spaces: "frame", "ball0" to "ball10", "ship", "shot",
// "scores", "credits", "controls".
std::string drawSequence();
