// The sound device over SDL audio. The looping secondary buffer is a byte ring that SDL's audio
// callback plays: it copies bytes from the play position and advances it, wrapping at the end,
// as a looping hardware buffer would. Writers lock the device while they fill a region, so the
// callback never reads a byte that is being written.
#include "platform/sdl/sdl_shared.h"
#include "platform/sound.h"
#include "platform/sound_ring.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>

// One buffer made by soundCreateBuffer. The primary one has no ring and only sets the output
// format; the looping one owns the ring that the device's callback plays. `device` becomes null
// when the device is released first, and the calls that need the device then refuse.
struct platform::SoundBufferObject {
    SoundDeviceObject* device = nullptr;
    RingBuffer ring;
    WaveFormat format;
    // Written by the audio callback and read by bufferGetCurrentPosition on another thread, hence
    // atomic. bufferStop leaves it where it is, so a later bufferPlay resumes from that byte.
    std::atomic<std::uint32_t> playPosition{0};
    std::atomic<bool> playing{false};
    std::atomic<bool> looping{false};
};

// The opened SDL output and the looping buffer it plays. bufferMayBeCreated refuses a second
// looping buffer while `stream` is set, so a device plays at most one ring.
struct platform::SoundDeviceObject {
    SDL_AudioDeviceID id = 0;
    int channels = 0;
    bool initialized = false;
    SoundBufferObject* stream = nullptr; // the buffer the device plays, if any
};

namespace platform {
namespace {

// SDL's audio callback, run on SDL's audio thread while SDL holds the device lock; that is how
// SDL_LockAudioDevice in the writers keeps it out. `length` is in bytes: 1024 samples of 8-bit
// stereo ask for 2048 bytes per call.
void playStream(void* userData, Uint8* out, int length) {
    auto* device = static_cast<SoundDeviceObject*>(userData);
    SoundBufferObject* stream = device->stream;
    auto remaining = static_cast<std::uint32_t>(length);
    if (stream == nullptr || !stream->playing.load() || stream->ring.size == 0) {
        std::memset(out, RING_SILENCE, remaining);
        return;
    }
    const RingBuffer& ring = stream->ring;
    std::uint32_t position = stream->playPosition.load();
    // Copies in runs up to the ring's end. With a ring of 8000 bytes, position 7000 and 2048 bytes
    // asked, it copies 1000 bytes and wraps to 0. If looping, it copies 1048 more and leaves
    // position 1048. Otherwise playing stops, the last 1048 bytes are silence and position stays
    // 0.
    while (remaining > 0) {
        std::uint32_t run = std::min(remaining, ring.size - position);
        std::memcpy(out, ring.bytes + position, run);
        out += run;
        remaining -= run;
        position += run;
        if (position >= ring.size) {
            position = 0;
            if (!stream->looping.load()) {
                stream->playing.store(false);
                std::memset(out, RING_SILENCE, remaining);
                break;
            }
        }
    }
    stream->playPosition.store(position);
}

// Reopens rather than changes the device, because an open SDL device keeps its channel count, so
// the old one is closed first. 8-bit unsigned at 44100 Hz is the one format formatIsPlayable lets
// through.
bool openDevice(SoundDeviceObject* device, int channels) {
    if (device->id != 0) {
        SDL_CloseAudioDevice(device->id);
        device->id = 0;
    }
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = 44100;
    wanted.format = AUDIO_U8;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    wanted.callback = playStream;
    wanted.userdata = device;
    SDL_AudioSpec obtained;
    device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device->id == 0) return false;
    device->channels = channels;
    return true;
}

} // namespace

// Starts SDL audio and opens the default output as stereo until a looping buffer asks for mono.
// Each failure after SDL_InitSubSystem undoes it, which keeps the subsystem's count matched with
// the SDL_QuitSubSystem in soundRelease.
SoundResult soundCreate(SoundDevice* device) {
    if (device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    *device = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sdl::reportReason((std::string("no sound device: ") + SDL_GetError()).c_str());
        return SOUND_ERROR_NO_DRIVER;
    }
    auto* created = new (std::nothrow) SoundDeviceObject;
    if (created == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return SOUND_ERROR_OUT_OF_MEMORY;
    }
    // A device that cannot be opened is no device at all.
    if (!openDevice(created, 2)) {
        sdl::reportReason((std::string("no sound device: ") + SDL_GetError()).c_str());
        delete created;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return SOUND_ERROR_NO_DRIVER;
    }
    *device = created;
    return SOUND_OK;
}

