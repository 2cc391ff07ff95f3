// The software voice mixer: a few voices, each stepping through excess-128 bytes at its own
// rate, summed into blocks of 882 frames of 8-bit PCM at 44,100 Hz, mono or interleaved stereo.
// No interpolation: a voice holds each source byte for as many frames as its step needs.
#pragma once

#include <cstdint>

#include "audio/audio_stream.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/threads.h"

class Module;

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

class AudioMixer {
  public:
    AudioMixer(platform::WindowHandle window, const Module* module);
    virtual ~AudioMixer();

    // Creates the voices and the mix buffer, opens the sound device and starts the looping
    // 32,768-byte stream buffer full of silence. False on any failure; from the device on, a
    // failure releases everything.
    bool start(std::int16_t voiceCount, std::uint8_t stereo);
    // Only the voices and the mix buffer, for a mixer that has no sound device (tools, tests).
    bool createVoices(std::int16_t voiceCount, std::uint8_t stereo);
    // Stops and frees the sound buffers and the device, the voices and the mix buffer; safe to
    // call at any time and more than once.
    void release();
    // A tap that sees every mixed block before it goes to the ring; not owned. Tools and tests
    // capture the mixer's output through it.
    void setStream(AudioStream* stream) { this->stream = stream; }
    // An event that ends a wait for room in the ring: once it is set, writeStream gives up
    // instead of waiting for a device that may never play on.
    void setCancelEvent(platform::EventHandle event) { cancelEvent = event; }

    bool startVoice(std::int16_t voice, std::uint8_t instrument, std::int32_t frequency,
                    std::int32_t volume);
    bool stopVoice(std::int16_t voice);
    bool setVoiceFrequency(std::int16_t voice, std::int32_t frequency);
    bool setVoiceVolume(std::int16_t voice, std::int32_t volume);
    bool setVoiceRepeat(std::int16_t voice, const std::uint8_t* blockData, std::uint16_t blockStart,
                        std::uint16_t blockLength);
    // Pan in the sound device's units: -10000 full left to 10000 full right.
    bool setVoicePan(std::int16_t voice, std::int32_t pan);
    // Mixes one tick of 882 frames into the mix buffer and writes it to the stream.
    bool mixTick();
    // Copies a block into the ring at the write cursor, first waiting until the device has
    // played enough of the ring to make room. Returns the new write cursor, 0 without a stream
    // buffer.
    std::uint32_t writeStream(const std::uint8_t* bytes, std::uint32_t count);

    static constexpr std::uint32_t RING_BYTES = 32768;

    platform::WindowHandle getWindow() const { return window; }
    std::int16_t getVoiceCount() const { return voiceCount; }
    std::uint8_t isStereo() const { return stereo; }
    const MixerVoice* getVoice(int voice) const;
    const std::uint8_t* getMixBuffer() const { return mixBuffer; }
    const platform::WaveFormat& getFormat() const { return format; }
    std::uint32_t getWriteCursor() const { return writeCursor; }
    bool hasStreamBuffer() const { return streamBuffer != nullptr; }
    bool hasDevice() const { return device != nullptr; }
    std::uint32_t getBlockBytes() const { return stereo ? STEREO_BLOCK_BYTES : MONO_BLOCK_BYTES; }

  private:
    MixerVoice* voiceAt(std::int16_t voice);
    template <int FixedVoiceCount> void mixFrames(int divisor);

    const Module* module;
    platform::WindowHandle window;
    std::int16_t voiceCount = 0;
    std::uint8_t stereo = 0;
    MixerVoice* voices = nullptr;
    std::uint8_t* mixBuffer = nullptr;
    platform::WaveFormat format;
    platform::SoundBuffer primaryBuffer = nullptr;
    platform::SoundBuffer streamBuffer = nullptr;
    platform::SoundDevice device = nullptr;
    std::uint32_t writeCursor = 0;
    AudioStream* stream = nullptr;
    platform::EventHandle cancelEvent = nullptr;
};
