// Reads arbitrary bytes as a recording and, when they are one, plays it back for up to a couple
// of thousand frames, on past checks that do not match, so the replay meets every kind of key
// history too. The copy is exactly as large as the input, so a read one byte past a line's end
// shows. A refusal must name a line of the text, in one line of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "game/recording.h"

namespace {

// About half a minute of the game: long enough for a shot, a wave and a lost ship.
constexpr std::uint64_t MAX_FRAMES = 2000;

std::size_t lineCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += c == '\n';
    return count + (text.empty() || text.back() != '\n' ? 1 : 0);
}

void requireInOrder(const game::Recording& recording) {
    for (std::size_t i = 1; i < recording.events.size(); ++i)
        if (recording.events[i].frame < recording.events[i - 1].frame) std::abort();
    for (std::size_t i = 1; i < recording.checks.size(); ++i)
        if (recording.checks[i].frame < recording.checks[i - 1].frame) std::abort();
    for (const game::KeyEvent& event : recording.events)
        if (event.frame == 0 || event.frame > recording.lastFrame || event.state > 1) std::abort();
    for (const game::CheckPoint& check : recording.checks)
        if (check.frame > recording.lastFrame) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    auto* bytes = new char[size];
    if (size > 0) std::memcpy(bytes, data, size);
    const std::string_view text(bytes, size);

    game::Recording recording;
    std::size_t errorLine = 0;
    std::string error;
    if (!game::parseRecording(text, recording, errorLine, error)) {
        if (error.empty() || error.find('\n') != std::string::npos || errorLine == 0 ||
            errorLine > lineCount(text))
            std::abort();
    } else {
        requireInOrder(recording);
        game::Game game;
        game::ReplayState state;
        game::ReplayMismatch mismatch;
        game::Picture picture;
        game::startReplay(recording, game, state, mismatch);
        while (!game::replayFinished(recording, state) && state.frame < MAX_FRAMES)
            game::replayFrame(recording, game, state, picture, mismatch);
        if (state.frame != std::min(recording.lastFrame, MAX_FRAMES)) std::abort();
    }
    delete[] bytes;
    return 0;
}
