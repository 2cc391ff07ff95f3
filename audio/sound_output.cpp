#include "audio/sound_output.h"

#include <cstring>

#include "audio/audio_mixer.h"

namespace audio {

SoundOutput::~SoundOutput() {
    release();
}

bool SoundOutput::start(platform::WindowHandle newWindow, std::uint8_t stereo) {
    using namespace platform;
    release(); // a second start replaces the device rather than leaking it
    window = newWindow;

    SoundResult opened = soundCreate(&device);
    if (opened == SOUND_OK) {
        opened = soundInitialize(device);
        if (opened == SOUND_ERROR_ALREADY_INITIALIZED) opened = SOUND_OK;
    }

    format = WaveFormat{};
    format.formatTag = SOUND_FORMAT_PCM;
    format.channels = stereo ? 2 : 1;
    format.samplesPerSec = MIX_RATE;
    format.avgBytesPerSec = stereo ? 2 * MIX_RATE : MIX_RATE;
    format.blockAlign = stereo ? 2 : 1;
    format.bitsPerSample = 8;
    format.extraSize = 0;

    if (opened != SOUND_OK) {
        release();
        return false;
    }

    SoundResult cooperative = soundSetCooperativeLevel(device, window, SOUND_COOPERATIVE_EXCLUSIVE);

    SoundBufferDescription primaryDescription;
    primaryDescription.size = 20;
    primaryDescription.flags = SOUND_BUFFER_PRIMARY;
    soundCreateBuffer(device, primaryDescription, &primaryBuffer);
    if (primaryBuffer == nullptr) {
        // Without a primary buffer the music runs on silently, as long as the device let us in.
        if (cooperative == SOUND_OK) return true;
        release();
        return false;
    }
    bufferSetFormat(primaryBuffer, format);
    bufferPlay(primaryBuffer, 0);
    if (cooperative != SOUND_OK) {
        release();
        return false;
    }

    SoundBufferDescription streamDescription;
    streamDescription.size = 20;
    streamDescription.flags = SOUND_BUFFER_LOCSOFTWARE | SOUND_BUFFER_CTRL3D |
                              SOUND_BUFFER_CTRLFREQUENCY | SOUND_BUFFER_CTRLPAN |
                              SOUND_BUFFER_CTRLVOLUME | SOUND_BUFFER_CTRLPOSITIONNOTIFY |
                              SOUND_BUFFER_STICKYFOCUS | SOUND_BUFFER_GLOBALFOCUS;
    streamDescription.bufferBytes = RING_BYTES;
    streamDescription.format = &format;
    if (soundCreateBuffer(device, streamDescription, &streamBuffer) != SOUND_OK) {
        release();
        return false;
    }

    void* region = nullptr;
    std::uint32_t regionSize = 0;
    bool filled =
        bufferLock(streamBuffer, 0, RING_BYTES, &region, &regionSize, nullptr, nullptr) == SOUND_OK;
    if (filled) {
        std::memset(region, 128, regionSize);
        bufferUnlock(streamBuffer, region, regionSize, nullptr, 0);
    }
    bufferSetVolume(streamBuffer, 0);
    bufferSetFrequency(streamBuffer, MIX_RATE);
    bufferSetPan(streamBuffer, 0);
    bufferPlay(streamBuffer, SOUND_PLAY_LOOPING);
    if (!filled) {
        release();
        return false;
    }
    return true;
}

void SoundOutput::release() {
    using namespace platform;
    if (primaryBuffer != nullptr) {
        bufferStop(primaryBuffer);
        bufferRelease(primaryBuffer);
        primaryBuffer = nullptr;
    }
    if (streamBuffer != nullptr) {
        bufferStop(streamBuffer);
        bufferRelease(streamBuffer);
        streamBuffer = nullptr;
    }
    if (device != nullptr) {
        soundRelease(device);
        device = nullptr;
    }
}

std::uint32_t SoundOutput::write(const std::uint8_t* bytes, std::uint32_t count) {
    using namespace platform;
    if (streamBuffer == nullptr) return 0;

    if (count > 0) {
        for (;;) {
            std::uint32_t playPosition = 0;
            bufferGetCurrentPosition(streamBuffer, &playPosition, nullptr);
            std::uint32_t room = playPosition > writeCursor
                                     ? playPosition - writeCursor
                                     : playPosition + RING_BYTES - writeCursor;
            // Strictly more room than the block: a ring filled to the last byte would leave the
            // cursor on the play position, which reads as an empty ring, and the next block
            // would overwrite a whole ring of sound not yet played.
            if (room > count) break;
            // The device plays the ring at its own pace; the wait is what paces the music.
            if (cancelEvent != nullptr) {
                if (waitForSingleObject(cancelEvent, 10) == WAIT_SIGNALLED) return writeCursor;
            } else {
                sleepMilliseconds(10);
            }
        }
    }

    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstSize = 0, secondSize = 0;
    if (bufferLock(streamBuffer, writeCursor, count, &first, &firstSize, &second, &secondSize) ==
        SOUND_OK) {
        std::memcpy(first, bytes, firstSize);
        if (second != nullptr && secondSize != 0)
            std::memcpy(second, bytes + firstSize, secondSize);
        bufferUnlock(streamBuffer, first, firstSize, second, secondSize);
    }
    // A block whose lock failed is dropped; its stretch of the ring keeps what it held.
    writeCursor += count;
    if (writeCursor >= RING_BYTES) writeCursor -= RING_BYTES;
    return writeCursor;
}

} // namespace audio
