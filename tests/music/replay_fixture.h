// Runs a built module through the replay and records the voice operations per tick.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/song_renderer.h"
#include "music/song_player.h"
#include "music/voice_trace.h"
#include "tests/music/module_builder.h"

using namespace music;

// The tick on which row r of the first step is read at the initial speed 6.
inline int rowTick(int row) {
    return 22 + 6 * row;
}

// The replay drives the mixer through a trace, as zq-module trace does.
class Replay {
  public:
    explicit Replay(const ModuleBuilder& builder) : image(builder.build()), module(image.data()) {
        EXPECT_EQ(module.load(), 0);
        song = std::make_unique<audio::SongRenderer>(module, 1);
        EXPECT_EQ(song->start(), 0);
        player = &song->getPlayer();
        trace = VoiceTrace(&song->getMixer());
        player->setSink(trace);
    }

    // Runs ticks up to and including the given tick number; returns the lines of those ticks.
    std::vector<std::string> runTo(int lastTick) {
        std::vector<std::string> lines;
        while (tick < lastTick) {
            ++tick;
            trace.setTick(static_cast<std::uint64_t>(tick));
            song->tick();
            std::istringstream text(trace.take());
            for (std::string line; std::getline(text, line);) lines.push_back(line);
        }
        return lines;
    }
    // The lines of exactly one tick (which must lie ahead).
    std::vector<std::string> ticks(int number) {
        runTo(number - 1);
        return runTo(number);
    }
    const VoiceState& voice(int v) { return player->voiceState(v); }
    const audio::AudioMixer& mixer() { return song->getMixer(); }

    std::vector<std::uint8_t> image;
    Module module;
    std::unique_ptr<audio::SongRenderer> song;
    VoiceTrace trace;
    SongPlayer* player = nullptr;
    int tick = 0;
};

// A module whose voice 0 plays pattern 1 and voices 1 to 3 pattern 2, which stays empty.
inline ModuleBuilder oneVoice() {
    ModuleBuilder builder;
    builder.sample(1, SampleRecord{"one", std::vector<std::int8_t>(64, 10), 0, 32, 64});
    builder.sample(2, SampleRecord{"two", std::vector<std::int8_t>(64, 20), 0, 32, 40});
    builder.step({SequenceEntry{1}, SequenceEntry{2}, SequenceEntry{2}, SequenceEntry{2}});
    return builder;
}

using Lines = std::vector<std::string>;
