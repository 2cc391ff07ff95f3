// Where the mixer's blocks go. The sound device implements this with its looping ring buffer;
// tests and tools implement it to capture the exact bytes.
#pragma once

#include <cstdint>

class AudioStream {
  public:
    virtual ~AudioStream() = default;

    // Takes one mixed block of count bytes (882 mono, 1764 stereo), waiting for room if the
    // stream has to. Returns the stream's write cursor after the block; callers may ignore it.
    virtual std::uint32_t write(const std::uint8_t* bytes, std::uint32_t count) = 0;
};
