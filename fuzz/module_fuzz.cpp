// Loads arbitrary bytes as a module file with every check of an untrusted image and, when the
// file is accepted, plays a few hundred ticks through the replay and the mixer. Any read
// outside the file's bytes is caught by AddressSanitizer; the copy is exactly as large as the
// input, so even a one-byte overrun shows.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "audio/audio_stream.h"
#include "audio/song_renderer.h"
#include "music/module.h"

namespace {

constexpr int TICKS = 300;

class DiscardingStream final : public audio::AudioStream {
  public:
    std::uint32_t write(const std::uint8_t* bytes, std::uint32_t count) override {
        // Touch the block so that the mix cannot be optimised away.
        for (std::uint32_t i = 0; i < count; i += 97) checksum += bytes[i];
        return count;
    }
    std::uint32_t checksum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    auto* image = new std::uint8_t[size];
    if (size > 0) std::memcpy(image, data, size);
    music::Module module(image);
    music::ModuleProblem problem;
    if (module.loadChecked(static_cast<std::uint32_t>(size), problem) == music::Module::LOAD_OK) {
        // The last byte picks mono or stereo, so both mixing paths are fuzzed.
        const std::uint8_t stereo = (data[size - 1] & 1) ? 1 : 0;
        audio::SongRenderer song(module, stereo);
        if (song.start() == 0) {
            DiscardingStream stream;
            song.getMixer().setStream(&stream);
            for (int tick = 0; tick < TICKS; ++tick) song.tick();
        }
    }
    delete[] image;
    return 0;
}
