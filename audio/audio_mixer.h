// The software voice mixer: a few voices, each stepping through excess-128 bytes at its own
// rate, summed into blocks of 882 frames of 8-bit PCM at 44,100 Hz, mono or interleaved stereo.
// No interpolation: a voice holds each source byte for as many frames as its step needs. The
// replay drives it as a voice sink; each mixed block goes to the stream it is given.
#pragma once

#include <cstdint>

#include "audio/audio_stream.h"
#include "audio/output_level.h"
#include "music/voice_sink.h"

namespace audio {

constexpr int MIX_RATE = 44100;
constexpr int FRAMES_PER_TICK = 882;
constexpr int STEREO_BLOCK_BYTES = 2 * FRAMES_PER_TICK;
constexpr int MONO_BLOCK_BYTES = FRAMES_PER_TICK;

struct MixerVoice {
    const std::uint8_t* data = nullptr;
    const std::uint8_t* blockData = nullptr;
    std::uint16_t blockStart = 0;
    std::uint16_t blockLength = 0;
    std::uint16_t length = 0;
    std::uint16_t repeatStart = 0;
    std::uint16_t repeatLength = 0;
    std::int32_t volume = 0;
    std::uint8_t onLeft = 1;
    std::uint16_t position = 0;
    std::uint8_t active = 0;
    double phase = 0.0;
    double step = 0.0;

    void load(const std::uint8_t* data, std::uint16_t length, std::uint16_t repeatStart,
              std::uint16_t repeatLength);
    void setRepeatBlock(const std::uint8_t* blockData, std::uint16_t blockStart,
                        std::uint16_t blockLength);
    // Writes this frame's byte to the voice's side (128 on the other) and advances the voice.
    void nextFrame(std::uint8_t& left, std::uint8_t& right);

    // The source byte at the current position, from the repeat block where it covers it.
    std::uint8_t currentByte() const { return byteAt(position); }
    std::uint8_t byteAt(std::uint16_t at) const {
        std::uint32_t inBlock = std::uint32_t{at} - blockStart;
        if (blockLength != 0 && at >= blockStart && inBlock < blockLength) {
            return blockData[inBlock];
        }
        return data[at];
    }
    // Moves on by one byte: loops, or ends a one-shot sample. Returns false when it ended.
    bool advance() {
        ++position;
        if (repeatLength > 2) {
            if (std::uint32_t{position} >= std::uint32_t{repeatStart} + repeatLength) {
                position = repeatStart;
            }
        } else if (position >= length) {
            active = 0;
            return false;
        }
        return true;
    }
};

class AudioMixer : public music::VoiceSink {
  public:
    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Creates the voices and the mix buffer; false when there are none or no memory for them.
    bool start(std::int16_t voiceCount, std::uint8_t stereo);
    // Frees the voices and the mix buffer; safe to call at any time and more than once.
    void release();
    // Where each mixed block goes (the sound output, or a tool's file); not owned.
    void setStream(AudioStream* stream) { this->stream = stream; }
    // The player's level, applied to every block before it goes to the stream (not owned; null,
    // as for tools, leaves the mix as it is). Set before mixing starts.
    void setOutputLevel(const OutputLevel* level) { outputLevel = level; }

    // The voice sink. Voices outside the mixer's are ignored; volumes above 64 play at 64 and
    // frequencies below 1 Hz at 1 Hz.
    void startVoice(int voice, const music::VoiceSound& sound, std::int32_t frequency,
                    std::int32_t volume) override;
    void stopVoice(int voice) override;
    void setVoiceFrequency(int voice, std::int32_t frequency) override;
    void setVoiceVolume(int voice, std::int32_t volume) override;
    void setVoiceRepeat(int voice, const std::uint8_t* blockData, std::uint16_t blockStart,
                        std::uint16_t blockLength) override;
    // Pan in the sound device's units: PAN_LEFT full left to PAN_RIGHT full right.
    static constexpr std::int32_t PAN_LEFT = -10000;
    static constexpr std::int32_t PAN_RIGHT = 10000;
    bool setVoicePan(std::int16_t voice, std::int32_t pan);
    // Mixes one tick of 882 frames into the mix buffer, applies the output level and writes it to
    // the stream.
    bool mixTick();

    std::int16_t getVoiceCount() const { return voiceCount; }
    std::uint8_t isStereo() const { return stereo; }
    const MixerVoice* getVoice(int voice) const;
    const std::uint8_t* getMixBuffer() const { return mixBuffer; }
    std::uint32_t getBlockBytes() const { return stereo ? STEREO_BLOCK_BYTES : MONO_BLOCK_BYTES; }

  private:
    MixerVoice* voiceAt(int voice);
    template <int FixedVoiceCount> void mixFrames(int divisor);

    std::int16_t voiceCount = 0;
    std::uint8_t stereo = 0;
    MixerVoice* voices = nullptr;
    std::uint8_t* mixBuffer = nullptr;
    AudioStream* stream = nullptr;
    const OutputLevel* outputLevel = nullptr;
};

} // namespace audio
