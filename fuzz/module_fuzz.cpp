// Loads arbitrary bytes as a module file with every check of an untrusted image and, when the
// file is accepted, plays a few hundred ticks through the replay and the mixer. Any read
// outside the file's bytes is caught by AddressSanitizer; the copy is exactly as large as the
// input, so even a one-byte overrun shows.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "audio/audio_mixer.h"
#include "music/module.h"
#include "music/song_player.h"

namespace {

constexpr int TICKS = 300;

class DiscardingStream : public AudioStream {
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
    Module module(image);
    ModuleProblem problem;
    if (module.loadChecked(static_cast<std::uint32_t>(size), problem) == Module::LOAD_OK) {
        // The last byte picks mono or stereo, so both mixing paths are fuzzed.
        const std::uint8_t stereo = (data[size - 1] & 1) ? 1 : 0;
        SongPlayer player(&module, nullptr, stereo);
        if (player.startReplay() == 0) {
            DiscardingStream stream;
            player.getMixer()->setStream(&stream);
            for (int tick = 0; tick < TICKS; ++tick) {
                player.tick();
                player.getMixer()->mixTick();
            }
        }
    }
    delete[] image;
    return 0;
}
