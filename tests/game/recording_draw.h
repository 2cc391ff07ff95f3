// The draw calls of the pictures a test's steps made, kept in order without allocating. A score
// line is kept as a call whose x and y are player 1's and player 2's scores and whose number is
// 1 for a one-player line.
#pragma once

#include "game/picture.h"

#include <string>

using game::DrawCall;
using game::DrawKind;

void recordPicture(const game::Picture& picture);
void clearDrawCalls();
int drawCallCount();
const DrawCall& drawCallAt(int position);
// Calls that did not fit the record; a test that sees any has recorded too much at once.
int droppedDrawCalls();

// The recorded calls as words separated by spaces: "frame", "ball0" to "ball10", "ship", "shot",
// "scores", "credits", "controls".
std::string drawSequence();
