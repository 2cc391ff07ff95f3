// Recordings made for the tools' tests as the game makes them: a run played from a seed and a
// key file's events, written with the game's own recording functions as it goes.
#pragma once

#include "game/game.h"
#include "game/key_events.h"
#include "game/recording.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_files {

struct RecordedRun {
    std::string text;              // the recording
    std::vector<game::Game> games; // after every frame, frame 0 the reset game
};

// Records a run of `frames` frames from the seed, with the key events of the key file's text
// (its comments and blank lines skipped; its events in frame order).
inline RecordedRun recordRun(std::uint32_t seed, std::string_view keyFile, std::uint64_t frames) {
    std::vector<game::KeyEvent> events;
    while (!keyFile.empty()) {
        const std::size_t end = keyFile.find('\n');
        const std::string_view line = keyFile.substr(0, end);
        keyFile.remove_prefix(end == std::string_view::npos ? keyFile.size() : end + 1);
        const std::vector<std::string_view> fields = game::splitLineFields(line);
        game::KeyEvent event{};
        std::string error;
        if (fields.size() == 3 && line[0] != '#' &&
            game::parseKeyEvent(fields[0], fields[1], fields[2], UINT64_MAX, event, error))
            events.push_back(event);
    }
    RecordedRun run;
    game::Game game;
    game::seedRandom(game, seed);
    game::resetGame(game);
    game::RecordingWriter writer;
    run.text = game::startRecording(writer, seed, game);
    run.games.push_back(game);
    unsigned char keys[256] = {};
    std::size_t next = 0;
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
        for (; next < events.size() && events[next].frame == frame; ++next)
            keys[events[next].key] = events[next].state;
        run.text += game::recordFrameKeys(writer, keys);
        game::stepFrame(game, keys);
        run.text += game::recordFrameStepped(writer, game);
        run.games.push_back(game);
    }
    run.text += game::endRecording(writer, game);
    return run;
}

// The text with the first appearance of `part` replaced; the text as it was when there is none,
// which the replay that follows then shows.
inline std::string withReplaced(std::string text, std::string_view part, std::string_view with) {
    const std::size_t at = text.find(part);
    if (at != std::string::npos) text.replace(at, part.size(), with);
    return text;
}

} // namespace test_files
