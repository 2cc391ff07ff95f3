/*
 * Keeps the recorded draw calls in one fixed array of 4096 entries, shared by every test in the
 * process. recordPicture appends to it, clearDrawCalls empties it (the fixture's SetUp calls it),
 * and the readers look calls up by position or list them as words.
 */
#include "tests/game/recording_draw.h"

namespace {

constexpr int CAPACITY = 4096;
DrawCall calls[CAPACITY];
int callCount = 0;
int dropped = 0;

} // namespace

void recordPicture(const game::Picture& picture) {
    for (int i = 0; i < picture.count; ++i) {
        // Once the array is full, each later call is counted in dropped rather than stored, and
        // the loop goes on so that every extra call is counted.
        if (callCount == CAPACITY) {
            ++dropped;
            continue;
        }
        DrawCall call = picture.calls[i];
        // The scores and the player mode are kept on the picture rather than on the call, so a
        // score call is rebuilt from them.
        if (call.kind == DrawKind::Scores)
            call = DrawCall{DrawKind::Scores, picture.scores[0], picture.scores[1],
                            picture.onePlayer ? 1 : 0};
        calls[callCount++] = call;
    }
}

void clearDrawCalls() {
    callCount = 0;
    dropped = 0;
}

int drawCallCount() {
    return callCount;
}
// There is no bounds check: position must be below drawCallCount().
const DrawCall& drawCallAt(int position) {
    return calls[position];
}
int droppedDrawCalls() {
    return dropped;
}

// Balls carry their number, so one frame may read "frame ball0 ball3 ship shot scores".
std::string drawSequence() {
    std::string words;
    for (int i = 0; i < callCount; ++i) {
        if (i) words += ' ';
        switch (calls[i].kind) {
        case DrawKind::PlayfieldFrame:
            words += "frame";
            break;
        case DrawKind::Ball:
            words += "ball" + std::to_string(calls[i].number);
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
