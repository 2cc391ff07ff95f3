// One frame: the frame's start, the game's step, and the drawing of what it shows.
#include "app/net_game.h"
#include "app/recorded_run.h"
#include "app/shell.h"
#include "game/game.h"
#include "render/frame.h"
#include "render/picture.h"
#include "render/text.h"

#include <cstdint>
#include <ctime>

namespace app {

unsigned char KeyState[256];
unsigned char windowActive = 1;
FrameRun programRun;

void renderFrame(FrameRun& run) {
    render::beginFrame();
    drawScene(run);
}

namespace {

// One game frame of the run: the replay's while it plays, else the player's keys; recorded when
// the run is.
game::Picture stepRunFrame(FrameRun& run) {
    game::Picture picture;
    const unsigned char* keys = KeyState;
    if (run.replay == nullptr || !stepReplayFrame(*run.replay, run.game, picture)) {
        picture = game::stepFrame(run.game, keys);
    } else {
        keys = run.replay->state.keys;
    }
    if (run.recorder != nullptr) {
        recordFrameKeys(*run.recorder, keys);
        recordFrameStepped(*run.recorder, run.game);
    }
    return picture;
}

} // namespace

void drawScene(FrameRun& run) {
    if (run.net != nullptr) {
        stepNetFrame(run, *run.net);
        render::drawPicture(run.shownPicture, run.shownLook);
        if (!run.net->playing) render::drawNotice("WAITING FOR THE OTHER PLAYER");
        return;
    }
    const int frames = run.replay != nullptr && run.replay->active
                           ? replayFramesThisTick(*run.replay, KeyState)
                           : 1;
    // Every frame moves the look on, shown or not, so a frame looks the same at any speed.
    for (int frame = 0; frame < frames; ++frame) {
        // A replay that ends mid-tick hands over at normal speed.
        if (frame > 0 && !run.replay->active) break;
        run.shownPicture = stepRunFrame(run);
        run.shownLook = render::nextLook(run.look, run.shownPicture);
    }
    render::drawPicture(run.shownPicture, run.shownLook);
}

void stepUnseen(FrameRun& run) {
    if (run.net != nullptr) stepNetFrame(run, *run.net);
}

void startFirstGame(FrameRun& run) {
    // The calendar time in whole seconds makes each run's first balls differ.
    run.seed = static_cast<std::uint32_t>(std::time(nullptr));
    game::seedRandom(run.game, run.seed);
    game::resetGame(run.game);
}

} // namespace app
