// One frame: the frame's start, the game's step, and the drawing of what it shows.
#include "app/net_game.h"
#include "app/recorded_run.h"
#include "app/shell.h"
#include "game/game.h"
#include "render/frame.h"
#include "render/picture.h"
#include "render/text.h"

#include <cstdint>
#include <cstdio>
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
    if (run.replay == nullptr || !stepReplayFrame(*run.replay, run.paused, run.game, picture)) {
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
    int frames = run.paused ? 0 : 1;
    if (run.replay != nullptr && run.replay->active)
        frames = replayFramesThisTick(*run.replay, KeyState, run.paused);
    // Every frame moves the look on, shown or not, so a frame looks the same at any speed. A
    // paused run draws its last picture again.
    for (int frame = 0; frame < frames; ++frame) {
        // A replay that ends mid-tick hands over at normal speed.
        if (frame > 0 && !run.replay->active) break;
        run.shownPicture = stepRunFrame(run);
        run.shownLook = render::nextLook(run.look, run.shownPicture);
    }
    render::drawPicture(run.shownPicture, run.shownLook);
}

void togglePause(FrameRun& run) {
    // After a desync a network game goes on here alone, and pauses as a game on one keyboard.
    if (run.net != nullptr && !run.net->over) {
        pauseNetGame(*run.net);
        return;
    }
    run.paused = !run.paused;
    if (run.replay != nullptr && run.replay->active)
        tellReplayPlace(*run.replay, run.paused);
    else
        std::fprintf(stderr, "zomberquatix: %s\n",
                     run.paused ? "paused: P goes on" : "the game goes on");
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
