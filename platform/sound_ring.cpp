/*
 * Checks and sets up the looping sound buffers that backends play from memory, and hands out their
 * locked regions. A description first passes bufferMayBeCreated, then makeRingBuffer gives the
 * buffer a silent ring. lockRing and unlockRing bracket each write, and only one region may be
 * locked at a time. The primary buffer gets no ring and refuses locks.
 */
#include "platform/sound_ring.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

// The size of the buffer description record on the desktop system.
constexpr std::uint32_t DESCRIPTION_SIZE = 20;

bool formatIsPlayable(const WaveFormat& format) {
    return format.formatTag == SOUND_FORMAT_PCM && format.bitsPerSample == 8 &&
           format.samplesPerSec == 44100 && (format.channels == 1 || format.channels == 2);
}

bool bufferMayBeCreated(const SoundBufferDescription& description, bool deviceHasStream) {
    // Checked before the flags, so a wrongly sized record is refused even for the primary buffer.
    if (description.size != DESCRIPTION_SIZE) return false;
    if ((description.flags & SOUND_BUFFER_PRIMARY) != 0) return true;
    return description.format != nullptr && formatIsPlayable(*description.format) &&
           description.bufferBytes != 0 && !deviceHasStream;
}

SoundResult makeRingBuffer(RingBuffer& buffer, const SoundBufferDescription& description) {
    // Resets the whole record first, so a reused record keeps no old lock or settings. The ring is
    // filled with silence so that playing before the first write is heard as rest. bufferBytes is
    // non-zero because bufferMayBeCreated required it.
    buffer = RingBuffer{};
    buffer.primary = (description.flags & SOUND_BUFFER_PRIMARY) != 0;
    if (buffer.primary) return SOUND_OK;
    buffer.bytes = new (std::nothrow) std::uint8_t[description.bufferBytes];
    if (buffer.bytes == nullptr) return SOUND_ERROR_OUT_OF_MEMORY;
    std::memset(buffer.bytes, RING_SILENCE, description.bufferBytes);
    buffer.size = description.bufferBytes;
    buffer.frequency = description.format->samplesPerSec;
    return SOUND_OK;
}

void freeRingBuffer(RingBuffer& buffer) {
    delete[] buffer.bytes;
    buffer.bytes = nullptr;
    buffer.size = 0;
}

SoundResult lockRing(RingBuffer& buffer, std::uint32_t offset, std::uint32_t bytes,
                     void** firstPart, std::uint32_t* firstSize, void** secondPart,
                     std::uint32_t* secondSize) {
    if (buffer.primary || buffer.locked || firstPart == nullptr || firstSize == nullptr ||
        offset >= buffer.size || bytes == 0 || bytes > buffer.size)
        return SOUND_ERROR_INVALID_PARAM;
    // Splits at the ring's end. Size 8000, offset 7000 and 2048 bytes give 1000 bytes from offset
    // 7000 and 1048 from offset 0. The second region's pointers are required only when there is a
    // second region.
    std::uint32_t first = std::min(bytes, buffer.size - offset);
    std::uint32_t second = bytes - first;
    if (second != 0 && (secondPart == nullptr || secondSize == nullptr))
        return SOUND_ERROR_INVALID_PARAM;
    buffer.locked = true;
    buffer.lockOffset = offset;
    buffer.lockBytes = bytes;
    *firstPart = buffer.bytes + offset;
    *firstSize = first;
    if (secondPart != nullptr) *secondPart = second != 0 ? buffer.bytes : nullptr;
    if (secondSize != nullptr) *secondSize = second;
    return SOUND_OK;
}

bool unlockRing(RingBuffer& buffer) {
    if (!buffer.locked) return false;
    buffer.locked = false;
    return true;
}

void tellRingPosition(std::uint32_t playedFrom, std::uint32_t* playPosition,
                      std::uint32_t* writePosition) {
    if (playPosition != nullptr) *playPosition = playedFrom;
    if (writePosition != nullptr) *writePosition = playedFrom;
}

} // namespace platform
