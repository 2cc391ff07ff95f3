// Where the replay's decisions go: it starts, stops and reshapes voices on a sink that plays
// them or writes them down (a trace). The replay never learns what is behind it.
#pragma once

#include <cstdint>

namespace music {

// Voice volumes run from silence (0) to full (64); a sink plays anything above as full.
constexpr std::int32_t FULL_VOLUME = 64;

// The bytes a voice plays, already worked out from the instrument: a one-shot sample, or a loop
// when repeatLength is above 2. Excess-128 bytes that stay owned by the module.
struct VoiceSound {
    std::uint8_t instrument = 0;        // the number the row named, for traces only
    const std::uint8_t* data = nullptr; // null: nothing to play, the voice stays silent
    std::uint16_t length = 0;
    std::uint16_t repeatStart = 0;
    std::uint16_t repeatLength = 0;
};

class VoiceSink {
  public:
    virtual void startVoice(int voice, const VoiceSound& sound, std::int32_t frequency,
                            std::int32_t volume) = 0;
    virtual void stopVoice(int voice) = 0;
    virtual void setVoiceFrequency(int voice, std::int32_t frequency) = 0;
    virtual void setVoiceVolume(int voice, std::int32_t volume) = 0;
    // Overlays blockLength bytes of blockData on the voice's bytes from blockStart on, so that a
    // synth wave can change while it plays.
    virtual void setVoiceRepeat(int voice, const std::uint8_t* blockData, std::uint16_t blockStart,
                                std::uint16_t blockLength) = 0;

  protected:
    // Sinks are never deleted through this interface.
    ~VoiceSink() = default;
};

} // namespace music
