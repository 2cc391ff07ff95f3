// Where the mixer's blocks go. The sound output implements this with the device's looping ring;
// tests and tools implement it to capture the exact bytes.
#pragma once

#include <cstdint>

namespace audio {

class AudioStream {
  public:
    // Takes one mixed block of count bytes (882 mono, 1764 stereo), waiting for room if the
    // stream has to. Returns the stream's write cursor after the block; callers may ignore it.
    virtual std::uint32_t write(const std::uint8_t* bytes, std::uint32_t count) = 0;

  protected:
    // Streams are never deleted through this interface.
    ~AudioStream() = default;
};

} // namespace audio
