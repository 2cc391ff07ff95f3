// A voice sink that writes every voice operation as one line of text and passes it on to the
// next sink (if any) unchanged:
//   T start V INSTRUMENT FREQUENCY VOLUME | T stop V | T freq V FREQUENCY | T vol V VOLUME |
//   T repeat V BLOCKSTART BLOCKLENGTH HEX
// where T is the tick number the driver sets and HEX the 32 bytes of the block in lower case.
#pragma once

#include <cstdint>
#include <string>

#include "music/voice_sink.h"

namespace music {

class VoiceTrace : public VoiceSink {
  public:
    explicit VoiceTrace(VoiceSink* next = nullptr) : next(next) {}

    void setTick(std::uint64_t tick) { currentTick = tick; }
    // The lines written since the last take, each ending in a newline.
    std::string take();

    void startVoice(int voice, const VoiceSound& sound, std::int32_t frequency,
                    std::int32_t volume) override;
    void stopVoice(int voice) override;
    void setVoiceFrequency(int voice, std::int32_t frequency) override;
    void setVoiceVolume(int voice, std::int32_t volume) override;
    void setVoiceRepeat(int voice, const std::uint8_t* blockData, std::uint16_t blockStart,
                        std::uint16_t blockLength) override;

  private:
    void line(const char* format, ...);

    VoiceSink* next;
    std::uint64_t currentTick = 0;
    std::string text;
};

} // namespace music
