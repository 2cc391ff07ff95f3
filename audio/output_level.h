// The player's say over the music: on or off, and a master volume in a few steps, applied to
// each mixed block as it leaves the mixer. The window thread changes it while the music thread
// mixes, so both values are atomics; the mixer reads them once a block.
#pragma once

#include <atomic>
#include <cstdint>

namespace audio {

// Volume steps from the quietest (0) to the loudest (LOUDEST_VOLUME), each 3 dB from the next.
// The loudest is the mix itself, byte for byte, and where every run starts.
constexpr int LOUDEST_VOLUME = 7;
// The gain of each step, in 256ths: 2^(-(LOUDEST_VOLUME - step) / 2), rounded.
constexpr std::int32_t VOLUME_GAINS[LOUDEST_VOLUME + 1] = {23, 32, 45, 64, 91, 128, 181, 256};

class OutputLevel {
  public:
    bool muted() const { return mutedFlag.load(std::memory_order_relaxed); }
    int volume() const { return volumeStep.load(std::memory_order_relaxed); }

    void toggleMuted() { mutedFlag.store(!muted(), std::memory_order_relaxed); }
    // One step up or down, staying within the steps; false when already at the end.
    bool louder() { return moveVolume(1); }
    bool softer() { return moveVolume(-1); }

  private:
    // Only one thread changes the level, so a load and a store are enough.
    bool moveVolume(int by) {
        const int next = volume() + by;
        if (next < 0 || next > LOUDEST_VOLUME) return false;
        volumeStep.store(next, std::memory_order_relaxed);
        return true;
    }

    std::atomic<bool> mutedFlag{false};
    std::atomic<int> volumeStep{LOUDEST_VOLUME};
};

// Applies a level to a block of excess-128 bytes in place: silence when muted, else each byte's
// distance from the zero level scaled by the step's gain, rounded to the nearest with halves
// away from zero (the same both ways, so silence stays silence). At the loudest step the bytes
// are left as they are.
inline void applyOutputLevel(std::uint8_t* bytes, std::uint32_t count, bool muted, int volume) {
    if (muted) {
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = 128;
        return;
    }
    if (volume >= LOUDEST_VOLUME) return;
    const std::int32_t gain = VOLUME_GAINS[volume < 0 ? 0 : volume];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t offset = bytes[i] - 128;
        const std::int32_t half = offset < 0 ? -128 : 128;
        bytes[i] = static_cast<std::uint8_t>((offset * gain + half) / 256 + 128);
    }
}

} // namespace audio
