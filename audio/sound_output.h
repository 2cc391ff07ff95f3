// The sound output: the device with a looping 32,768-byte ring that the mixed blocks are copied
// into, paced by how fast the device plays the ring.
#pragma once

#include <cstdint>

#include "audio/audio_stream.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/threads.h"

namespace audio {

class SoundOutput final : public AudioStream {
  public:
    SoundOutput() = default;
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Opens the sound device for the window and starts the looping ring full of silence, in
    // 8-bit PCM at 44,100 Hz, stereo or mono. False on any failure, with everything released.
    bool start(platform::WindowHandle window, std::uint8_t stereo);
    // Stops and frees the sound buffers and the device; safe to call at any time and more than
    // once.
    void release();
    // An event that ends a wait for room in the ring: once it is set, write gives up instead of
    // waiting for a device that may never play on.
    void setCancelEvent(platform::EventHandle event) { cancelEvent = event; }

    // Copies a block into the ring at the write cursor, first waiting until the device has
    // played enough of the ring to make room. Returns the new write cursor, 0 without a ring.
    std::uint32_t write(const std::uint8_t* bytes, std::uint32_t count) override;

    static constexpr std::uint32_t RING_BYTES = 32768;

    platform::WindowHandle getWindow() const { return window; }
    const platform::WaveFormat& getFormat() const { return format; }
    std::uint32_t getWriteCursor() const { return writeCursor; }
    bool hasStreamBuffer() const { return streamBuffer != nullptr; }
    bool hasDevice() const { return device != nullptr; }

  private:
    platform::WindowHandle window = nullptr;
    platform::WaveFormat format;
    platform::SoundBuffer primaryBuffer = nullptr;
    platform::SoundBuffer streamBuffer = nullptr;
    platform::SoundDevice device = nullptr;
    std::uint32_t writeCursor = 0;
    platform::EventHandle cancelEvent = nullptr;
};

} // namespace audio
