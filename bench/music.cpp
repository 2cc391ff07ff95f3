// Mixing and replay speed. The target: one second of stereo song (50 ticks of replay and
// mixing) in under 0.33 ms on one core, 3,000 times faster than it plays.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/audio_mixer.h"
#include "audio/song_renderer.h"
#include "music/module.h"
#include "music/song_player.h"
#include "tests/music/module_builder.h"

using namespace audio;
using music::Module;

namespace {

// Two synth instruments with every group running, a looping sample and four busy voices.
std::vector<std::uint8_t> benchSong() {
    SynthRecord lead;
    lead.waveTable = 1;
    lead.waveWords = 32;
    lead.adsrControl = 2;
    lead.adsrTable = 2;
    lead.adsrLength = 40;
    lead.lfoControl = 2;
    lead.lfoTable = 3;
    lead.lfoDepth = 4;
    lead.lfoLength = 64;
    lead.egControl = 2;
    lead.egTable = 2;
    lead.egLength = 16;
    lead.egSpeed = 3;
    lead.fxControl = 3;
    lead.fxSpeed = 2;
    lead.modControl = 2;
    lead.modTable = 3;
    lead.modLength = 12;
    SynthRecord pad = lead;
    pad.fxControl = 1;
    pad.waveWords = 48;
    std::vector<std::int8_t> drum(2000);
    for (std::size_t i = 0; i < drum.size(); ++i)
        drum[i] = static_cast<std::int8_t>((i * 37) % 200 - 100);
    ModuleBuilder builder;
    builder.synth(1, lead).synth(2, pad).sample(3, SampleRecord{"drum", drum, 500, 500, 64});
    addRampTables(builder);
    builder.step({SequenceEntry{1}, SequenceEntry{2}, SequenceEntry{3}, SequenceEntry{2, 0, 12}});
    for (int row = 0; row < 16; ++row) {
        builder.row(1, row, {static_cast<std::int8_t>(13 + row % 12), 1, 9, 0x37});
        if (row % 4 == 0) builder.row(2, row, {static_cast<std::int8_t>(1 + row), 2, 6, 2});
        if (row % 2 == 0) builder.row(3, row, {25, 3, 0, 0});
    }
    return builder.build();
}

void BM_MixTickFourVoices(benchmark::State& state) {
    std::vector<std::uint8_t> image = benchSong();
    Module module(image.data());
    module.load();
    AudioMixer mixer;
    mixer.start(4, 1);
    const int frequencies[4] = {8192, 16384, 11025, 30000};
    for (std::int16_t v = 0; v < 4; ++v) {
        mixer.setVoicePan(v, (v == 0 || v == 3) ? -10000 : 10000);
        mixer.startVoice(v, music::instrumentSound(module, static_cast<std::uint8_t>(1 + v % 3)),
                         frequencies[v], 50);
    }
    for (auto _ : state) {
        mixer.mixTick();
        benchmark::DoNotOptimize(mixer.getMixBuffer()[0]);
    }
    state.SetItemsProcessed(state.iterations() * FRAMES_PER_TICK);
}
BENCHMARK(BM_MixTickFourVoices);

// One second of song: 50 ticks of replay, each followed by the mix of its block.
void BM_RenderOneSecond(benchmark::State& state) {
    std::vector<std::uint8_t> image = benchSong();
    Module module(image.data());
    module.load();
    SongRenderer song(module, 1);
    song.start();
    for (int tick = 0; tick < 50; ++tick) song.tick(); // past the start-up count: all voices play
    for (auto _ : state) {
        for (int tick = 0; tick < 50; ++tick) song.tick();
        benchmark::DoNotOptimize(song.getMixer().getMixBuffer()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_RenderOneSecond)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The replay alone: 50 ticks without mixing.
void BM_ReplayOneSecond(benchmark::State& state) {
    std::vector<std::uint8_t> image = benchSong();
    Module module(image.data());
    module.load();
    SongRenderer song(module, 1);
    song.start();
    for (auto _ : state) {
        for (int tick = 0; tick < 50; ++tick) song.getPlayer().tick();
        benchmark::DoNotOptimize(song.getMixer().getVoice(0)->step);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ReplayOneSecond)->Unit(benchmark::kMicrosecond);

} // namespace
