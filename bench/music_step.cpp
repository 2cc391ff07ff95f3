// One step of the music thread on the game's own song: a replay tick, the mix of 882 frames and
// the copy of the block into a 32,768-byte ring. It must stay far below the 20 ms of sound it
// makes, in the median and in the worst case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "assets/song/song_data.h"
#include "audio/audio_stream.h"
#include "audio/song_renderer.h"
#include "music/module.h"

using namespace audio;

namespace {

// The copy into the ring, as the stream does it: one or two plain copies at a moving cursor.
class RingCopy final : public AudioStream {
  public:
    std::uint32_t write(const std::uint8_t* bytes, std::uint32_t count) override {
        std::uint32_t first = std::min(count, RING - cursor);
        std::memcpy(ring.data() + cursor, bytes, first);
        std::memcpy(ring.data(), bytes + first, count - first);
        cursor = (cursor + count) % RING;
        return cursor;
    }
    static constexpr std::uint32_t RING = 32768;
    std::vector<std::uint8_t> ring = std::vector<std::uint8_t>(RING);
    std::uint32_t cursor = 0;
};

void BM_MusicStep(benchmark::State& state) {
    std::vector<std::uint8_t> image(SONG_IMAGE, SONG_IMAGE + SONG_IMAGE_SIZE);
    music::Module module(image.data());
    SongRenderer song(module, 1);
    if (song.start() != 0) {
        state.SkipWithError("the song does not load");
        return;
    }
    RingCopy ring;
    song.getMixer().setStream(&ring);
    double worst = 0.0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        song.tick();
        benchmark::DoNotOptimize(ring.ring.data());
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - started;
        worst = std::max(worst, took.count());
    }
    state.counters["worst_us"] = worst;
    state.SetLabel("budget 20 ms a step");
}
BENCHMARK(BM_MusicStep)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(4600) // one whole loop of the song, so every part of it is measured
    ->Repetitions(5);

} // namespace