SoundResult soundInitialize(SoundDevice device) {
    if (device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    if (device->initialized) return SOUND_ERROR_ALREADY_INITIALIZED;
    device->initialized = true;
    return SOUND_OK;
}

// The window and level mean nothing to SDL; only a null device is refused.
SoundResult soundSetCooperativeLevel(SoundDevice device, WindowHandle, unsigned) {
    return device == nullptr ? SOUND_ERROR_INVALID_PARAM : SOUND_OK;
}

SoundResult soundCreateBuffer(SoundDevice device, const SoundBufferDescription& description,
                              SoundBuffer* buffer) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    *buffer = nullptr;
    if (device == nullptr || !bufferMayBeCreated(description, device->stream != nullptr))
        return SOUND_ERROR_INVALID_PARAM;
    auto* created = new (std::nothrow) SoundBufferObject;
    if (created == nullptr) return SOUND_ERROR_OUT_OF_MEMORY;
    created->device = device;
    if (SoundResult made = makeRingBuffer(created->ring, description); made != SOUND_OK) {
        delete created;
        return made;
    }
    // The primary buffer needs nothing from the device. The looping one pauses the device before
    // reopening it at its own channel count. It is attached under the device lock, so the callback
    // sees either no stream or a complete one, and then the device is unpaused; the ring stays
    // silent until bufferPlay sets `playing`.
    if (!created->ring.primary) {
        created->format = *description.format;
        if (device->channels != description.format->channels) {
            SDL_PauseAudioDevice(device->id, 1);
            if (!openDevice(device, description.format->channels)) {
                freeRingBuffer(created->ring);
                delete created;
                return SOUND_ERROR_GENERIC;
            }
        }
        SDL_LockAudioDevice(device->id);
        device->stream = created;
        SDL_UnlockAudioDevice(device->id);
        SDL_PauseAudioDevice(device->id, 0);
    }
    *buffer = created;
    return SOUND_OK;
}

// Closes the device first, which stops the callback. The looping buffer outlives the device with a
// null device pointer, so bufferRelease may still follow.
SoundResult soundRelease(SoundDevice device) {
    if (device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    if (device->id != 0) SDL_CloseAudioDevice(device->id);
    if (device->stream != nullptr) device->stream->device = nullptr;
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return SOUND_OK;
}

// Only on the primary buffer. A change of channel count reopens the device, but not while a
// looping buffer is attached, since that buffer already reopened it at its own count.
SoundResult bufferSetFormat(SoundBuffer buffer, const WaveFormat& format) {
    if (buffer == nullptr || buffer->device == nullptr || !buffer->ring.primary ||
        !formatIsPlayable(format))
        return SOUND_ERROR_INVALID_PARAM;
    SoundDeviceObject* device = buffer->device;
    if (device->channels == format.channels) return SOUND_OK;
    if (device->stream != nullptr) return SOUND_ERROR_GENERIC; // not while a stream plays
    return openDevice(device, format.channels) ? SOUND_OK : SOUND_ERROR_GENERIC;
}

// `looping` is stored before `playing`, so the callback never starts a run with an old looping
// setting. For the primary buffer this only unpauses the device.
SoundResult bufferPlay(SoundBuffer buffer, std::uint32_t flags) {
    if (buffer == nullptr || buffer->device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    if (!buffer->ring.primary) {
        buffer->looping.store((flags & SOUND_PLAY_LOOPING) != 0);
        buffer->playing.store(true);
    }
    SDL_PauseAudioDevice(buffer->device->id, 0);
    return SOUND_OK;
}

SoundResult bufferStop(SoundBuffer buffer) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    buffer->playing.store(false);
    return SOUND_OK;
}

// The SDL device lock is taken only when the ring lock succeeded, so bufferUnlock releases exactly
// the locks that a successful bufferLock took.
SoundResult bufferLock(SoundBuffer buffer, std::uint32_t offset, std::uint32_t bytes,
                       void** firstPart, std::uint32_t* firstSize, void** secondPart,
                       std::uint32_t* secondSize) {
    if (buffer == nullptr || buffer->device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    SoundResult locked =
        lockRing(buffer->ring, offset, bytes, firstPart, firstSize, secondPart, secondSize);
    // Held until the unlock: the callback waits rather than read a half-written region.
    if (locked == SOUND_OK) SDL_LockAudioDevice(buffer->device->id);
    return locked;
}

SoundResult bufferUnlock(SoundBuffer buffer, void*, std::uint32_t, void*, std::uint32_t) {
    if (buffer == nullptr || !unlockRing(buffer->ring)) return SOUND_ERROR_INVALID_PARAM;
    if (buffer->device != nullptr) SDL_UnlockAudioDevice(buffer->device->id);
    return SOUND_OK;
}

// Refused for the primary buffer, which has no ring to play from.
SoundResult bufferGetCurrentPosition(SoundBuffer buffer, std::uint32_t* playPosition,
                                     std::uint32_t* writePosition) {
    if (buffer == nullptr || buffer->ring.primary) return SOUND_ERROR_INVALID_PARAM;
    tellRingPosition(buffer->playPosition.load(), playPosition, writePosition);
    return SOUND_OK;
}

SoundResult bufferSetVolume(SoundBuffer buffer, std::int32_t volume) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    buffer->ring.volume = volume;
    return SOUND_OK;
}

SoundResult bufferSetFrequency(SoundBuffer buffer, std::uint32_t frequency) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    buffer->ring.frequency = frequency;
    return SOUND_OK;
}

SoundResult bufferSetPan(SoundBuffer buffer, std::int32_t pan) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    buffer->ring.pan = pan;
    return SOUND_OK;
}

// Detaches the stream under the device lock before freeing the ring, so the callback is never
// reading bytes as they are freed.
SoundResult bufferRelease(SoundBuffer buffer) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    SoundDeviceObject* device = buffer->device;
    if (device != nullptr && device->stream == buffer) {
        SDL_LockAudioDevice(device->id);
        device->stream = nullptr;
        SDL_UnlockAudioDevice(device->id);
    }
    freeRingBuffer(buffer->ring);
    delete buffer;
    return SOUND_OK;
}

} // namespace platform
