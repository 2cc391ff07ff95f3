// For backends only: the looping sound buffer as a byte ring in the program's memory, where the
// backend's device plays from such a ring itself (SDL's audio callback, the browser's audio
// worklet). Which buffers a device makes, the ring's silent start, the regions a lock hands out
// and the settings a buffer keeps follow the same rules on both, so the music writes alike to
// either; how the device reads the ring, and keeps the reading apart from the writing, stays with
// the backend.
#pragma once

#include "platform/sound.h"

#include <cstdint>

namespace platform {

// 8-bit unsigned samples at rest.
constexpr std::uint8_t RING_SILENCE = 128;

// The one format these devices play: 8-bit PCM at 44,100 Hz, mono or stereo.
bool formatIsPlayable(const WaveFormat& format);

// soundCreateBuffer: whether the buffer described may be made. The record must have its size on
// the desktop system; the primary buffer needs nothing more, the looping buffer a playable format,
// a length, and no other looping buffer on the device.
bool bufferMayBeCreated(const SoundBufferDescription& description, bool deviceHasStream);

// What a buffer keeps the same way on both: which kind it is, the ring (none for the primary
// buffer), the region a writer holds locked, and the settings the device stores but does not
// apply.
struct RingBuffer {
    bool primary = false;
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    bool locked = false;
    std::uint32_t lockOffset = 0;
    std::uint32_t lockBytes = 0;
    std::int32_t volume = 0;
    std::uint32_t frequency = 0;
    std::int32_t pan = 0;
};

// Sets up the buffer described (which bufferMayBeCreated allowed): the looping buffer gets a
// silent ring of its length and plays at its format's rate. SOUND_ERROR_OUT_OF_MEMORY when the
// ring cannot be had.
SoundResult makeRingBuffer(RingBuffer& buffer, const SoundBufferDescription& description);
void freeRingBuffer(RingBuffer& buffer);

// bufferLock on the ring: one or two regions covering `bytes` at `offset`, the second from the
// ring's start when the range wraps. Refused for the primary buffer, while a region is locked,
// and for a range that is empty, starts outside the ring or is longer than it.
SoundResult lockRing(RingBuffer& buffer, std::uint32_t offset, std::uint32_t bytes,
                     void** firstPart, std::uint32_t* firstSize, void** secondPart,
                     std::uint32_t* secondSize);
// bufferUnlock: false when nothing was locked.
bool unlockRing(RingBuffer& buffer);

// bufferGetCurrentPosition: the device takes bytes straight from the ring, so writing is safe
// right ahead of what it plays; both positions are the play position.
void tellRingPosition(std::uint32_t playedFrom, std::uint32_t* playPosition,
                      std::uint32_t* writePosition);

} // namespace platform
